// The relay controller simulator in this process: a simulator destroyed while its online
// or offline write is still pending is left alone when that write completes.

#include "simulator.h"

#include "data/paths.h"
#include "data/sequences.h"
#include "docstore/local/localstore.h"
#include "support/gatedstore.h"
#include "support/testsupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zuvek::test {
namespace {

using namespace zuvek::docstore;

class SimulatorLifetime : public ::testing::Test {
protected:
    // Every update the simulator makes waits at the gate until the test lets it go on: a
    // write still pending, as on the cloud database or behind another process's lock.
    void SetUp() override
    {
        run(data::registerDevice(*local, code, QStringLiteral("NEP-4R"), 2));
        store.hold(GatedStore::Update);
    }

    QString state() { return run(local->get(data::deviceDoc(code))).get(data::f::durum).toString(); }
    bool heldWrite() { return store.waitForHeld(1); }

    QTemporaryDir dir;
    std::unique_ptr<LocalStore> local = LocalStore::open(dir.path());
    GatedStore store{*local};
    const QString code = QStringLiteral("ZUVEK-31");
    QString log;
    QTextStream out{&log};
};

TEST_F(SimulatorLifetime, DestroyedWhileReportingOnline)
{
    auto sim = std::make_unique<cli::DeviceSimulator>(store, code, out);
    sim->start();
    ASSERT_TRUE(heldWrite());

    sim.reset();
    const QString before = log;
    store.releaseOne();
    ASSERT_TRUE(waitUntil([&] { return state() == QStringLiteral("online"); }));
    EXPECT_EQ(log.toStdString(), before.toStdString());
}

TEST_F(SimulatorLifetime, DestroyedWhileReportingOffline)
{
    auto sim = std::make_unique<cli::DeviceSimulator>(store, code, out);
    sim->start();
    ASSERT_TRUE(heldWrite());
    store.releaseOne();
    ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral(" online")); })) << log.toStdString();

    QCoro::Task<> stopping = sim->stop();
    ASSERT_TRUE(heldWrite());
    sim.reset();
    const QString before = log;
    store.releaseOne();
    ASSERT_TRUE(waitUntil([&] { return state() == QStringLiteral("offline"); }));
    EXPECT_EQ(log.toStdString(), before.toStdString());
}

} // namespace
} // namespace zuvek::test
