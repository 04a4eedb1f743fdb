#pragma once
// What a screen reader sees of a window: every control a user can press, type into or
// reach by Tab must have an accessible role and name.

#include <QList>
#include <QString>

class QQuickItem;
class QQuickWindow;

namespace zuvek::ui {

// A visible, enabled interactive item without an accessible name (or with a name but a
// role that says nothing about what it does).
struct AdsizKontrol {
    QString tur;        // the QML type, "DolguButon", "QQuickMouseArea", ...
    QString nesneAdi;   // its objectName, if any
    QString yol;        // the nearest named ancestors, outermost first, "AnaSayfa/…"
};

// Turns accessibility on for the process, as a running screen reader does, so that controls
// publish their roles and names. Call once, before the window's QML is loaded.
void erisilebilirligiAc();

// Walks the visible item tree of `window` (popups, sheets and dialogs in its overlay
// included) and returns every visible, enabled interactive item without an accessible
// name: buttons, text inputs, items Tab reaches, and items that react to a click through a
// mouse area or a tap handler (those may take the name of the item they cover).
QList<AdsizKontrol> adsizKontroller(QQuickWindow *window);

// Every visible, enabled interactive item under `root` that assistive tools see (not marked
// Accessible.ignored), in the order of the item tree: what a user can press, type into or
// reach by Tab.
QList<QQuickItem *> kontroller(QQuickItem *root);

// The item a screen reader speaks to for `control`: the control itself, or for a click
// area without a name of its own the item it covers.
QQuickItem *erisilenOge(QQuickItem *control);

// "<type> '<objectName>' in <path>", for failure reports.
QString tarif(const AdsizKontrol &kontrol);

} // namespace zuvek::ui
