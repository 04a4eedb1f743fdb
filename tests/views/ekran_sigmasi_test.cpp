// Every screen in a small and a laptop-sized window, in the real window: the window opens
// within the screen; every control can be scrolled into sight and clicked, or reached by
// Tab; no scroll bar lies over a card or a control; each screen is announced by its name
// and every control answers a screen reader's press as it answers a click; the bottom
// message covers neither the control that caused it nor the navigation.

#include "auth/local/localauth.h"
#include "backend.h"
#include "data/demo.h"
#include "data/sequences.h"
#include "erisilebilirlik.h"
#include "screenshottour.h"
#include "support/gatedstore.h"
#include "support/testsupport.h"
#include "support/windowdriver.h"
#include "ui/mesaj.h"
#include "ui/services.h"

#include <QAccessible>
#include <QPointer>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

using namespace zuvek;
using namespace zuvek::test;

namespace {

BackendOptions embeddedAt(const QString &path)
{
    BackendOptions options;
    options.dataDir = path;
    return options;
}

QObject *navOf(QQuickWindow *w) { return w->property("nav").value<QObject *>(); }

QQuickItem *topScreen(QQuickWindow *w)
{
    auto *stack = navOf(w)->property("stack").value<QQuickItem *>();
    return stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
}

// The open sheet or dialog on top (whose controls are the only ones a click reaches), if any.
QQuickItem *topPopup(QQuickWindow *w)
{
    const QVariantList popups = navOf(w)->property("openPopups").toList();
    for (auto it = popups.crbegin(); it != popups.crend(); ++it) {
        QObject *popup = it->value<QObject *>();
        auto *content = popup ? popup->property("contentItem").value<QQuickItem *>() : nullptr;
        if (content && content->parentItem() && popup->property("visible").toBool())
            return content->parentItem();
    }
    return nullptr;
}

QRectF sceneRect(QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

QString describe(QQuickItem *item)
{
    QString text = QString::fromLatin1(item->metaObject()->className()).section(QLatin1String("_QML"), 0, 0);
    if (!item->objectName().isEmpty())
        text += QStringLiteral(" '%1'").arg(item->objectName());
    const QString name = QAccessible::queryAccessibleInterface(ui::erisilenOge(item))
                             ? QAccessible::queryAccessibleInterface(ui::erisilenOge(item))->text(QAccessible::Name)
                             : QString();
    if (!name.isEmpty())
        text += QStringLiteral(" \"%1\"").arg(name);
    return text;
}

bool takesClicks(QQuickItem *item)
{
    if (item->inherits("QQuickOverlay"))
        return false; // it only passes clicks to its popups
    if (item->acceptedMouseButtons() & Qt::LeftButton)
        return true;
    for (QObject *child : item->children())
        if (child->inherits("QQuickTapHandler") && child->property("enabled").toBool())
            return true;
    return false;
}

// The item a click at `pos` (scene coordinates) reaches: the topmost visible, enabled item
// under it that takes clicks, within the clipping of its ancestors.
QQuickItem *clickTarget(QQuickItem *item, const QPointF &pos)
{
    if (!item->isVisible() || !item->isEnabled())
        return nullptr;
    const bool inside = item->contains(item->mapFromScene(pos));
    if (item->clip() && !inside)
        return nullptr;
    QList<QQuickItem *> children = item->childItems();
    std::stable_sort(children.begin(), children.end(), [](QQuickItem *a, QQuickItem *b) { return a->z() < b->z(); });
    for (auto it = children.crbegin(); it != children.crend(); ++it)
        if (QQuickItem *hit = clickTarget(*it, pos))
            return hit;
    return inside && takesClicks(item) ? item : nullptr;
}

// Scrolls `control` into sight as the window does (by focusing it where Tab can reach it,
// otherwise as the wheel would), then checks that it is whole in sight and that a click at
// its centre reaches it.
QString reachFault(QQuickWindow *w, QQuickItem *control)
{
    if (control->activeFocusOnTab() && !control->hasActiveFocus())
        control->forceActiveFocus(Qt::TabFocusReason);
    else
        QMetaObject::invokeMethod(navOf(w), "gorunurYap", Q_ARG(QVariant, QVariant::fromValue<QObject *>(control)));
    const QRectF r = sceneRect(control).adjusted(1, 1, -1, -1);
    QRectF sight(0, 0, w->width(), w->height());
    for (QQuickItem *p = control->parentItem(); p; p = p->parentItem())
        if (p->clip())
            sight = sight.intersected(sceneRect(p));
    if (!sight.contains(r))
        return QStringLiteral("%1 cannot be brought into sight (at %2,%3 %4x%5; in sight: %6,%7 %8x%9)")
            .arg(describe(control)).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
            .arg(sight.x()).arg(sight.y()).arg(sight.width()).arg(sight.height());
    QQuickItem *hit = clickTarget(w->contentItem(), r.center());
    if (hit != control && !(hit && control->isAncestorOf(hit)))
        return QStringLiteral("a click on %1 reaches %2").arg(describe(control), hit ? describe(hit) : QStringLiteral("nothing"));
    return {};
}

bool drawn(QQuickItem *item)
{
    if (!item->inherits("QQuickRectangle"))
        return false;
    if (item->property("color").value<QColor>().alpha() > 0)
        return true;
    const QObject *border = item->property("border").value<QObject *>();
    return border && border->property("width").toReal() > 0 && border->property("color").value<QColor>().alpha() > 0;
}

void drawnOrControls(QQuickItem *item, const QList<QQuickItem *> &controls, QList<QQuickItem *> &out)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    if (item->width() > 0 && item->height() > 0 && (drawn(item) || controls.contains(item)))
        out.append(item);
    for (QQuickItem *child : item->childItems())
        drawnOrControls(child, controls, out);
}

// A scroll bar that has something to scroll lies beside its content, never over a card or a
// control of it (at any scroll position: the bar spans the view's height, so a horizontal
// overlap is enough to cover).
QStringList scrollBarFaults(QQuickItem *root)
{
    QStringList faults;
    const QList<QQuickItem *> controls = ui::kontroller(root);
    const std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
        if (!item->isVisible())
            return;
        QQuickItem *flick = item->parentItem();
        if (item->inherits("QQuickScrollBar") && item->property("size").toReal() < 1 && flick
            && flick->inherits("QQuickFlickable")) {
            const QRectF bar = sceneRect(item);
            QList<QQuickItem *> content;
            drawnOrControls(flick->property("contentItem").value<QQuickItem *>(), controls, content);
            for (QQuickItem *c : content) {
                const QRectF r = sceneRect(c);
                if (std::min(r.right(), bar.right()) - std::max(r.left(), bar.left()) > 0.5)
                    faults << QStringLiteral("the scroll bar of %1 lies over %2").arg(describe(flick), describe(c));
            }
        }
        for (QQuickItem *child : item->childItems())
            visit(child);
    };
    visit(root);
    return faults;
}

// What a screen's state is made of, to tell whether a press changed the screen.
QString screenState(QQuickWindow *w)
{
    QQuickItem *top = topScreen(w);
    int popups = 0;
    for (QQuickItem *child : w->contentItem()->childItems())
        if (child->inherits("QQuickOverlay"))
            for (QQuickItem *p : child->childItems())
                popups += p->isVisible();
    return QStringLiteral("%1/%2/%3/%4")
        .arg(quintptr(top))
        .arg(navOf(w)->property("stack").value<QQuickItem *>()->property("depth").toInt())
        .arg(popups)
        .arg(top ? top->property("seciliSekme").toInt() : -1);
}

// The `Accessible.onPressAction` handler of an item, if it has one.
bool hasPressHandler(QQuickItem *item)
{
    for (QObject *child : item->children())
        if (child->inherits("QQuickAccessibleAttached")) {
            struct Receivers : QObject {
                static int of(QObject *o) { return static_cast<Receivers *>(o)->receivers(SIGNAL(pressAction())); }
            };
            return Receivers::of(child) > 0;
        }
    return false;
}

// A screen reader's press on each control (through the accessibility interface) does what a
// click does: a button emits its click (and a switch toggles), any other control's press
// handler runs. A press that changed the screen has it set up anew before the next control.
// The store refuses every write meanwhile, so that what a press would change (a device
// removed, an administrator's role taken away) leaves the tour's data as it was.
QStringList pressFaults(QQuickWindow *w, GatedStore &store, const std::function<void()> &showAgain)
{
    QStringList faults;
    store.refuseAll(GatedStore::Writes);
    auto settleRefused = [] { QTest::qWait(300); }; // operations under way meet their refusal
    auto again = [&] {
        settleRefused();
        store.refuseNone();
        showAgain();
        store.refuseAll(GatedStore::Writes);
    };
    auto root = [w] { QQuickItem *p = topPopup(w); return p ? p : w->contentItem(); };
    for (int i = 0;; ++i) {
        const QList<QQuickItem *> controls = ui::kontroller(root());
        if (i >= controls.size())
            break;
        QPointer<QQuickItem> control = controls[i];
        if (control->inherits("QQuickTextInput") || control->inherits("QQuickTextEdit"))
            continue;
        QQuickItem *spoken = ui::erisilenOge(control);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(spoken);
        QAccessibleActionInterface *actions = iface ? iface->actionInterface() : nullptr;
        if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction())) {
            faults << QStringLiteral("%1 offers no press action").arg(describe(control));
            continue;
        }
        const bool button = control->inherits("QQuickAbstractButton");
        if (!button && !hasPressHandler(spoken)) {
            faults << QStringLiteral("%1 does nothing on a press").arg(describe(control));
            continue;
        }
        const QString description = describe(control);
        const bool wasChecked = control->property("checked").toBool();
        // A click switches a switch; a chosen radio button stays chosen.
        const bool checkable = button && control->property("checkable").toBool()
                               && !(control->property("autoExclusive").toBool() && wasChecked);
        std::unique_ptr<QSignalSpy> clicked(button ? new QSignalSpy(control, SIGNAL(clicked())) : nullptr);
        std::unique_ptr<QSignalSpy> toggled(checkable ? new QSignalSpy(control, SIGNAL(toggled())) : nullptr);
        const QString before = screenState(w);
        actions->doAction(QAccessibleActionInterface::pressAction());
        if (clicked && clicked->isEmpty())
            faults << QStringLiteral("%1 ignores a press").arg(description);
        if (toggled && toggled->isEmpty() && control && control->property("checked").toBool() == wasChecked)
            faults << QStringLiteral("%1 does not toggle on a press").arg(description);
        if (!control || screenState(w) != before) {
            // What the press opened goes (a file chooser of the style's own included), then
            // the screen as the tour showed it comes back.
            for (QQuickItem *child : w->contentItem()->childItems())
                if (child->inherits("QQuickOverlay"))
                    for (QQuickItem *p : child->childItems())
                        if (p->isVisible() && p->inherits("QQuickPopupItem"))
                            QMetaObject::invokeMethod(p->parent(), "close");
            again();
        }
    }
    settleRefused();
    store.refuseNone();
    return faults;
}

// The tour's screens in a window of one size: what the options' checks found, per screen.
struct TourRun {
    QStringList faults;
    int exitCode = -1;
};

TourRun tourAt(const QSize &size, const QStringList &languages, bool presses)
{
    QTemporaryDir dir;
    Backend backend = openBackend(embeddedAt(dir.path()));
    GatedStore store(*backend.store);
    auto *accounts = qobject_cast<auth::LocalAuth *>(backend.auth.get());
    ui::AppAyarlari ayarlar(nullptr);
    ui::AppAyarlari::setInstance(&ayarlar);
    ui::MesajYolu mesajlar(&ayarlar);
    ui::MesajYolu::setInstance(&mesajlar);
    ui::Services services(&store, accounts, &ayarlar, &mesajlar);
    ui::Services::setInstance(&services);

    TourRun out;
    app::TourOptions options;
    options.size = size;
    options.bothThemes = false;
    options.check = [&](QQuickWindow *w, const QString &shot, const std::function<void()> &again) {
        QStringList faults;
        if (!languages.contains(shot.section(QLatin1Char('-'), -1)))
            return faults;
        if (w->size() != size)
            faults << QStringLiteral("the window is %1x%2").arg(w->width()).arg(w->height());
        QQuickItem *top = topScreen(w);
        QAccessibleInterface *page = top ? QAccessible::queryAccessibleInterface(top) : nullptr;
        if (!page || page->text(QAccessible::Name).trimmed().isEmpty())
            faults << QStringLiteral("the screen has no accessible name");
        QQuickItem *root = topPopup(w) ? topPopup(w) : w->contentItem();
        faults << scrollBarFaults(root);
        for (QQuickItem *control : ui::kontroller(root)) {
            const QString fault = reachFault(w, control);
            if (!fault.isEmpty())
                faults << fault;
        }
        if (presses)
            faults << pressFaults(w, store, again);
        for (const QString &f : faults)
            out.faults << shot + QStringLiteral(": ") + f;
        return faults;
    };
    out.exitCode = app::runScreenshotTour(options, store, *accounts, ayarlar);
    ui::Services::setInstance(nullptr);
    ui::MesajYolu::setInstance(nullptr);
    ui::AppAyarlari::setInstance(nullptr);
    return out;
}

} // namespace

TEST(EkranSigmasi, TheWindowOpensWithinALaptopScreenAndTheAvailableArea)
{
    QTemporaryDir dir;
    Backend backend = openBackend(embeddedAt(dir.path()));
    AppWindow app(backend.store.get(), backend.auth.get());
    ASSERT_TRUE(app.window());
    // A 1366×768 laptop leaves about 700 pixels below its panels and the title bar.
    EXPECT_LE(app.window()->height(), 700);
    const QRect available = app.window()->screen()->availableGeometry();
    EXPECT_LE(app.window()->height(), available.height());
    EXPECT_LE(app.window()->width(), available.width());
    // A window down to 360×560 is allowed.
    EXPECT_LE(app.window()->minimumHeight(), 560);
    EXPECT_LE(app.window()->minimumWidth(), 360);
}

// Every control of every screen of the tour (a sheet or dialog on top: its controls) can be
// brought into sight and clicked, and no scroll bar covers a card or a control, in both
// languages of the smallest window and in a laptop's screen, where a screen reader's press
// is tried on each control as well.
struct Boyut {
    QSize size;
    QStringList languages;
    bool presses;
};
class EkranSigmasiTuru : public ::testing::TestWithParam<Boyut> {};

TEST_P(EkranSigmasiTuru, EveryControlOfEveryScreenCanBeReachedAndClicked)
{
    ui::erisilebilirligiAc(); // as with a screen reader running before the window opens
    const TourRun run = tourAt(GetParam().size, GetParam().languages, GetParam().presses);
    EXPECT_TRUE(run.faults.isEmpty()) << run.faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(run.exitCode, 0) << "the tour reported a broken screen (see its output)";
}

INSTANTIATE_TEST_SUITE_P(Boyutlar, EkranSigmasiTuru,
                         ::testing::Values(Boyut{QSize(360, 560), {QStringLiteral("tr"), QStringLiteral("en")}, false},
                                           Boyut{QSize(1366, 768), {QStringLiteral("tr")}, true}),
                         [](const auto &info) {
                             return QStringLiteral("%1x%2").arg(info.param.size.width()).arg(info.param.size.height()).toStdString();
                         });

// The bottom message sits clear of the control that caused it and of the bottom navigation,
// in the smallest window: the account settings' "Kaydet" (a password too short) and the
// home shell's tabs.
TEST(EkranSigmasi, TheBottomMessageCoversNeitherItsControlNorTheNavigation)
{
    QTemporaryDir dir;
    Backend backend = openBackend(embeddedAt(dir.path()));
    auto *accounts = qobject_cast<auth::LocalAuth *>(backend.auth.get());
    run(data::createLocalUser(*backend.store, *accounts, QStringLiteral("deniz@ornek.test"), QStringLiteral("sifre-123"),
                              QStringLiteral("Deniz Kaya"), false, true));
    run(accounts->signIn(QStringLiteral("deniz@ornek.test"), QStringLiteral("sifre-123")));
    AppWindow app(backend.store.get(), backend.auth.get());
    QQuickWindow *w = app.window();
    ASSERT_TRUE(w);
    w->setMinimumSize(QSize(360, 560));
    w->resize(360, 560);
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("AnaSayfa")));
    auto message = [&] { return findItem(w->contentItem(), [](QQuickItem *i) { return i->objectName() == QLatin1String("mesajKutusu"); }); };
    auto shown = [&] { QQuickItem *m = message(); return m && m->isVisible() && m->opacity() == 1; };
    auto clear = [&](QQuickItem *control) {
        const QRectF m = sceneRect(message()), c = sceneRect(control);
        return !m.intersects(c) && inView(w, control);
    };

    struct Case {
        const char *what;
        std::function<void()> cause;
        QStringList keptClear; // object names
    };
    const QList<Case> cases = {
        {"a message over the home shell", [&] {
             QQmlExpression(qmlContext(w), w, QStringLiteral("MesajYolu.goster(\"Kaydedildi\", MesajTur.Basari, SnackStil.Yuvarlak, 4000)")).evaluate();
         }, {QStringLiteral("sekme0"), QStringLiteral("sekme1"), QStringLiteral("sekme2")}},
        {"account settings saved with a short password", [&] {
             QMetaObject::invokeMethod(navOf(w), "git", Q_ARG(QVariant, 4), Q_ARG(QVariant, QVariant()));
             ASSERT_TRUE(app.waitForScreen(QStringLiteral("HesapAyarlariEkrani")));
             QQuickItem *password = app.byName(QStringLiteral("sifreAlan"));
             ASSERT_TRUE(password);
             password->forceActiveFocus(Qt::TabFocusReason);
             app.type(QStringLiteral("123"));
             QQuickItem *save = app.byName(QStringLiteral("kaydetButon"));
             ASSERT_TRUE(save);
             save->forceActiveFocus(Qt::TabFocusReason); // scrolled into sight
             ASSERT_TRUE(inView(w, save));
             app.click(save);
         }, {QStringLiteral("kaydetButon")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QQmlExpression(qmlContext(w), w, QStringLiteral("snacks.temizle()")).evaluate(); // the case before's
        c.cause();
        ASSERT_TRUE(waitUntil(shown));
        QTest::qWait(50); // the layout that makes room
        for (const QString &name : c.keptClear) {
            QQuickItem *control = app.byName(name);
            ASSERT_TRUE(control) << name.toStdString();
            EXPECT_TRUE(clear(control)) << name.toStdString() << " is covered or out of sight";
        }
    }
}
