// The profile menu and the program settings screen in the app's real window, on a
// temporary embedded backend: who the menu shows, signing out from it, and settings that
// change the whole window while the home shell below keeps its tab.

#include "auth/local/localauth.h"
#include "data/demo.h"
#include "docstore/local/localstore.h"
#include "support/testsupport.h"
#include "support/windowdriver.h"
#include "ui/appayarlari.h"
#include "ui/mesaj.h"
#include "ui/services.h"
#include "ui/tema.h"

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace zuvek;
using zuvek::test::run;
using zuvek::test::waitUntil;
using zuvek::test::findItem;
using zuvek::test::stackBusy;
using zuvek::test::visibleOnScreen;

namespace {

// Searches the whole subtree under root, visible or not; a miss records a non-fatal failure naming
// the item and returns null, and the test goes on.
QQuickItem *childNamed(QQuickItem *root, const char *name)
{
    QQuickItem *found = findItem(root, [&](QQuickItem *i) { return i->objectName() == QLatin1String(name); });
    EXPECT_TRUE(found) << name;
    return found;
}

// Each test gets a fresh temporary directory with a local store and local auth; Services,
// AppAyarlari and MesajYolu are installed as the global instances before any window is loaded.
class ProfilPenceresi : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = docstore::LocalStore::open(dir.path());
        accounts = std::make_unique<auth::LocalAuth>(dir.path());
        // Services takes raw pointers to the store and accounts, so those two are made first.
        services = std::make_unique<ui::Services>(store.get(), accounts.get(), &ayarlar, &mesajlar);
        ui::Services::setInstance(services.get());
        ui::AppAyarlari::setInstance(&ayarlar);
        ui::MesajYolu::setInstance(&mesajlar);
    }

    // A verified user with this name and photo address signs in; the window opens on the
    // home shell.
    void openAs(const QString &name, const QString &photo = {})
    {
        // The previous window is destroyed before its user signs out and a new user is made.
        engine.reset();
        if (accounts->currentUser())
            run(accounts->signOut());
        email = QStringLiteral("kisi%1@example.com").arg(++users);
        run(data::createLocalUser(*store, *accounts, email, QStringLiteral("secret-123"), name, false, true));
        run(accounts->signIn(email, QStringLiteral("secret-123")));
        // With an empty photo argument the account keeps no photo address.
        if (!photo.isEmpty())
            run(accounts->updatePhotoUrl(photo));
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Zuvek/ZuvekApp.qml")));
        ASSERT_FALSE(engine->rootObjects().isEmpty());
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        ASSERT_TRUE(window);
        window->show();
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window)); // keys go to the active window
        ASSERT_TRUE(waitUntil([&] { return named(QStringLiteral("AnaDashboard")); }, 10000));
    }

    // Only items visible on screen match, so one that exists but is hidden or out of view is not
    // returned.
    QQuickItem *find(const std::function<bool(QQuickItem *)> &match)
    {
        return findItem(window->contentItem(), [&](QQuickItem *i) { return match(i) && visibleOnScreen(i); });
    }
    QQuickItem *named(const QString &name)
    {
        return find([&](QQuickItem *i) { return i->objectName() == name; });
    }
    QQuickItem *withText(QQuickItem *root, const QString &text)
    {
        return findItem(root, [&](QQuickItem *i) { return i->property("text").toString() == text && visibleOnScreen(i); });
    }
    // A line of QML in the window's context (Nav, AppAyarlari, Renkler ...).
    QVariant js(const QString &code)
    {
        // Evaluated in the window's QML context with the window as scope; an error is recorded as
        // a failure and the result is returned anyway.
        QQmlExpression expression(qmlContext(window), window, code);
        const QVariant result = expression.evaluate();
        EXPECT_FALSE(expression.hasError()) << expression.error().toString().toStdString();
        return result;
    }
    void click(QQuickItem *item)
    {
        ASSERT_TRUE(item);
        // The click lands on the item's centre mapped to scene coordinates; the ASSERT ends only
        // this helper, not the test.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }
    // The avatar opens the menu; returns it once its sheet has finished rising.
    QQuickItem *openMenu()
    {
        click(named(QStringLiteral("avatar")));
        QQuickItem *menu = nullptr;
        const bool shown = waitUntil([&] {
            menu = named(QStringLiteral("ProfilMenusu"));
            // The menu counts as shown only as the sole open popup with opened true, its rising
            // finished.
            return menu && js(QStringLiteral("Nav.openPopups.length === 1 && Nav.openPopups[0].opened")).toBool();
        });
        EXPECT_TRUE(shown) << "the avatar opened no menu";
        return shown ? menu : nullptr;
    }
    // The screen on top of the stack once its push or pop has ended.
    QQuickItem *settled(const QString &name)
    {
        QQuickItem *screen = nullptr;
        // stackBusy false means the push or pop transition has ended; up to 5 seconds are allowed.
        const bool ok = waitUntil([&] { return (screen = named(name)) && !stackBusy(screen); }, 5000);
        EXPECT_TRUE(ok) << name.toStdString() << " is not shown";
        return ok ? screen : nullptr;
    }
    // Closed means no visible menu and no popup of any kind open in Nav, a question dialog
    // included.
    bool menuClosed() { return !named(QStringLiteral("ProfilMenusu")) && js(QStringLiteral("Nav.openPopups.length")).toInt() == 0; }
    bool windowIs(bool dark)
    {
        // The window's background colour is compared with the screen background of the theme that
        // the flag picks.
        const ui::TemaVerisi theme = dark ? ui::darkTheme() : ui::lightTheme();
        return window->color() == theme.ekranArkaPlan;
    }

    QTemporaryDir dir;
    std::unique_ptr<docstore::LocalStore> store;
    std::unique_ptr<auth::LocalAuth> accounts;
    std::unique_ptr<ui::Services> services;
    // ayarlar must come before mesajlar, which is built with its address.
    ui::AppAyarlari ayarlar{nullptr};
    ui::MesajYolu mesajlar{&ayarlar};
    std::unique_ptr<QQmlApplicationEngine> engine; // last: goes before what it uses
    QQuickWindow *window = nullptr;
    QString email;
    // Counts users made by openAs, for their addresses.
    int users = 0;
};

TEST_F(ProfilPenceresi, TheMenuShowsWhoIsSignedIn)
{
    const struct {
        // name and photo go to openAs; shownName and avatar are what the menu must show for them.
        QString name, photo, shownName, avatar;
    } cases[] = {
        {"", "", "Kullanıcı", "U"},
        {"Deniz Yıldız", "emoji:🦊", "Deniz Yıldız", "🦊"},
        {"ayşe kaya", "https://example.com/a.png", "ayşe kaya", "AK"},
    };
    // Each case is a new user and window; the fallback name "Kullanıcı" shows for an empty name,
    // an emoji photo shows its emoji, and a web photo shows the name's initials, "AK" for "ayşe
    // kaya".
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shownName.toStdString() + " / " + c.photo.toStdString());
        openAs(c.name, c.photo);
        QQuickItem *menu = openMenu();
        ASSERT_TRUE(menu);
        // The name is checked in both languages: the empty-name fallback stays "Kullanıcı" in
        // English too.
        for (const char *language : {"tr", "en"}) {
            ayarlar.dilDegistir(QString::fromLatin1(language));
            EXPECT_EQ(childNamed(menu, "profilAdi")->property("text").toString(), c.shownName) << language;
        }
        // Back to Turkish before the next case.
        ayarlar.dilDegistir(QStringLiteral("tr"));
        EXPECT_EQ(childNamed(menu, "profilAvatar")->property("text").toString(), c.avatar);
        EXPECT_EQ(childNamed(menu, "profilEposta")->property("text").toString(), email);
    }
}

TEST_F(ProfilPenceresi, SignOutClosesTheMenuAndTheSignInScreenFollowsWithoutAQuestion)
{
    openAs(QStringLiteral("Deniz Yıldız"));
    QQuickItem *menu = openMenu();
    ASSERT_TRUE(menu);
    click(childNamed(menu, "cikisGirisi"));
    ASSERT_TRUE(waitUntil([&] { return named(QStringLiteral("GirisEkrani")); }, 5000)) << "the sign-in screen did not follow";
    // Signing out left no current user.
    EXPECT_FALSE(accounts->currentUser());
    EXPECT_TRUE(waitUntil([&] { return menuClosed(); })) << "a sheet or a question is still open";
    EXPECT_FALSE(named(QStringLiteral("AnaSayfa")));
}

TEST_F(ProfilPenceresi, SettingsChangeTheWholeWindowAndTheShellKeepsItsTab)
{
    openAs(QStringLiteral("Deniz Yıldız"));
    QPointer<QQuickItem> shell = named(QStringLiteral("AnaSayfa"));
    QPointer<QQuickItem> dashboard = named(QStringLiteral("AnaDashboard"));
    ASSERT_TRUE(shell && dashboard);

    // The menu's entry, by keyboard: Tab to it, Return.
    QQuickItem *menu = openMenu();
    ASSERT_TRUE(menu);
    QQuickItem *entry = childNamed(menu, "programAyarlariGirisi");
    ASSERT_TRUE(entry);
    // At most six Tab presses, stopping as soon as the entry has focus.
    for (int i = 0; i < 6 && !entry->hasActiveFocus(); ++i)
        QTest::keyClick(window, Qt::Key_Tab);
    ASSERT_TRUE(entry->hasActiveFocus()) << "Tab does not reach the entry";
    QTest::keyClick(window, Qt::Key_Return);
    QQuickItem *screen = settled(QStringLiteral("ProgramAyarlariEkrani"));
    ASSERT_TRUE(screen);
    EXPECT_TRUE(waitUntil([&] { return menuClosed(); })) << "the menu stayed open";

    // Türkçe is the language already: choosing it again (the row or its button) announces nothing.
    QSignalSpy announced(&ayarlar, &ui::AppAyarlari::degisti);
    click(named(QStringLiteral("dil_tr")));
    click(named(QStringLiteral("dil_trSecim")));
    EXPECT_EQ(announced.size(), 0); // announcements are synchronous
    EXPECT_TRUE(named(QStringLiteral("dil_trSecim"))->property("checked").toBool());
    EXPECT_FALSE(named(QStringLiteral("dil_enSecim"))->property("checked").toBool());

    // English and dark mode: the screen follows at once and stays open.
    click(named(QStringLiteral("dil_en")));
    EXPECT_EQ(ayarlar.dil(), "en");
    click(named(QStringLiteral("karanlikModSalter")));
    EXPECT_TRUE(ayarlar.karanlikMod());
    EXPECT_TRUE(withText(screen, QStringLiteral("App Settings")) && withText(screen, QStringLiteral("Appearance")));
    // The version label is "V" followed by AppAyarlari::surum().
    EXPECT_TRUE(withText(screen, QStringLiteral("V") + ui::AppAyarlari::surum()));
    EXPECT_TRUE(named(QStringLiteral("dil_enSecim"))->property("checked").toBool());
    EXPECT_FALSE(named(QStringLiteral("dil_trSecim"))->property("checked").toBool());
    EXPECT_TRUE(named(QStringLiteral("karanlikModSalter"))->property("checked").toBool());
    // Still the same screen item: the settings did not rebuild it.
    EXPECT_EQ(named(QStringLiteral("ProgramAyarlariEkrani")), screen);

    // Escape goes back: the same shell and the same dashboard, in English and dark.
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(settled(QStringLiteral("AnaSayfa")));
    EXPECT_FALSE(named(QStringLiteral("ProgramAyarlariEkrani")));
    // A QPointer turns null when its item is destroyed, so both being non-null shows the originals
    // survived.
    EXPECT_TRUE(shell && dashboard) << "the home shell or its tab was made afresh";
    EXPECT_EQ(named(QStringLiteral("AnaSayfa")), shell.data());
    // The greeting uses the first name and is now in English.
    EXPECT_TRUE(withText(dashboard, QStringLiteral("Welcome, Deniz!")));
    EXPECT_TRUE(waitUntil([&] { return windowIs(true); }));

    // The second tab, then the same screen as the menu opens it: back to Turkish and light.
    click(withText(shell, QStringLiteral("NEP Devices")));
    QPointer<QQuickItem> tab = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (tab = named(QStringLiteral("NepCihazlarim"))); }));
    // The screen is pushed straight through Nav, from the second tab this time.
    js(QStringLiteral("Nav.push(Qt.resolvedUrl(\"qrc:/qt/qml/Zuvek/Profile/Views/ProgramAyarlariEkrani.qml\"))"));
    ASSERT_TRUE(settled(QStringLiteral("ProgramAyarlariEkrani")));
    click(named(QStringLiteral("dil_trSecim")));
    click(named(QStringLiteral("karanlikModSalter")));
    EXPECT_EQ(ayarlar.dil(), "tr");
    EXPECT_FALSE(ayarlar.karanlikMod());
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(settled(QStringLiteral("AnaSayfa")));
    // seciliSekme counts from 0, so 1 is the second tab, still selected.
    EXPECT_EQ(shell->property("seciliSekme").toInt(), 1);
    EXPECT_TRUE(tab) << "the tab was made afresh";
    EXPECT_EQ(named(QStringLiteral("NepCihazlarim")), tab.data());
    EXPECT_TRUE(withText(shell, QStringLiteral("NEP Cihazlarım")));
    // The window turns light again.
    EXPECT_TRUE(waitUntil([&] { return windowIs(false); }));
}

} // namespace

// The dashboard's online summary follows the same live state as the device rows beside it:
// a device that comes online while the dashboard shows (its controller writes `durum`) is
// counted as soon as its row says so, and a link or device that goes away is counted out.
TEST_F(ProfilPenceresi, TheOnlineCountFollowsTheRowsLiveState)
{
    // Devices and links are written straight into the store at their document paths while the
    // dashboard shows; both start offline.
    openAs(QStringLiteral("Deniz Yıldız"));
    const QString uid = accounts->currentUser()->uid;
    const auto device = [](const QString &kod) { return docstore::DocumentPath(QStringLiteral("cihazlar/") + kod); };
    const auto link = [&](const QString &kod) {
        return docstore::DocumentPath(QStringLiteral("kullanicilar/%1/cihazlarim/%2").arg(uid, kod));
    };
    const QStringList kodlar = {QStringLiteral("ZUVEK-5001"), QStringLiteral("ZUVEK-5002")};
    for (const QString &kod : kodlar) {
        run(store->set(device(kod), {{QStringLiteral("kullanici_id"), uid}, {QStringLiteral("durum"), QStringLiteral("offline")}}));
        run(store->set(link(kod), {{QStringLiteral("cihaz_kod"), kod}, {QStringLiteral("cihaz_ismi"), kod}}));
    }
    QQuickItem *ozet = named(QStringLiteral("onlineOzeti"));
    ASSERT_TRUE(ozet);
    // The summary's value is read from its deger property as a string.
    const auto count = [&] { return ozet->property("deger").toString(); };
    const auto rowSays = [&](const QString &kod, const QString &state) {
        QQuickItem *row = named(QStringLiteral("cihazSatiri_") + kod);
        return row && withText(row, state);
    };
    // Both rows must show Offline before the first count, so the count is read after the rows have
    // rendered.
    ASSERT_TRUE(waitUntil([&] { return rowSays(kodlar[0], QStringLiteral("Offline")) && rowSays(kodlar[1], QStringLiteral("Offline")); }));
    EXPECT_EQ(count(), QStringLiteral("0"));

    // Each device comes online in turn: after the first the count is "1", after the second "2".
    for (int i = 0; i < kodlar.size(); ++i) {
        run(store->update(device(kodlar[i]), docstore::FieldUpdates{{{QStringLiteral("durum")}, QStringLiteral("online")}}));
        ASSERT_TRUE(waitUntil([&] { return rowSays(kodlar[i], QStringLiteral("Online")); }));
        EXPECT_EQ(count(), QString::number(i + 1)) << "the row turned green, the count did not follow";
    }
    // Removing the link takes the row away, and only the second, online device is left counted.
    run(store->remove(link(kodlar[0])));
    ASSERT_TRUE(waitUntil([&] { return !named(QStringLiteral("cihazSatiri_") + kodlar[0]); }));
    EXPECT_EQ(count(), QStringLiteral("1"));
    // With its device document gone but the link kept, the row stays and shows Offline, and the
    // count drops to 0.
    run(store->remove(device(kodlar[1])));
    ASSERT_TRUE(waitUntil([&] { return rowSays(kodlar[1], QStringLiteral("Offline")); }));
    EXPECT_EQ(count(), QStringLiteral("0"));
}
