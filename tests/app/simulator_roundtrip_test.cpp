// The detail screen's controller against a real relay controller simulator process.

#include "devices/cihazdetaykontrol.h"

#include "data/paths.h"
#include "data/sequences.h"
#include "docstore/local/localstore.h"
#include "support/testsupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zuvek;
using zuvek::test::run;
using zuvek::test::waitUntil;

TEST(SimulatorRoundTrip, RelaysFlowBothWaysAndStoppingGoesOffline)
{
    // The temporary folder is the store that both this process and the simulator open through
    // --data-dir.
    QTemporaryDir dir;
    auto store = docstore::LocalStore::open(dir.path());
    run(data::registerDevice(*store, "ZUVEK-77", "NEP-4R", 4));

    ui::Services services(store.get(), nullptr);
    devices::CihazDetayKontrol screen;
    screen.setServisler(&services);
    screen.setKod("ZUVEK-77");
    ASSERT_TRUE(waitUntil([&] { return screen.cihaz()->yuklendi(); }));
    EXPECT_FALSE(screen.cihaz()->online());
    EXPECT_EQ(run(screen.roleDegistirAsync("role_1", true)), devices::CihazSonuc::Role::Cevrimdisi) << "nothing is written while offline";

    QProcess sim;
    // Runs the simulate command of the program at ZUVEKCTL_PATH on the same folder and device.
    sim.start(ZUVEKCTL_PATH, {"--data-dir", dir.path(), "device", "simulate", "ZUVEK-77"});
    QString log;
    // Output is added to log on each poll and kept, so text printed before a call is still found;
    // each wait allows 10 s.
    auto logHas = [&](const QString &text) {
        return waitUntil([&] { log += QString::fromUtf8(sim.readAllStandardOutput()); return log.contains(text); }, 10000);
    };
    ASSERT_TRUE(waitUntil([&] { return screen.cihaz()->online(); }, 10000)) << "the simulator reports online";

    // Switched on the screen: the simulator follows.
    EXPECT_EQ(run(screen.roleDegistirAsync("role_3", true)), devices::CihazSonuc::Role::Yazildi);
    EXPECT_TRUE(logHas("ZUVEK-77 role_3 on")) << log.toStdString();

    // Switched by the command line in another process: the screen shows it.
    QProcess::execute(ZUVEKCTL_PATH, {"--data-dir", dir.path(), "doc", "update", "cihazlar/ZUVEK-77", "kontrol.role_2=true"});
    EXPECT_TRUE(logHas("ZUVEK-77 role_2 on"));
    EXPECT_TRUE(waitUntil([&] { return screen.cihaz()->kontrol().value("role_2").toBool(); }));

    // Turning all relays off must reach the simulator, as the role_3 line shows.
    EXPECT_EQ(run(screen.tumunuDegistirAsync(false)), devices::CihazSonuc::Role::Yazildi);
    EXPECT_TRUE(logHas("ZUVEK-77 role_3 off"));

    // Stops the simulator and waits up to 10 s for it to exit; the screen must then see the device
    // offline.
    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(10000));
    EXPECT_TRUE(waitUntil([&] { return !screen.cihaz()->online(); })) << "stopping the simulator turns the screen offline";
}
