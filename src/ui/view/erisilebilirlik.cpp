#include "erisilebilirlik.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>

namespace zuvek::ui {

void erisilebilirligiAc()
{
    // As when a screen reader is running before the window opens: controls then publish
    // their roles (and Qt's own controls the names their texts give them). Announced once
    // only: Qt 6.4's text fields in password mode drop their accessible name on every
    // later announcement.
    QAccessible::setActive(true);
}

namespace {

// The `Accessible` attached object of an item, if QML created one (a child QObject).
QObject *accessibleAttached(QQuickItem *item)
{
    for (QObject *child : item->children())
        if (child->inherits("QQuickAccessibleAttached"))
            return child;
    return nullptr;
}

bool ignored(QQuickItem *item)
{
    QObject *attached = accessibleAttached(item);
    return attached && attached->property("ignored").toBool();
}

bool shown(QQuickItem *item)
{
    return item->isVisible() && item->opacity() > 0;
}

// Roles that say what an item is for; a bare item, a pane or a text does not.
bool meaningfulRole(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::NoRole:
    case QAccessible::Client:
    case QAccessible::Pane:
    case QAccessible::Grouping:
    case QAccessible::StaticText:
    case QAccessible::Graphic:
    case QAccessible::Window:
    case QAccessible::LayeredPane:
        return false;
    default:
        return true;
    }
}

bool named(QQuickItem *item)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
    return iface && iface->isValid() && meaningfulRole(iface->role())
           && !iface->text(QAccessible::Name).trimmed().isEmpty();
}

// An item that reacts to a click through a mouse area or a tap handler rather than being a
// control itself.
bool clickArea(QQuickItem *item)
{
    if (item->inherits("QQuickMouseArea"))
        return item->property("acceptedButtons").toInt() != Qt::NoButton;
    for (QObject *child : item->children())
        if (child->inherits("QQuickTapHandler") && child->property("enabled").toBool())
            return true;
    return false;
}

bool interactive(QQuickItem *item)
{
    if (item->inherits("QQuickAbstractButton"))
        return true;
    if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
        return !item->property("readOnly").toBool() || item->activeFocusOnTab();
    return item->activeFocusOnTab() || clickArea(item);
}

QString typeName(QQuickItem *item)
{
    QString name = QString::fromLatin1(item->metaObject()->className());
    static const QRegularExpression generated(QStringLiteral("_QMLTYPE_\\d+$|_QML_\\d+$"));
    return name.remove(generated);
}

QString path(QQuickItem *item)
{
    QStringList parts;
    for (QQuickItem *i = item->parentItem(); i; i = i->parentItem())
        if (!i->objectName().isEmpty())
            parts.prepend(i->objectName());
    return parts.join(QLatin1Char('/'));
}

void walk(QQuickItem *item, QList<QQuickItem *> &out)
{
    if (!shown(item))
        return;
    // Accessible.ignored marks an item deliberately left out for assistive tools: a click
    // area that only widens the target of a named control beside it (that control is the
    // one a screen reader and the keyboard use), never the only way to an action.
    if (item->isEnabled() && !ignored(item) && interactive(item))
        out.append(item);
    for (QQuickItem *child : item->childItems())
        walk(child, out);
}

} // namespace

QList<QQuickItem *> kontroller(QQuickItem *root)
{
    QList<QQuickItem *> out;
    if (root)
        walk(root, out);
    return out;
}

QQuickItem *erisilenOge(QQuickItem *control)
{
    // A click area without a name of its own speaks through the item it covers.
    if (clickArea(control) && !control->activeFocusOnTab() && !named(control) && control->parentItem())
        return control->parentItem();
    return control;
}

QList<AdsizKontrol> adsizKontroller(QQuickWindow *window)
{
    QList<AdsizKontrol> out;
    // The overlay (popups, sheets, dialogs) is a child of the content item.
    if (!window)
        return out;
    for (QQuickItem *item : kontroller(window->contentItem()))
        if (!named(erisilenOge(item)))
            out.append({typeName(item), item->objectName(), path(item)});
    return out;
}

QString tarif(const AdsizKontrol &kontrol)
{
    QString text = kontrol.tur;
    if (!kontrol.nesneAdi.isEmpty())
        text += QStringLiteral(" '%1'").arg(kontrol.nesneAdi);
    if (!kontrol.yol.isEmpty())
        text += QStringLiteral(" in ") + kontrol.yol;
    return text;
}

} // namespace zuvek::ui
