/*
 * Walks the QML item tree of the app's real window to find, check and drive controls as a user
 * would. AppWindow points the ui singletons at its own services, settings and message route before
 * loading the root QML, and clears them after the engine is gone. Lookups use findItem's
 * depth-first search; navigation helpers read the root's `nav` object and its `stack` through
 * dynamic properties.
 */
#include "support/windowdriver.h"

#include "support/testsupport.h"
#include "erisilebilirlik.h"

#include <QTest>

namespace zuvek::test {

// Pre-order search: parents are tested before children and earlier children before later ones;
// null for a null root or no match.
QQuickItem *findItem(QQuickItem *root, const std::function<bool(QQuickItem *)> &match)
{
    if (!root)
        return nullptr;
    if (match(root))
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findItem(child, match))
            return found;
    return nullptr;
}

// Visible only if the item and every ancestor are visible with non-zero opacity; position against
// the window is not checked.
bool visibleOnScreen(QQuickItem *item)
{
    for (QQuickItem *i = item; i; i = i->parentItem())
        if (!i->isVisible() || i->opacity() == 0)
            return false;
    return true;
}

bool stackBusy(QQuickItem *item)
{
    for (QQuickItem *i = item; i; i = i->parentItem())
        if (i->inherits("QQuickStackView"))
            return i->property("busy").toBool();
    return false;
}

bool inView(QQuickWindow *w, QQuickItem *item)
{
    if (!item || !visibleOnScreen(item))
        return false;
    // Maps the item's own rectangle into scene coordinates, e.g. a 100×40 item at scene (10, 700)
    // in a 360×720 window ends at bottom 740 and is not in view.
    const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return r.left() >= 0 && r.top() >= 0 && r.right() <= w->width() && r.bottom() <= w->height();
}

bool popupOpened(QQuickItem *item)
{
    // The popup's visual item has the popup object as its QObject parent, and that parent holds
    // `opened`.
    for (QQuickItem *i = item; i; i = i->parentItem())
        if (i->inherits("QQuickPopupItem"))
            return i->parent() && i->parent()->property("opened").toBool();
    return false;
}

AppWindow::AppWindow(docstore::DocumentStore *store, auth::AuthService *auth) : services_(store, auth, &ayarlar_, &mesajlar_)
{
    // Set before the QML loads, so ZuvekApp.qml sees these services, settings and messages from
    // its first binding.
    ui::Services::setInstance(&services_);
    ui::AppAyarlari::setInstance(&ayarlar_);
    ui::MesajYolu::setInstance(&mesajlar_);
    shown_ = std::make_unique<QSignalSpy>(&mesajlar_, &ui::MesajYolu::goster);
    engine_ = std::make_unique<QQmlApplicationEngine>();
    engine_->addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine_->load(QUrl(QStringLiteral("qrc:/qt/qml/Zuvek/ZuvekApp.qml")));
    // If loading fails, window_ stays null; byName, topScreen, stackDepth and focusedName then
    // give null, empty or zero.
    if (!engine_->rootObjects().isEmpty())
        window_ = qobject_cast<QQuickWindow *>(engine_->rootObjects().first());
    if (window_) {
        window_->show();
        QTest::qWaitForWindowExposed(window_);
        window_->requestActivate();
    }
}

AppWindow::~AppWindow()
{
    // The engine goes first so no QML object outlives the singletons it reads.
    engine_.reset();
    ui::MesajYolu::setInstance(nullptr);
    ui::AppAyarlari::setInstance(nullptr);
    ui::Services::setInstance(nullptr);
}

QStringList AppWindow::messages() const
{
    QStringList out;
    for (const QList<QVariant> &args : *shown_)
        out.append(args.at(0).toString());
    return out;
}

QQuickItem *AppWindow::byName(const QString &name) const
{
    return window_ ? byName(window_->contentItem(), name) : nullptr;
}

QQuickItem *AppWindow::byName(QQuickItem *root, const QString &name) const
{
    return findItem(root, [&](QQuickItem *i) { return i->objectName() == name && visibleOnScreen(i); });
}

QQuickItem *AppWindow::byText(QQuickItem *root, const QString &text) const
{
    return findItem(root, [&](QQuickItem *i) { return i->property("text").toString() == text && visibleOnScreen(i); });
}

static QObject *navigation(QQuickWindow *w)
{
    return w ? w->property("nav").value<QObject *>() : nullptr;
}

static QQuickItem *stackView(QQuickWindow *w)
{
    QObject *nav = navigation(w);
    return nav ? nav->property("stack").value<QQuickItem *>() : nullptr;
}

QString AppWindow::topScreen() const
{
    QQuickItem *stack = stackView(window_);
    QQuickItem *top = stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
    return top ? top->objectName() : QString();
}

int AppWindow::stackDepth() const
{
    QQuickItem *stack = stackView(window_);
    return stack ? stack->property("depth").toInt() : 0;
}

bool AppWindow::waitForScreen(const QString &name, int timeoutMs) const
{
    return waitUntil([&] {
        QQuickItem *stack = stackView(window_);
        // Shown means current item of the stack, the push or pop transition ended, and an item
        // with that name visible.
        return stack && topScreen() == name && !stack->property("busy").toBool() && byName(name);
    }, timeoutMs);
}

void AppWindow::scrollTo(QQuickItem *item) const
{
    if (QObject *nav = navigation(window_); nav && item)
        QMetaObject::invokeMethod(nav, "gorunurYap", Q_ARG(QVariant, QVariant::fromValue<QObject *>(item)));
}

void AppWindow::click(QQuickItem *item) const
{
    if (!item)
        return;
    // As a user scrolls to a control before clicking it (the window may be smaller than the screen).
    scrollTo(item);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void AppWindow::type(const QString &text) const
{
    // Text events as a keyboard sends them, one character each (also beyond Latin-1).
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, window_, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void AppWindow::key(Qt::Key k) const
{
    QTest::keyClick(window_, k);
}

QString AppWindow::focusedName() const
{
    // Climbs from the focused item to the first ancestor with an object name, so focus on an
    // unnamed inner item reports its named control.
    for (QQuickItem *i = window_ ? window_->activeFocusItem() : nullptr; i; i = i->parentItem())
        if (!i->objectName().isEmpty())
            return i->objectName();
    return {};
}

bool AppWindow::focusMarked() const
{
    QQuickItem *focused = window_ ? window_->activeFocusItem() : nullptr;
    return focused && findItem(focused, [](QQuickItem *i) { return i->objectName() == QLatin1String("odakHalkasi") && i->isVisible(); });
}

QStringList AppWindow::namelessControls() const
{
    QStringList out;
    for (const ui::AdsizKontrol &k : ui::adsizKontroller(window_))
        out.append(ui::tarif(k));
    return out;
}

bool AppWindow::tabTo(const QString &name, int maxPresses) const
{
    // Checks before each press, so at most maxPresses presses are made and a control already
    // focused needs none; maxPresses 20 allows 21 checks.
    for (int i = 0; i <= maxPresses; ++i) {
        if (focusedName() == name)
            return true;
        QTest::keyClick(window_, Qt::Key_Tab);
    }
    return false;
}

bool AppWindow::openDeviceFromDashboard(const QString &name, int timeoutMs) const
{
    QQuickItem *card = nullptr;
    const bool shown = waitUntil([&] {
        QQuickItem *home = byName(QStringLiteral("AnaDashboard"));
        card = home ? byText(home, name) : nullptr;
        // A card found by text but not yet laid out has zero width, so its centre would be wrong;
        // the wait goes on until it has one.
        return card && card->width() > 0;
    }, timeoutMs);
    if (!shown)
        return false;
    click(card);
    return waitForScreen(QStringLiteral("CihazDetayEkrani"));
}

bool AppWindow::scrollToEnd(QQuickItem *screen) const
{
    auto *flick = screen ? screen->property("akis").value<QQuickItem *>() : nullptr;
    if (!flick)
        return false;
    // Puts the content's bottom edge at the view's bottom, e.g. contentHeight 1500 and height 600
    // give contentY 900; content shorter than the view stays at 0.
    flick->setProperty("contentY", std::max(0.0, flick->property("contentHeight").toReal() - flick->height()));
    return true;
}

} // namespace zuvek::test
