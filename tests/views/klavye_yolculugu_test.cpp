// The main journeys in the real window by keyboard alone, on the embedded backend: once the
// window is shown, only key presses drive it. Every control Tab reaches shows the focus
// mark, and every screen on the way has a name for each of its controls.

#include "auth/local/localauth.h"
#include "backend.h"
#include "data/demo.h"
#include "data/paths.h"
#include "data/sequences.h"
#include "erisilebilirlik.h"
#include "support/testsupport.h"
#include "support/windowdriver.h"

#include <QAccessible>
#include <QQuickItem>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zuvek;
using namespace zuvek::test;

namespace {

const QString kPassword = QStringLiteral("sifre-123");

// An embedded backend with a verified user who owns one online eight-relay device
// ("Salon", ZUVEK-7001, its detail taller than the window); ZUVEK-7002 is registered and
// free to link.
struct KlavyeFixture {
    QTemporaryDir dir;
    Backend backend = open(dir.path());
    auth::LocalAuth *accounts = qobject_cast<auth::LocalAuth *>(backend.auth.get());
    auth::User deniz;

    KlavyeFixture()
    {
        deniz = run(data::createLocalUser(*backend.store, *accounts, QStringLiteral("deniz@ornek.test"), kPassword,
                                          QStringLiteral("Deniz Kaya"), false, true));
        run(data::registerDevice(*backend.store, QStringLiteral("ZUVEK-7001"), QStringLiteral("NEP-8R"), 8));
        for (const char *code : {"ZUVEK-7002", "ZUVEK-7003"})
            run(data::registerDevice(*backend.store, QString::fromLatin1(code), QStringLiteral("NEP-4R"), 4));
        const QString salon = QStringLiteral("ZUVEK-7001");
        run(data::linkDevice(*backend.store, deniz, salon, QStringLiteral("Salon"), run(data::lookupDevice(*backend.store, salon)).device));
        // Linking writes the first four relays' states; the controller reports the rest.
        docstore::FieldUpdates report{{{QStringLiteral("durum")}, QStringLiteral("online")}};
        for (int i = 5; i <= 8; ++i)
            report.append({{QStringLiteral("kontrol"), QStringLiteral("role_%1").arg(i)}, false});
        run(backend.store->update(docstore::DocumentPath(QStringLiteral("cihazlar/") + salon), report));
        // As with a screen reader running before the window opens.
        ui::erisilebilirligiAc();
    }

    static Backend open(const QString &path)
    {
        BackendOptions options;
        options.dataDir = path;
        return openBackend(options);
    }

    docstore::Value stored(const QString &code, const QString &field)
    {
        return run(backend.store->get(docstore::DocumentPath(QStringLiteral("cihazlar/") + code))).get(field);
    }
};

// Tab to the named control; it shows the focus mark.
#define TAB_TO(app, name)                                                                                   \
    do {                                                                                                    \
        ASSERT_TRUE((app).tabTo(QStringLiteral(name))) << "Tab does not reach " name ", focus: "            \
                                                       << (app).focusedName().toStdString();                \
        EXPECT_TRUE((app).focusMarked()) << name " shows no focus mark";                                    \
    } while (0)

// Whether the whole of `item` lies inside the window.
bool inSight(const AppWindow &app, QQuickItem *item)
{
    if (!item)
        return false;
    const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return r.top() >= 0 && r.bottom() <= app.window()->height() && r.left() >= 0 && r.right() <= app.window()->width();
}

// Every control of what the window shows now has a name.
#define ALL_NAMED(app) EXPECT_EQ((app).namelessControls().join(QLatin1Char('\n')).toStdString(), std::string())

} // namespace

TEST(KlavyeYolculugu, SignInSwitchARelayAndLinkADevice)
{
    KlavyeFixture f;
    AppWindow app(f.backend.store.get(), f.backend.auth.get());
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("GirisEkrani")));
    ALL_NAMED(app);

    // Sign in: the address field has the keyboard; Tab to the password, Return signs in.
    EXPECT_EQ(app.focusedName(), QStringLiteral("emailAlan"));
    app.type(f.deniz.email);
    app.key(Qt::Key_Tab);
    EXPECT_EQ(app.focusedName(), QStringLiteral("sifreAlan"));
    app.type(kPassword);
    // The eye after the field shows the password and hides it again, by Return and Space.
    app.key(Qt::Key_Tab);
    EXPECT_EQ(app.focusedName(), QStringLiteral("sifreAlanGoz"));
    EXPECT_TRUE(app.focusMarked());
    QQuickItem *password = app.byName(QStringLiteral("sifreAlan"));
    ASSERT_TRUE(password);
    const int hidden = password->property("echoMode").toInt();
    app.key(Qt::Key_Return);
    EXPECT_NE(password->property("echoMode").toInt(), hidden) << "Return shows the password";
    app.key(Qt::Key_Space);
    EXPECT_EQ(password->property("echoMode").toInt(), hidden) << "Space hides it again";
    // Backwards into the field, Return there signs in.
    app.key(Qt::Key_Backtab);
    EXPECT_EQ(app.focusedName(), QStringLiteral("sifreAlan"));
    app.key(Qt::Key_Return);
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("AnaSayfa"), 15000));

    // The dashboard, top to bottom: the bell, the avatar, then the device row.
    ASSERT_TRUE(waitUntil([&] { return app.byName(QStringLiteral("cihazSatiri_ZUVEK-7001")); }));
    ALL_NAMED(app);
    TAB_TO(app, "BildirimIkonu");
    app.key(Qt::Key_Tab);
    EXPECT_EQ(app.focusedName(), QStringLiteral("avatar"));
    TAB_TO(app, "cihazSatiri_ZUVEK-7001");
    app.key(Qt::Key_Return);
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("CihazDetayEkrani")));
    QQuickItem *detail = app.byName(QStringLiteral("CihazDetayEkrani"));

    // The detail screen: its title bar first, then the relays; Space switches one,
    // Return another, and each switch shows what the device document says.
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *s = app.byName(detail, QStringLiteral("roleSwitch_role_1"));
        return s && s->isEnabled();
    }));
    ALL_NAMED(app);
    app.key(Qt::Key_Tab);
    EXPECT_EQ(app.focusedName(), QStringLiteral("geriButonu")) << "the title bar comes first";
    TAB_TO(app, "roleSwitch_role_1");
    app.key(Qt::Key_Space);
    EXPECT_TRUE(waitUntil([&] { return f.stored(QStringLiteral("ZUVEK-7001"), QStringLiteral("kontrol.role_1")) == docstore::Value(true); }));
    EXPECT_TRUE(waitUntil([&] { return app.byName(detail, QStringLiteral("roleSwitch_role_1"))->property("checked").toBool(); }));
    TAB_TO(app, "roleSwitch_role_2");
    app.key(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return f.stored(QStringLiteral("ZUVEK-7001"), QStringLiteral("kontrol.role_2")) == docstore::Value(true); }));
    EXPECT_EQ(f.stored(QStringLiteral("ZUVEK-7001"), QStringLiteral("kontrol.role_3")), docstore::Value(false));
    // Further down, below the window's edge at first: the copy button comes into sight as
    // Tab reaches it.
    QQuickItem *copy = app.byName(detail, QStringLiteral("kopyalaButonu"));
    ASSERT_TRUE(copy);
    EXPECT_FALSE(inSight(app, copy)) << "the screen fits the window: nothing to scroll";
    TAB_TO(app, "kopyalaButonu");
    EXPECT_TRUE(inSight(app, copy)) << "the focused button is out of sight";
    app.key(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return app.messages().contains(QStringLiteral("Kopyalandı!")); }));

    // Escape goes back.
    app.key(Qt::Key_Escape);
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("AnaSayfa")));

    // The add tab, the typed code, the lookup, the name and the link.
    TAB_TO(app, "sekme2");
    app.key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return app.byName(QStringLiteral("NepEkle")); }));
    ALL_NAMED(app);
    TAB_TO(app, "manuelIleEkle");
    app.key(Qt::Key_Space);
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("CihazEkleEkrani")));
    ALL_NAMED(app);
    EXPECT_EQ(app.focusedName(), QStringLiteral("kodAlan"));
    app.type(QStringLiteral("zuvek-7002"));
    TAB_TO(app, "araButonu");
    app.key(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return app.byText(app.byName(QStringLiteral("CihazEkleEkrani")), QStringLiteral("Cihaz Bulundu ✓")); }));
    ASSERT_TRUE(app.tabTo(QStringLiteral("isimAlan")));
    app.type(QStringLiteral("Mutfak"));
    TAB_TO(app, "baglaButonu");
    app.key(Qt::Key_Return);
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("AnaSayfa"), 15000));
    EXPECT_TRUE(app.messages().contains(QStringLiteral("Cihaz başarıyla eklendi! 🎉")));
    EXPECT_TRUE(run(f.backend.store->get(data::linkDoc(f.deniz.uid, QStringLiteral("ZUVEK-7002")))).exists);

    // A lookup started by mistake: Escape leaves the screen from its field too.
    TAB_TO(app, "sekme2");
    app.key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return app.byName(QStringLiteral("NepEkle")); }));
    TAB_TO(app, "manuelIleEkle");
    app.key(Qt::Key_Return);
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("CihazEkleEkrani")));
    app.type(QStringLiteral("ZUVEK-7003"));
    app.key(Qt::Key_Escape);
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("AnaSayfa")));
}

TEST(KlavyeYolculugu, AcceptAnInvitationAndChangeTheLanguage)
{
    KlavyeFixture f;
    const auth::User ayse = run(data::createLocalUser(*f.backend.store, *f.accounts, QStringLiteral("ayse@ornek.test"), kPassword,
                                                      QStringLiteral("Ayşe Demir"), false, true));
    const QString bahce = QStringLiteral("ZUVEK-7003");
    run(data::linkDevice(*f.backend.store, ayse, bahce, QStringLiteral("Bahçe"), run(data::lookupDevice(*f.backend.store, bahce)).device));
    run(f.accounts->signIn(f.deniz.email, kPassword));

    AppWindow app(f.backend.store.get(), f.backend.auth.get());
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("AnaSayfa")));
    ASSERT_TRUE(waitUntil([&] { return app.byName(QStringLiteral("BildirimIkonu")); }));

    // Ayşe invites from the data layer: the bell's badge says it in words as well.
    ASSERT_EQ(run(data::inviteUser(*f.backend.store, ayse, f.deniz.email, bahce, QStringLiteral("Bahçe"), QStringLiteral("normal"),
                                   QStringLiteral("Cihaz Daveti"))),
              data::InviteResult::Sent);
    QQuickItem *bell = app.byName(QStringLiteral("BildirimIkonu"));
    auto said = [&] { return QAccessible::queryAccessibleInterface(bell)->text(QAccessible::Description); };
    EXPECT_TRUE(waitUntil([&] { return said() == QStringLiteral("1 okunmamış bildirim"); })) << said().toStdString();
    TAB_TO(app, "BildirimIkonu");
    app.key(Qt::Key_Return);
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("BildirimlerEkrani")));
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *accept = app.byName(QStringLiteral("kabulButon"));
        return accept && accept->width() > 0;
    }));
    ALL_NAMED(app);
    // Reject comes first, then accept; Return accepts.
    TAB_TO(app, "reddetButon");
    app.key(Qt::Key_Tab);
    EXPECT_EQ(app.focusedName(), QStringLiteral("kabulButon"));
    EXPECT_TRUE(app.focusMarked());
    app.key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return app.messages().contains(QStringLiteral("Davet kabul edildi!")); }));
    EXPECT_TRUE(waitUntil([&] { return app.byText(app.byName(QStringLiteral("BildirimlerEkrani")), QStringLiteral("✓ Kabul edildi")); }));
    app.key(Qt::Key_Escape);
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("AnaSayfa")));
    EXPECT_TRUE(waitUntil([&] { return app.byName(QStringLiteral("cihazSatiri_ZUVEK-7003")); })) << "the shared device is listed";

    // The profile menu: Escape closes it and the keyboard is back on the avatar.
    TAB_TO(app, "avatar");
    app.key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return app.byName(QStringLiteral("ProfilMenusu")); }));
    ALL_NAMED(app);
    app.key(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !app.byName(QStringLiteral("ProfilMenusu")); })) << "Escape closes the menu";
    EXPECT_EQ(app.focusedName(), QStringLiteral("avatar"));

    // Again, into the program settings, and English by the keyboard.
    app.key(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return app.byName(QStringLiteral("ProfilMenusu")); }));
    TAB_TO(app, "programAyarlariGirisi");
    app.key(Qt::Key_Return);
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("ProgramAyarlariEkrani")));
    ALL_NAMED(app);
    TAB_TO(app, "dil_enSecim");
    app.key(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return app.ayarlar().dil() == QStringLiteral("en"); }));
    QQuickItem *settings = app.byName(QStringLiteral("ProgramAyarlariEkrani"));
    EXPECT_TRUE(app.byText(settings, QStringLiteral("App Settings")));
    // The names a screen reader reads follow the language too.
    QQuickItem *back = app.byName(settings, QStringLiteral("geriButonu"));
    ASSERT_TRUE(back);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(back)->text(QAccessible::Name).toStdString(), "Back");
    EXPECT_TRUE(app.focusMarked()) << "the keyboard stays on the language";
    ALL_NAMED(app);
    // Back to Turkish with Return on the other row, then home by Escape, in Turkish.
    app.key(Qt::Key_Backtab);
    EXPECT_EQ(app.focusedName(), QStringLiteral("dil_trSecim"));
    app.key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return app.ayarlar().dil() == QStringLiteral("tr"); }));
    app.key(Qt::Key_Escape);
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("AnaSayfa")));
    EXPECT_TRUE(app.byText(app.byName(QStringLiteral("sekme1")), QStringLiteral("NEP Cihazlarım")));

    // The account settings: an icon chosen among the tiles, then saved.
    TAB_TO(app, "avatar");
    app.key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return app.byName(QStringLiteral("hesapAyarlariGirisi")); }));
    TAB_TO(app, "hesapAyarlariGirisi");
    app.key(Qt::Key_Space);
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("HesapAyarlariEkrani")));
    ALL_NAMED(app);
    ASSERT_TRUE(app.tabTo(QStringLiteral("simge17"), 40));
    EXPECT_TRUE(app.focusMarked());
    app.key(Qt::Key_Space);
    EXPECT_TRUE(app.byText(app.byName(QStringLiteral("secilenSimge")), QStringLiteral("🦊")));
    TAB_TO(app, "kaydetButon");
    app.key(Qt::Key_Return);
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("AnaSayfa"), 15000));
    EXPECT_TRUE(app.messages().contains(QStringLiteral("Kaydedildi!")));
    EXPECT_EQ(f.accounts->currentUser()->photoUrl, QStringLiteral("emoji:🦊"));

    // A question by the keyboard: the device list's bin asks first; Escape keeps the device,
    // Tab walks the question's two buttons.
    TAB_TO(app, "sekme1");
    app.key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return app.byName(QStringLiteral("NepCihazlarim")) && app.byName(QStringLiteral("silDugmesi")); }));
    TAB_TO(app, "silDugmesi");
    app.key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return app.byName(QStringLiteral("aksiyonButonu")); }));
    ALL_NAMED(app);
    app.key(Qt::Key_Tab);
    EXPECT_EQ(app.focusedName(), QStringLiteral("iptalButonu"));
    EXPECT_TRUE(app.focusMarked());
    app.key(Qt::Key_Tab);
    EXPECT_EQ(app.focusedName(), QStringLiteral("aksiyonButonu"));
    app.key(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !app.byName(QStringLiteral("aksiyonButonu")); })) << "Escape closes the question";
    EXPECT_TRUE(run(f.backend.store->get(data::linkDoc(f.deniz.uid, QStringLiteral("ZUVEK-7001")))).exists) << "nothing removed";
}
