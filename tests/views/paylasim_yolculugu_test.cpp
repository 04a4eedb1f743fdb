// Sharing between two people on one machine, in the real window: the owner works from
// zuvekctl in another process, the invitee in this process's window; then the window
// changes hands and the owner takes the invitee off the device again. An invitation that can
// no longer be accepted is dismissed from its card.

#include "auth/local/localauth.h"
#include "backend.h"
#include "data/demo.h"
#include "data/paths.h"
#include "data/sequences.h"
#include "support/testsupport.h"
#include "support/windowdriver.h"

#include <QFile>
#include <QProcess>
#include <QQuickItem>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zuvek;
using namespace zuvek::test;

namespace {

// The result of one zuvekctl run: its exit status and all it wrote to standard output and standard
// error, decoded as UTF-8.
struct Ctl {
    int code = -1;
    QString out, err;
};

// Runs the binary whose path is built in as ZUVEKCTL_PATH against the same data directory as the
// window, so both processes share one store; it returns once the child has stopped or the
// 60-second wait runs out.
Ctl zuvekctl(const QString &dataDir, const QStringList &args)
{
    QProcess p;
    p.setProgram(QStringLiteral(ZUVEKCTL_PATH));
    p.setArguments(QStringList{QStringLiteral("--data-dir"), dataDir} + args);
    p.start();
    // Standard input is closed at once, so a command that reads it meets end of input instead of
    // waiting; the password reaches it through --password-file below.
    p.closeWriteChannel();
    // The window keeps running meanwhile: its listeners see the other process's writes.
    waitUntil([&] { return p.state() == QProcess::NotRunning; }, 60000);
    // Both streams are read only after the child has stopped; QProcess holds them buffered until
    // then.
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// The badge's text, or an empty string while no badge text item exists, so callers can compare it
// with "1" whether or not the badge is shown.
QString badge(const AppWindow &app)
{
    QQuickItem *text = app.byName(QStringLiteral("bildirimRozetMetni"));
    return text ? text->property("text").toString() : QString();
}

} // namespace

TEST(PaylasimYolculugu, InviteAcceptAndRemoveAcrossTwoProcesses)
{
    QTemporaryDir dir;
    BackendOptions options;
    options.dataDir = dir.path();
    // The window and every zuvekctl call below use this same temporary directory.
    Backend backend = openBackend(options);
    // The cast must succeed because createLocalUser and signIn below need the local kind of auth.
    auto *accounts = qobject_cast<auth::LocalAuth *>(backend.auth.get());
    ASSERT_TRUE(accounts);
    const QString password = QStringLiteral("secret-123");
    const auth::User ayse = run(data::createLocalUser(*backend.store, *accounts, QStringLiteral("ayse@ornek.test"), password,
                                                      QStringLiteral("Ayşe Kaya"), false, true));
    const auth::User bob = run(data::createLocalUser(*backend.store, *accounts, QStringLiteral("bob@ornek.test"), password,
                                                     QStringLiteral("Bob Demir"), false, true));
    const QString code = QStringLiteral("ZUVEK-7001");
    ASSERT_EQ(run(data::registerDevice(*backend.store, code, QStringLiteral("NEP-4R"), 4)), data::RegisterResult::Created);
    // linkDevice takes the device record, so lookupDevice reads it back first; registerDevice must
    // already have returned Created for this code.
    run(data::linkDevice(*backend.store, ayse, code, QStringLiteral("Salon"), run(data::lookupDevice(*backend.store, code)).device));
    QFile pw(dir.filePath(QStringLiteral("pw.txt")));
    ASSERT_TRUE(pw.open(QIODevice::WriteOnly));
    // The password file sits in the temporary directory and is removed with it.
    pw.write(password.toUtf8() + "\n");
    pw.close();
    // invite and shares below name no account, so they act as the user logged in here, the owner.
    ASSERT_EQ(zuvekctl(dir.path(), {"login", "ayse@ornek.test", "--password-file", pw.fileName()}).code, 0);

    // The invitee's window: no device, no badge.
    run(accounts->signIn(bob.email, password));
    AppWindow app(backend.store.get(), backend.auth.get());
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("AnaSayfa")));
    ASSERT_TRUE(waitUntil([&] { return app.byName(QStringLiteral("BildirimIkonu")); }));
    EXPECT_FALSE(app.byName(QStringLiteral("bildirimRozeti")));

    // The owner invites from the other process: the bell shows it.
    const Ctl invited = zuvekctl(dir.path(), {"invite", code, "Bob@Ornek.test", "--access", "tam"});
    ASSERT_EQ(invited.code, 0) << invited.err.toStdString();
    // The badge reaches "1" only once the window's listeners have seen the write made by the other
    // process.
    ASSERT_TRUE(waitUntil([&] { return badge(app) == QStringLiteral("1"); })) << badge(app).toStdString();

    // The invitee accepts in the notifications.
    app.click(app.byName(QStringLiteral("BildirimIkonu")));
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("BildirimlerEkrani")));
    QQuickItem *accept = nullptr;
    // The lambda keeps the found button in accept for the click; width above zero waits until the
    // card has been laid out.
    ASSERT_TRUE(waitUntil([&] {
        accept = app.byName(QStringLiteral("kabulButon"));
        return accept && accept->width() > 0;
    }));
    app.click(accept);
    ASSERT_TRUE(waitUntil([&] { return app.messages().contains(QStringLiteral("Davet kabul edildi!")); }));
    QQuickItem *screen = app.byName(QStringLiteral("BildirimlerEkrani"));
    EXPECT_TRUE(waitUntil([&] { return app.byText(screen, QStringLiteral("✓ Kabul edildi")); }));
    EXPECT_FALSE(app.byName(QStringLiteral("kabulButon")));
    app.key(Qt::Key_Escape);
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("AnaSayfa")));
    // The only invitation is answered, so nothing is left to count on the badge.
    EXPECT_TRUE(waitUntil([&] { return !app.byName(QStringLiteral("bildirimRozeti")); })) << "the badge is gone";
    EXPECT_TRUE(waitUntil([&] { return app.byText(app.byName(QStringLiteral("AnaDashboard")), QStringLiteral("Salon")); }))
        << "the device is in the invitee's list";

    // The owner's process sees the invitee among the device's shared users.
    const Ctl shares = zuvekctl(dir.path(), {"shares", code});
    ASSERT_EQ(shares.code, 0) << shares.err.toStdString();
    // Plain substring checks on the JSON-like output: the invitee's lower-case address and the
    // "tam" access passed to invite.
    EXPECT_TRUE(shares.out.contains(QStringLiteral("\"email\":\"bob@ornek.test\""))) << shares.out.toStdString();
    EXPECT_TRUE(shares.out.contains(QStringLiteral("\"erisim\":\"tam\""))) << shares.out.toStdString();

    // The window changes hands: the owner's detail screen lists the invitee in its card.
    run(accounts->signOut());
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("GirisEkrani")));
    run(accounts->signIn(ayse.email, password));
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("AnaSayfa"), 15000));
    ASSERT_TRUE(app.openDeviceFromDashboard(QStringLiteral("Salon")));
    QQuickItem *detail = app.byName(QStringLiteral("CihazDetayEkrani"));
    // Row and button object names end in the user's uid, so each shared user has a row and a
    // remove button of its own.
    const QString row = QStringLiteral("paylasilanKullanici_") + bob.uid;
    ASSERT_TRUE(waitUntil([&] { return app.byName(detail, row); }));
    EXPECT_TRUE(app.byText(app.byName(detail, row), QStringLiteral("Bob Demir")));
    EXPECT_TRUE(app.byText(app.byName(detail, row), QStringLiteral("Tam Erişim")));

    // Removing: the question, then both entries go.
    ASSERT_TRUE(app.scrollToEnd(detail));
    app.click(app.byName(detail, QStringLiteral("cikarButon_") + bob.uid));
    QQuickItem *confirm = nullptr;
    // The question is searched for in the whole window by its button text, as it is not inside the
    // detail screen; the assignment keeps the button for the click.
    ASSERT_TRUE(waitUntil([&] { return (confirm = app.byText(app.window()->contentItem(), QStringLiteral("Çıkar"))); }));
    EXPECT_TRUE(app.byText(app.window()->contentItem(), QStringLiteral("bob@ornek.test kullanıcısını bu cihazdan çıkarmak istiyor musunuz?")));
    app.click(confirm);
    EXPECT_TRUE(waitUntil([&] { return !app.byName(detail, row); })) << "the row leaves the card";
    EXPECT_TRUE(app.byText(detail, QStringLiteral("Henüz paylaşılan kullanıcı yok")));

    // The invitee's side, seen from the other process: the device left their list, the
    // invitation keeps its answer.
    ASSERT_EQ(zuvekctl(dir.path(), {"login", "bob@ornek.test", "--password-file", pw.fileName()}).code, 0);
    const Ctl devices = zuvekctl(dir.path(), {"devices"});
    EXPECT_EQ(devices.code, 0);
    // Empty output: no device is listed for the invitee any more.
    EXPECT_EQ(devices.out, QString()) << devices.out.toStdString();
    const Ctl notifications = zuvekctl(dir.path(), {"notifications"});
    // The notification line still carries kabul_edildi after removal: taking the invitee off does
    // not change the invitation's answer.
    EXPECT_TRUE(notifications.out.contains(QStringLiteral(" kabul_edildi Ayşe Kaya sizi \"Salon\" cihazına davet etti."))) << notifications.out.toStdString();
}

// An invitation whose device its sender released before it was answered: "Kabul Et" finds it
// no longer valid, the card says so and keeps only a dismiss button, which declines it.
TEST(PaylasimYolculugu, AnInvitationNoLongerValidIsDismissedFromItsCard)
{
    QTemporaryDir dir;
    BackendOptions options;
    options.dataDir = dir.path();
    Backend backend = openBackend(options);
    auto *accounts = qobject_cast<auth::LocalAuth *>(backend.auth.get());
    ASSERT_TRUE(accounts);
    const QString password = QStringLiteral("secret-123");
    const auth::User ayse = run(data::createLocalUser(*backend.store, *accounts, QStringLiteral("ayse@ornek.test"), password,
                                                      QStringLiteral("Ayşe Kaya"), false, true));
    const auth::User bob = run(data::createLocalUser(*backend.store, *accounts, QStringLiteral("bob@ornek.test"), password,
                                                     QStringLiteral("Bob Demir"), false, true));
    const QString code = QStringLiteral("ZUVEK-7002");
    ASSERT_EQ(run(data::registerDevice(*backend.store, code, QStringLiteral("NEP-4R"), 4)), data::RegisterResult::Created);
    run(data::linkDevice(*backend.store, ayse, code, QStringLiteral("Salon"), run(data::lookupDevice(*backend.store, code)).device));
    // The invitation is sent straight through the data layer, with no second process.
    ASSERT_EQ(run(data::inviteUser(*backend.store, ayse, bob.email, code, QStringLiteral("Salon"), QStringLiteral("tam"),
                                   QStringLiteral("Cihaz Daveti"))),
              data::InviteResult::Sent);
    // removeDevice takes the link's stored data, so the owner's link document is read first; the
    // device is released before the invitee answers.
    const docstore::DocumentSnapshot ownLink = run(backend.store->get(data::linkDoc(ayse.uid, code)));
    run(data::removeDevice(*backend.store, ayse.uid, code, ownLink.data));

    run(accounts->signIn(bob.email, password));
    AppWindow app(backend.store.get(), backend.auth.get());
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("AnaSayfa")));
    // The invitation is still counted on the badge though its device was released.
    ASSERT_TRUE(waitUntil([&] { return badge(app) == QStringLiteral("1"); })) << badge(app).toStdString();
    app.click(app.byName(QStringLiteral("BildirimIkonu")));
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("BildirimlerEkrani")));
    QQuickItem *screen = app.byName(QStringLiteral("BildirimlerEkrani"));
    QQuickItem *accept = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        accept = app.byName(QStringLiteral("kabulButon"));
        return accept && accept->width() > 0;
    }));
    app.click(accept);
    ASSERT_TRUE(waitUntil([&] { return app.byText(screen, QStringLiteral("Bu davet artık geçerli değil")); }));
    EXPECT_FALSE(app.byName(QStringLiteral("kabulButon")));
    EXPECT_FALSE(app.byName(QStringLiteral("reddetButon")));
    // The invalid invitation is reported on its card only, with no message in the window's message
    // list.
    EXPECT_TRUE(app.messages().isEmpty()) << app.messages().join(QLatin1Char('|')).toStdString();
    // Accepting created no share document for the invitee.
    EXPECT_FALSE(run(backend.store->get(data::shareDoc(code, bob.uid))).exists);

    // The language follows at once; dismissing declines the invitation.
    app.ayarlar().dilDegistir(QStringLiteral("en"));
    ASSERT_TRUE(waitUntil([&] { return app.byText(screen, QStringLiteral("This invitation is no longer valid")); }));
    QQuickItem *dismiss = app.byName(QStringLiteral("kapatButon"));
    ASSERT_TRUE(dismiss);
    EXPECT_EQ(dismiss->property("text").toString(), QStringLiteral("Dismiss"));
    app.ayarlar().dilDegistir(QStringLiteral("tr"));
    ASSERT_TRUE(waitUntil([&] { return dismiss->property("text").toString() == QStringLiteral("Kapat"); }));
    // Dismissing declines: the card shows the refusal, a message follows and the notice and button
    // leave.
    app.click(dismiss);
    EXPECT_TRUE(waitUntil([&] { return app.byText(screen, QStringLiteral("✗ Reddedildi")); }));
    EXPECT_TRUE(waitUntil([&] { return app.messages().contains(QStringLiteral("Davet reddedildi")); }));
    EXPECT_FALSE(app.byName(QStringLiteral("kapatButon")));
    EXPECT_FALSE(app.byText(screen, QStringLiteral("Bu davet artık geçerli değil")));
    // No device link was ever made for the invitee.
    EXPECT_FALSE(run(backend.store->get(data::linkDoc(bob.uid, code))).exists);
}
