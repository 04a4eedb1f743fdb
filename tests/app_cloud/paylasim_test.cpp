// Sharing on the emulators, in the real window: the owner invites from a client of her own,
// the invitee's window shows the bell and accepts, the owner's card sees the invitee come;
// then the window changes hands and the owner takes the invitee off the device. An
// invitation the rules no longer let anyone accept is dismissed from its card. The accounts
// are verified, as the deployment's rules ask.

#include "data/paths.h"
#include "data/sequences.h"
#include "platform/cloud/cloudtesting.h"
#include "sharing/kullanicieklekontrol.h"
#include "sharing/paylasilankullanicilar.h"
#include "support/windowdriver.h"

#include <QQuickItem>

using namespace zuvek;
using namespace zuvek::test;

namespace {

const QString kPassword = QStringLiteral("secret-123");


QString badge(const AppWindow &app)
{
    QQuickItem *text = app.byName(QStringLiteral("bildirimRozetMetni"));
    return text ? text->property("text").toString() : QString();
}

} // namespace

TEST(CloudPaylasim, InviteAcceptAndRemoveInTheWindow)
{
    auto admin = ownerStore();
    CloudClient ayse = namedAccount(QStringLiteral("owner"), QStringLiteral("Ayşe Kaya"));
    CloudClient bob = namedAccount(QStringLiteral("invitee"), QStringLiteral("Bob Demir"));
    const QString code = ownedDevice(*admin, ayse, QStringLiteral("ZUVEK-S"), QStringLiteral("Salon"));

    // The invitee's window.
    AppWindow app(bob.store.get(), bob.auth.get());
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("AnaSayfa"), 15000)) << app.topScreen().toStdString();
    ASSERT_TRUE(waitUntil([&] { return app.byName(QStringLiteral("BildirimIkonu")); }));
    EXPECT_FALSE(app.byName(QStringLiteral("bildirimRozeti")));

    // The owner's card, live on her own client, and her invitation.
    ui::AppAyarlari ayarlar(nullptr);
    ui::Services ayseServices(ayse.store.get(), ayse.auth.get(), &ayarlar);
    sharing::PaylasilanKullanicilarKontrol ownerCard;
    ownerCard.setServisler(&ayseServices);
    ownerCard.setKod(code);
    ASSERT_TRUE(waitUntil([&] { return ownerCard.liste()->yuklendi(); }, 15000));
    EXPECT_EQ(ownerCard.liste()->count(), 0);
    sharing::KullaniciEkleKontrol invite;
    invite.setServisler(&ayseServices);
    invite.setProperty("kod", code);
    invite.setProperty("isim", QStringLiteral("Salon"));
    invite.setTamSecili(true);
    invite.setEmail(bob.email.toUpper());
    ASSERT_EQ(run(invite.davetGonderAsync()), sharing::PaylasimSonuc::Davet::Gonderildi);
    ASSERT_TRUE(waitUntil([&] { return badge(app) == QStringLiteral("1"); }, 15000)) << badge(app).toStdString();

    // The invitee accepts in the notifications.
    app.click(app.byName(QStringLiteral("BildirimIkonu")));
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("BildirimlerEkrani")));
    QQuickItem *accept = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        accept = app.byName(QStringLiteral("kabulButon"));
        return accept && accept->width() > 0;
    }, 15000));
    app.click(accept);
    ASSERT_TRUE(waitUntil([&] { return app.messages().contains(QStringLiteral("Davet kabul edildi!")); }, 15000));
    EXPECT_TRUE(waitUntil([&] { return app.byText(app.byName(QStringLiteral("BildirimlerEkrani")), QStringLiteral("✓ Kabul edildi")); }, 15000));
    ASSERT_TRUE(waitUntil([&] { return ownerCard.liste()->count() == 1; }, 15000)) << "the owner's card lists the invitee";
    EXPECT_EQ(ownerCard.liste()->data(ownerCard.liste()->index(0), sharing::PaylasilanKullaniciListesi::UidRole).toString(), bob.uid);
    app.key(Qt::Key_Escape);
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("AnaSayfa")));
    EXPECT_TRUE(waitUntil([&] { return !app.byName(QStringLiteral("bildirimRozeti")); }, 15000));
    EXPECT_TRUE(waitUntil([&] { return app.byText(app.byName(QStringLiteral("AnaDashboard")), QStringLiteral("Salon")); }, 15000))
        << "the device is in the invitee's list";

    // The window changes hands: the owner removes the invitee from the detail screen's card.
    run(bob.auth->signOut());
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("GirisEkrani")));
    run(bob.auth->signIn(ayse.email, kPassword));
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("AnaSayfa"), 15000));
    ASSERT_TRUE(app.openDeviceFromDashboard(QStringLiteral("Salon")));
    QQuickItem *detail = app.byName(QStringLiteral("CihazDetayEkrani"));
    const QString row = QStringLiteral("paylasilanKullanici_") + bob.uid;
    ASSERT_TRUE(waitUntil([&] { return app.byName(detail, row); }, 15000));
    EXPECT_TRUE(app.byText(app.byName(detail, row), QStringLiteral("Bob Demir")));
    ASSERT_TRUE(app.scrollToEnd(detail));
    app.click(app.byName(detail, QStringLiteral("cikarButon_") + bob.uid));
    QQuickItem *confirm = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (confirm = app.byText(app.window()->contentItem(), QStringLiteral("Çıkar"))); }));
    app.click(confirm);
    EXPECT_TRUE(waitUntil([&] { return !app.byName(detail, row); }, 15000)) << "the row leaves the card";
    EXPECT_TRUE(waitUntil([&] { return ownerCard.liste()->count() == 0; }, 15000));
    EXPECT_TRUE(waitUntil([&] {
        return !run(admin->get(data::linkDoc(bob.uid, code))).exists && !run(admin->get(data::shareDoc(code, bob.uid))).exists;
    }, 15000)) << "both entries are gone";
    EXPECT_TRUE(run(admin->get(data::linkDoc(ayse.uid, code))).exists) << "the owner's link stays";
}

// An invitation whose sender lost full access before it was answered: the invitee cannot
// read the sender's entry, so the database's rules refuse the acceptance; the card then says
// the invitation is no longer valid and keeps only a dismiss button, which declines it.
TEST(CloudPaylasim, AnInvitationTheRulesRefuseIsDismissedFromItsCard)
{
    auto admin = ownerStore();
    CloudClient ayse = namedAccount(QStringLiteral("owner"), QStringLiteral("Ayşe Kaya"));
    CloudClient carol = namedAccount(QStringLiteral("manager"), QStringLiteral("Carol Tam"));
    CloudClient bob = namedAccount(QStringLiteral("invitee"), QStringLiteral("Bob Demir"));
    const QString code = ownedDevice(*admin, ayse, QStringLiteral("ZUVEK-V"), QStringLiteral("Salon"));
    const auto inviteAndFind = [&](CloudClient &from, CloudClient &to, const QString &access) {
        const data::InviteResult sent = run(data::inviteUser(*from.store, *from.auth->currentUser(), to.email, code,
                                                             QStringLiteral("Salon"), access, QStringLiteral("Cihaz Daveti")));
        EXPECT_EQ(sent, data::InviteResult::Sent);
        docstore::Query waiting(data::notificationsCol(to.uid));
        waiting.whereEquals(data::f::okundu, false);
        return run(to.store->query(waiting)).documents.value(0);
    };
    // Carol is given full access and invites Bob; then Ayşe takes Carol off the device.
    ASSERT_EQ(run(data::acceptInvitation(*carol.store, *carol.auth->currentUser(), inviteAndFind(ayse, carol, QStringLiteral("tam")))),
              data::AcceptResult::Accepted);
    const docstore::DocumentSnapshot invitation = inviteAndFind(carol, bob, QStringLiteral("normal"));
    ASSERT_TRUE(invitation.exists);
    run(data::removeSharedUser(*ayse.store, code, carol.uid));

    AppWindow app(bob.store.get(), bob.auth.get());
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("AnaSayfa"), 15000)) << app.topScreen().toStdString();
    ASSERT_TRUE(waitUntil([&] { return badge(app) == QStringLiteral("1"); }, 15000)) << badge(app).toStdString();
    app.click(app.byName(QStringLiteral("BildirimIkonu")));
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("BildirimlerEkrani")));
    QQuickItem *screen = app.byName(QStringLiteral("BildirimlerEkrani"));
    QQuickItem *accept = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        accept = app.byName(QStringLiteral("kabulButon"));
        return accept && accept->width() > 0;
    }, 15000));
    app.click(accept);
    ASSERT_TRUE(waitUntil([&] { return app.byText(screen, QStringLiteral("Bu davet artık geçerli değil")); }, 15000));
    EXPECT_FALSE(app.byName(QStringLiteral("kabulButon")));
    EXPECT_FALSE(app.byName(QStringLiteral("reddetButon")));
    EXPECT_TRUE(app.messages().isEmpty()) << app.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(run(admin->get(data::shareDoc(code, bob.uid))).exists);
    EXPECT_FALSE(run(admin->get(data::linkDoc(bob.uid, code))).exists);

    QQuickItem *dismiss = app.byName(QStringLiteral("kapatButon"));
    ASSERT_TRUE(dismiss);
    app.click(dismiss);
    EXPECT_TRUE(waitUntil([&] { return app.byText(screen, QStringLiteral("✗ Reddedildi")); }, 15000));
    EXPECT_TRUE(waitUntil([&] { return app.messages().contains(QStringLiteral("Davet reddedildi")); }, 15000));
    EXPECT_EQ(run(admin->get(invitation.path)).data.value(data::f::durum), docstore::Value("reddedildi"));
}
