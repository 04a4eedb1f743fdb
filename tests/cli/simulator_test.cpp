// The relay controller simulator in this process: a simulator destroyed while its online
// or offline write is still pending is left alone when that write completes.

#include "simulator.h"

#include "data/paths.h"
#include "data/sequences.h"
#include "docstore/local/localstore.h"
#include "support/testsupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zuvek::test {
namespace {

using namespace zuvek::docstore;

// Forwards to a real store, but every update waits until release(): a write still pending,
// as on the cloud database or behind another process's lock.
class HeldWrites : public DocumentStore {
public:
    explicit HeldWrites(DocumentStore &inner) : inner_(inner) {}

    int held = 0; // updates waiting now
    void release() { gate_.open(); }

    QCoro::Task<DocumentSnapshot> get(DocumentPath path) override { return inner_.get(path); }
    QCoro::Task<QuerySnapshot> query(Query q) override { return inner_.query(q); }
    QCoro::Task<> set(DocumentPath path, Map data) override { return inner_.set(path, data); }
    QCoro::Task<> setMerge(DocumentPath path, Map data) override { return inner_.setMerge(path, data); }
    QCoro::Task<DocumentPath> add(CollectionPath c, Map data) override { return inner_.add(c, data); }
    QCoro::Task<> remove(DocumentPath path) override { return inner_.remove(path); }
    Subscription listen(DocumentPath path, DocumentCallback cb, ErrorCallback err = {}) override
    {
        return inner_.listen(path, std::move(cb), std::move(err));
    }
    Subscription listen(Query q, QueryCallback cb, ErrorCallback err = {}) override
    {
        return inner_.listen(q, std::move(cb), std::move(err));
    }
    using DocumentStore::update;
    QCoro::Task<> update(DocumentPath path, FieldUpdates updates) override
    {
        ++held;
        co_await gate_.wait();
        --held;
        co_await inner_.update(path, updates);
    }

private:
    DocumentStore &inner_;
    Gate gate_;
};

class SimulatorLifetime : public ::testing::Test {
protected:
    void SetUp() override { run(data::registerDevice(*local, code, QStringLiteral("NEP-4R"), 2)); }

    QString state() { return run(local->get(data::deviceDoc(code))).get(data::f::durum).toString(); }
    bool heldWrite() { return waitUntil([&] { return store.held == 1; }); }

    QTemporaryDir dir;
    std::unique_ptr<LocalStore> local = LocalStore::open(dir.path());
    HeldWrites store{*local};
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
    store.release();
    ASSERT_TRUE(waitUntil([&] { return state() == QStringLiteral("online"); }));
    EXPECT_EQ(log.toStdString(), before.toStdString());
}

TEST_F(SimulatorLifetime, DestroyedWhileReportingOffline)
{
    auto sim = std::make_unique<cli::DeviceSimulator>(store, code, out);
    sim->start();
    ASSERT_TRUE(heldWrite());
    store.release();
    ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral(" online")); })) << log.toStdString();

    QCoro::Task<> stopping = sim->stop();
    ASSERT_TRUE(heldWrite());
    sim.reset();
    const QString before = log;
    store.release();
    ASSERT_TRUE(waitUntil([&] { return state() == QStringLiteral("offline"); }));
    EXPECT_EQ(log.toStdString(), before.toStdString());
}

} // namespace
} // namespace zuvek::test
