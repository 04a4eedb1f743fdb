// The app on the cloud backend with its local cache, in the real window: started while the
// database answers nothing (the emulator is frozen), it shows the last known state of the
// dashboard and the device at once; a relay switched then stays marked as on its way across
// a restart of the app and lands once the database answers again, where another client
// sees it.

#include "data/paths.h"
#include "platform/cloud/cloudtesting.h"
#include "support/windowdriver.h"

#include <QQuickItem>

using namespace zuvek;
using namespace zuvek::test;

namespace {

// Thaws the emulator whatever way the test leaves.
struct Thaw {
    ~Thaw() { FirestoreEmulator::instance().freeze(false); }
};

struct RelayScreen {
    AppWindow &app;
    QQuickItem *sw(const QString &key) const { return app.byName(QStringLiteral("roleSwitch_") + key); }
    bool marked(const QString &key) const
    {
        QQuickItem *mark = app.byName(QStringLiteral("roleBekliyor_") + key);
        return mark && mark->opacity() > 0;
    }
    bool ready(const QString &key) const { return sw(key) && sw(key)->isEnabled(); }
};

} // namespace

TEST(CloudOnbellek, StartedOfflineTheAppShowsTheLastStateAndKeepsASwitchAcrossARestart)
{
    auto admin = ownerStore();
    CloudClient ayse = namedAccount(QStringLiteral("cacheowner"), QStringLiteral("Ayşe Kaya"));
    const QString code = ownedDevice(*admin, ayse, QStringLiteral("ZUVEK-C"), QStringLiteral("Salon"));
    run(admin->update(data::deviceDoc(code), docstore::FieldUpdates{{{QStringLiteral("durum")}, QStringLiteral("online")}}));
    QTemporaryDir cacheDir;

    // A first run with the database answering fills the cache.
    {
        auto store = cachedStore(cacheDir.path(), ayse.uid, ayse.auth.get());
        AppWindow app(store.get(), ayse.auth.get());
        ASSERT_TRUE(app.waitForScreen(QStringLiteral("AnaSayfa"), 15000)) << app.topScreen().toStdString();
        ASSERT_TRUE(app.openDeviceFromDashboard(QStringLiteral("Salon")));
        RelayScreen screen{app};
        ASSERT_TRUE(waitUntil([&] { return screen.ready(QStringLiteral("role_1")); }, 15000));
        EXPECT_FALSE(screen.sw(QStringLiteral("role_1"))->property("checked").toBool());
    }

    Thaw thaw;
    FirestoreEmulator::instance().freeze(true);
    {
        // Started with the database silent: the dashboard's card and the device's screen
        // come from the cache (the device online, its switches usable), within the usual time.
        auto store = cachedStore(cacheDir.path(), ayse.uid, ayse.auth.get());
        AppWindow app(store.get(), ayse.auth.get());
        ASSERT_TRUE(app.waitForScreen(QStringLiteral("AnaSayfa"), 15000)) << app.topScreen().toStdString();
        ASSERT_TRUE(app.openDeviceFromDashboard(QStringLiteral("Salon"), 5000));
        RelayScreen screen{app};
        ASSERT_TRUE(waitUntil([&] { return screen.ready(QStringLiteral("role_1")); }, 5000));
        app.click(screen.sw(QStringLiteral("role_1")));
        EXPECT_TRUE(waitUntil([&] { return screen.sw(QStringLiteral("role_1"))->property("checked").toBool(); }));
        EXPECT_TRUE(waitUntil([&] { return screen.marked(QStringLiteral("role_1")); })) << "the switch is on its way";
    }
    {
        // Closed and opened again, still silent: the switch is still on its way.
        auto store = cachedStore(cacheDir.path(), ayse.uid, ayse.auth.get());
        AppWindow app(store.get(), ayse.auth.get());
        ASSERT_TRUE(app.waitForScreen(QStringLiteral("AnaSayfa"), 15000)) << app.topScreen().toStdString();
        ASSERT_TRUE(app.openDeviceFromDashboard(QStringLiteral("Salon"), 5000));
        RelayScreen screen{app};
        ASSERT_TRUE(waitUntil([&] { return screen.ready(QStringLiteral("role_1")); }, 5000));
        EXPECT_TRUE(screen.sw(QStringLiteral("role_1"))->property("checked").toBool());
        EXPECT_TRUE(waitUntil([&] { return screen.marked(QStringLiteral("role_1")); })) << "still on its way";

        // The database answers again: the write lands, the mark goes, another client sees it.
        FirestoreEmulator::instance().freeze(false);
        EXPECT_TRUE(waitUntil([&] { return !screen.marked(QStringLiteral("role_1")); }, 30000));
        EXPECT_TRUE(screen.sw(QStringLiteral("role_1"))->property("checked").toBool());
        EXPECT_EQ(run(admin->get(data::deviceDoc(code))).get(QStringLiteral("kontrol.role_1")), docstore::Value(true));
        EXPECT_TRUE(app.messages().isEmpty()) << app.messages().join('|').toStdString();
    }
}
