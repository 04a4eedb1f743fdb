#pragma once
// Driving the app's real window in tests: the app's root on given services, items found by
// object name or text among the visible ones, mouse clicks and typing.

#include "ui/appayarlari.h"
#include "ui/mesaj.h"
#include "ui/services.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <functional>
#include <memory>

namespace zuvek::test {

QQuickItem *findItem(QQuickItem *root, const std::function<bool(QQuickItem *)> &match);
bool visibleOnScreen(QQuickItem *item);
// Whether the navigation stack holding `item` is still animating a push or pop.
bool stackBusy(QQuickItem *item);
// Whether the whole of `item` lies inside the window (a page of the tab pages that has
// swiped into place, a row of a sheet that has risen).
bool inView(QQuickWindow *w, QQuickItem *item);
// Whether the popup (sheet, dialog) holding `item` has finished opening.
bool popupOpened(QQuickItem *item);

// The app's root window on `store` and `auth`, with the settings and the message route it
// has in the program. `messages` records every bottom message ("<text>" per emission).
class AppWindow {
public:
    AppWindow(docstore::DocumentStore *store, auth::AuthService *auth);
    ~AppWindow();

    QQuickWindow *window() const { return window_; }
    ui::AppAyarlari &ayarlar() { return ayarlar_; }
    // The bottom messages shown so far, as their texts.
    QStringList messages() const;

    // The visible item with this object name (on the current screen or a sheet).
    QQuickItem *byName(const QString &name) const;
    QQuickItem *byName(QQuickItem *root, const QString &name) const;
    // A visible item whose `text` is exactly `text`.
    QQuickItem *byText(QQuickItem *root, const QString &text) const;
    // Waits until the named screen is shown and its push or pop has ended.
    bool waitForScreen(const QString &name, int timeoutMs = 10000) const;
    // The object name of the top screen of the navigation stack.
    QString topScreen() const;
    int stackDepth() const;

    // Scrolls the views that hold `item` until it is whole in sight, as the window does for
    // the keyboard's focus.
    void scrollTo(QQuickItem *item) const;
    // Scrolls the item into sight first, as a user would.
    void click(QQuickItem *item) const;
    void type(const QString &text) const;
    void key(Qt::Key k) const;
    // Presses Tab until the focused item (or one of its parents) has this object name.
    bool tabTo(const QString &name, int maxPresses = 20) const;
    QString focusedName() const;
    // Clicks the dashboard's card of the device named `name` once it is laid out (a card not
    // yet placed has no width) and waits for the detail screen.
    bool openDeviceFromDashboard(const QString &name, int timeoutMs = 15000) const;
    // Scrolls a screen's column (its `akis` Flickable) to the end; false without one.
    bool scrollToEnd(QQuickItem *screen) const;
    // Whether the focused control shows the kit's keyboard focus mark.
    bool focusMarked() const;
    // The visible, enabled controls a screen reader could not name ("<type> '<name>' in <path>").
    QStringList namelessControls() const;

private:
    ui::AppAyarlari ayarlar_{nullptr};
    ui::MesajYolu mesajlar_{&ayarlar_};
    ui::Services services_;
    std::unique_ptr<QSignalSpy> shown_;
    std::unique_ptr<QQmlApplicationEngine> engine_;
    QQuickWindow *window_ = nullptr;
};

} // namespace zuvek::test
