// Relay writes on the emulators, in the real window: while the database has not confirmed a
// write (the emulator is frozen, so no answer comes), the switch already shows the wished
// state and its tile carries the on-its-way mark; once confirmed the mark goes. A write the
// access rules refuse (the user was taken off the device meanwhile) flips the switch back
// and says why.

#include "data/paths.h"
#include "data/sequences.h"
#include "platform/cloud/cloudtesting.h"
#include "support/windowdriver.h"

#include <QQuickItem>
#include <QTest>

using namespace zuvek;
using namespace zuvek::test;

namespace {

docstore::Value relay(docstore::DocumentStore &store, const QString &code, const QString &key)
{
    return run(store.get(data::deviceDoc(code))).get(QStringLiteral("kontrol")).toMap().value(key);
}

// Thaws the emulator whatever way the test leaves.
struct Thaw {
    ~Thaw() { FirestoreEmulator::instance().freeze(false); }
};

} // namespace

TEST(CloudRoleDurumu, AnUnconfirmedWriteIsMarkedAndARefusedOneFlipsBack)
{
    auto admin = ownerStore();
    CloudClient ayse = namedAccount(QStringLiteral("relayowner"), QStringLiteral("Ayşe Kaya"));
    CloudClient bob = namedAccount(QStringLiteral("relayuser"), QStringLiteral("Bob Demir"));
    const QString code = ownedDevice(*admin, ayse, QStringLiteral("ZUVEK-R"), QStringLiteral("Salon"));
    run(admin->update(data::deviceDoc(code), docstore::FieldUpdates{{{QStringLiteral("durum")}, QStringLiteral("online")}}));
    // The owner shares the device with Bob, who accepts.
    ASSERT_EQ(run(data::inviteUser(*ayse.store, *ayse.auth->currentUser(), bob.email, code, QStringLiteral("Salon"),
                                   QStringLiteral("normal"), QStringLiteral("Davet"))),
              data::InviteResult::Sent);
    const docstore::QuerySnapshot invitations = run(bob.store->query(docstore::Query(data::notificationsCol(bob.uid))));
    ASSERT_EQ(invitations.documents.size(), 1);
    ASSERT_EQ(run(data::acceptInvitation(*bob.store, *bob.auth->currentUser(), invitations.documents.first())),
              data::AcceptResult::Accepted);

    // Bob's window, on the device's detail screen.
    AppWindow app(bob.store.get(), bob.auth.get());
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("AnaSayfa"), 15000)) << app.topScreen().toStdString();
    ASSERT_TRUE(app.openDeviceFromDashboard(QStringLiteral("Salon")));
    auto sw = [&](const QString &key) { return app.byName(QStringLiteral("roleSwitch_") + key); };
    auto marked = [&](const QString &key) {
        QQuickItem *mark = app.byName(QStringLiteral("roleBekliyor_") + key);
        return mark && mark->opacity() > 0;
    };
    ASSERT_TRUE(waitUntil([&] { return sw("role_1") && sw("role_1")->isEnabled(); }, 15000));
    EXPECT_FALSE(marked("role_1"));

    // The database answers nothing for a while: the switch shows the wish, marked as on its way.
    {
        Thaw thaw;
        FirestoreEmulator::instance().freeze(true);
        app.click(sw("role_1"));
        EXPECT_TRUE(waitUntil([&] { return sw("role_1")->property("checked").toBool(); }, 5000));
        EXPECT_TRUE(waitUntil([&] { return marked("role_1"); }, 5000)) << "the tile shows the write is on its way";
        EXPECT_FALSE(marked("role_2"));
        QTest::qWait(500);
        EXPECT_TRUE(marked("role_1")) << "still unconfirmed while the database is frozen";
    }
    EXPECT_TRUE(waitUntil([&] { return !marked("role_1"); }, 20000)) << "the mark goes once the write is confirmed";
    EXPECT_TRUE(sw("role_1")->property("checked").toBool());
    EXPECT_EQ(relay(*admin, code, QStringLiteral("role_1")), docstore::Value(true));
    EXPECT_TRUE(app.messages().isEmpty()) << app.messages().join('|').toStdString();

    // Bob's entry on the device goes while his screen is open (the first step of the owner's
    // removal): the rules refuse his next write, the switch goes back and he is told.
    run(ayse.store->remove(data::shareDoc(code, bob.uid)));
    ASSERT_TRUE(waitUntil([&] { return !run(admin->get(data::shareDoc(code, bob.uid))).exists; }, 15000));
    app.click(sw("role_2"));
    ASSERT_TRUE(waitUntil([&] { return !app.messages().isEmpty(); }, 15000));
    EXPECT_TRUE(app.messages().first().startsWith(QStringLiteral("Hata oluştu: "))) << app.messages().first().toStdString();
    EXPECT_TRUE(waitUntil([&] { return !sw("role_2")->property("checked").toBool() && !marked("role_2"); }, 10000))
        << "the switch is back off and unmarked";
    EXPECT_EQ(relay(*admin, code, QStringLiteral("role_2")), docstore::Value(false));

    // Then his link goes too (the removal's second step): the screen says so and closes.
    run(ayse.store->remove(data::linkDoc(bob.uid, code)));
    EXPECT_TRUE(waitUntil([&] { return app.messages().contains(QStringLiteral("Bu cihaz artık listenizde değil")); }, 15000))
        << app.messages().join('|').toStdString();
    EXPECT_TRUE(waitUntil([&] { return app.topScreen() != QStringLiteral("CihazDetayEkrani"); }, 10000));
}
