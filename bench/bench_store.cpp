// Figures of the embedded store: commit time, how long a write takes to reach a listener
// (same process and another process), and queries over 10,000 documents.
//
//   bench_store [writes]      (default 300)
// The program also acts as the writing processes of the cross-process figures:
//   bench_store --writer DIR DOCPATH COUNT INTERVAL_MS
//   bench_store --flood DIR PREFIX MS      writes back to back for MS ms, prints the count

#include "docstore/local/localstore.h"
#include "util/sync.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

using namespace zuvek::docstore;
using zuvek::Subscription;

namespace {

// CLOCK_MONOTONIC on Linux: comparable between processes of one machine.
qint64 nowNs()
{
    // Read in parent and child alike, so a time taken in one process can be subtracted from one
    // taken in the other.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void report(const char *name, std::vector<double> ms)
{
    if (ms.empty()) {
        std::printf("%s: no samples\n", name);
        return;
    }
    std::sort(ms.begin(), ms.end());
    // Nearest rank by floor(q·n): with 300 samples, p99 is index 297, p50 index 150.
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))]; };
    std::printf("%s: p50=%.3f ms p99=%.3f ms max=%.3f ms (n=%zu)\n", name, at(0.5), at(0.99), ms.back(), ms.size());
    std::fflush(stdout);
}

// Runs the event loop until `done` holds; false after `timeoutMs`.
bool spinUntil(const std::function<bool()> &done, int timeoutMs = 10000)
{
    // The single-shot timer makes sure an event arrives at the deadline, so processEvents with
    // WaitForMoreEvents cannot block past it; the result is done() checked one last time.
    bool expired = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] { expired = true; });
    guard.start(timeoutMs);
    while (!done() && !expired)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

// Arguments are DIR DOCPATH COUNT INTERVAL_MS; each document carries its index and the send time,
// and each printed "i ns" line gives the parent the time the commit returned.
int writerMain(const QStringList &args)
{
    auto store = LocalStore::open(args[0]);
    const DocumentPath path(args[1]);
    const int count = args[2].toInt();
    const int interval = args[3].toInt();
    for (int i = 0; i < count; ++i) {
        zuvek::runSync(store->set(path, {{"i", i}, {"sent_ns", nowNs()}}));
        std::printf("%d %lld\n", i, qlonglong(nowNs())); // when the commit was acknowledged
        QThread::msleep(interval);
    }
    return 0;
}

int floodMain(const QStringList &args)
{
    auto store = LocalStore::open(args[0]);
    const CollectionPath collection(QStringLiteral("flood"));
    QElapsedTimer t;
    t.start();
    int n = 0;
    while (t.elapsed() < args[2].toInt())
        zuvek::runSync(store->set(collection.document(args[1] + QString::number(n++)), {{"n", n}}));
    // The number of writes done within the time; the parent turns it into writes per second.
    std::printf("%d\n", n);
    return 0;
}

// Two processes writing back to back: both must get their turns.
void concurrentWriters(const QString &dir)
{
    LocalStore::open(dir);
    constexpr int kMs = 3000;
    QProcess a, b;
    // Both children start before either is awaited, so their write loops overlap; each gets its
    // own document prefix.
    for (auto [p, name] : {std::pair{&a, "a"}, std::pair{&b, "b"}})
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--flood"), dir, QLatin1String(name), QString::number(kMs)});
    a.waitForFinished(60000);
    b.waitForFinished(60000);
    // Count scaled to a second: 6000 writes in 3000 ms give 2000 writes/s.
    const double ra = a.readAllStandardOutput().trimmed().toDouble() * 1000.0 / kMs;
    const double rb = b.readAllStandardOutput().trimmed().toDouble() * 1000.0 / kMs;
    std::printf("two processes writing back to back: %.0f + %.0f writes/s\n", ra, rb);
}

void writeToListener(const QString &dir, int writes)
{
    auto store = LocalStore::open(dir);
    const DocumentPath path(QStringLiteral("bench/local"));
    qint64 latestSeen = -1;
    qint64 receivedNs = 0;
    Subscription sub = store->listen(path, [&](const DocumentSnapshot &s) {
        receivedNs = nowNs();
        latestSeen = s.get(QStringLiteral("i")).toInteger(-1);
    });
    // Waits out the listener's first snapshot so it is not mistaken for the first write's
    // delivery.
    spinUntil([&] { return receivedNs != 0; });
    std::vector<double> commit, delivery, notification;
    for (int i = 0; i < writes; ++i) {
        const qint64 start = nowNs();
        zuvek::runSync(store->set(path, {{"i", i}}));
        const qint64 acknowledged = nowNs();
        commit.push_back(double(acknowledged - start) / 1e6);
        // latestSeen == i tells this write's snapshot from earlier ones; on a 10 s timeout the
        // loop stops and only the finished rounds are reported.
        if (!spinUntil([&] { return latestSeen == i; }))
            break;
        // Delivery counts from before set(), notification from when set() returned; their
        // difference is the commit time.
        delivery.push_back(double(receivedNs - start) / 1e6);
        notification.push_back(double(receivedNs - acknowledged) / 1e6);
    }
    report("commit (set, synchronous=FULL)", commit);
    report("write -> listener, same process", delivery);
    report("  of which commit acknowledged -> listener", notification);
}

void writeToOtherProcess(const QString &dir, int writes)
{
    auto store = LocalStore::open(dir);
    const DocumentPath path(QStringLiteral("bench/remote"));
    std::vector<double> delivery;
    std::map<qint64, qint64> receivedAt;
    qint64 last = -1;
    Subscription sub = store->listen(path, [&](const DocumentSnapshot &s) {
        const qint64 received = nowNs();
        // Skips the snapshot of the document before the writer's first set.
        if (!s.exists)
            return;
        last = s.get(QStringLiteral("i")).toInteger(-1);
        receivedAt[last] = received;
        // sent_ns was taken by the writer before its commit, so this spans the whole cross-process
        // path.
        delivery.push_back(double(received - s.get(QStringLiteral("sent_ns")).toInteger()) / 1e6);
    });
    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--writer"), dir, path.toString(), QString::number(writes), QStringLiteral("5")});
    // Stops when the last index arrives or the writer has exited; the second wait gives stragglers
    // another second.
    spinUntil([&] { return last == writes - 1 || writer.state() == QProcess::NotRunning; }, 60000);
    spinUntil([&] { return last == writes - 1; }, 1000);
    writer.waitForFinished();
    std::vector<double> notification;
    // Pairs each "i ns" acknowledgement with the time this listener received index i; the empty
    // piece after the final newline fails the size check.
    for (const QByteArray &line : writer.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 2)
            continue;
        auto it = receivedAt.find(parts[0].toLongLong());
        if (it != receivedAt.end())
            notification.push_back(double(it->second - parts[1].toLongLong()) / 1e6);
    }
    report("write -> listener, other process", delivery);
    report("  of which commit acknowledged -> listener", notification);
}

void queries(const QString &dir)
{
    const CollectionPath logs(QStringLiteral("kayitlar"));
    constexpr int kDocuments = 10000;
    {
        auto store = LocalStore::open(dir);
        QElapsedTimer t;
        t.start();
        QList<Write> batch;
        for (int i = 0; i < kDocuments; ++i) {
            // Names k00000 to k09999; tip cycles t0..t9, so t3 matches 1000 documents, and cihaz
            // cycles c0..c49, so c7 matches 200 of which the limit keeps 20.
            batch.append(Write::set(logs.document(QStringLiteral("k%1").arg(i, 5, 10, QLatin1Char('0'))),
                                    {{"tip", QStringLiteral("t%1").arg(i % 10)}, {"n", i},
                                     {"cihaz", QStringLiteral("c%1").arg(i % 50)},
                                     {"olay", Map{{"ad", "durum"}, {"deger", i % 2 == 0}}},
                                     {"zaman", Value::serverTimestamp()}}));
            // Commits a full batch or the remainder after the last document; std::exchange hands
            // the batch over and leaves it empty.
            if (batch.size() == kMaxBatchWrites || i + 1 == kDocuments)
                zuvek::runSync(store->commit(std::exchange(batch, {})));
        }
        std::printf("filling %d documents in batches of %d: %.0f documents/s\n", kDocuments, kMaxBatchWrites,
                    kDocuments * 1000.0 / double(std::max<qint64>(1, t.elapsed())));
    }

    struct Case {
        const char *name;
        Query query;
        qsizetype expected;
    };
    const std::vector<Case> cases = {
        {"query 10k docs, equality (1000 results)", Query(logs).whereEquals("tip", "t3"), 1000},
        {"query 10k docs, order desc + limit 20", Query(logs).orderDescending("n").limitTo(20), 20},
        {"query 10k docs, equality + order desc + limit 20", Query(logs).whereEquals("cihaz", "c7").orderDescending("n").limitTo(20), 20},
    };
    for (const Case &c : cases) {
        auto store = LocalStore::open(dir); // cold: nothing parsed yet
        std::vector<double> cold, warm;
        QElapsedTimer t;
        t.start();
        const QuerySnapshot first = zuvek::runSync(store->query(c.query));
        cold.push_back(double(t.nsecsElapsed()) / 1e6);
        if (first.documents.size() != c.expected)
            std::printf("  unexpected result size %lld\n", qlonglong(first.documents.size()));
        for (int i = 0; i < 50; ++i) {
            t.restart();
            zuvek::runSync(store->query(c.query));
            warm.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        report((std::string(c.name) + ", first (parses every document)").c_str(), cold);
        report((std::string(c.name) + ", repeated").c_str(), warm);
    }

    // A listener on the big collection is re-evaluated on every write to it.
    auto store = LocalStore::open(dir);
    qint64 topN = -1, receivedNs = 0;
    Subscription sub = store->listen(Query(logs).orderDescending("n").limitTo(20), [&](const QuerySnapshot &s) {
        receivedNs = nowNs();
        topN = s.documents.isEmpty() ? -1 : s.documents.first().get(QStringLiteral("n")).toInteger();
    });
    spinUntil([&] { return topN >= 0; });
    std::vector<double> delivery;
    for (int i = 0; i < 100; ++i) {
        // n from 10000 up is above every filled n, so each new document becomes the first result
        // and the listener sees topN == n.
        const qint64 n = kDocuments + i;
        const qint64 start = nowNs();
        zuvek::runSync(store->set(logs.document(QStringLiteral("k%1").arg(n)), {{"tip", "t0"}, {"n", n}}));
        if (!spinUntil([&] { return topN == n; }))
            break;
        delivery.push_back(double(receivedNs - start) / 1e6);
    }
    report("write -> listener of order desc + limit 20 over 10k docs", delivery);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // Child modes are taken only with their exact argument count; anything else runs the
    // benchmarks.
    if (!args.isEmpty() && args[0] == QLatin1String("--writer") && args.size() == 5)
        return writerMain(args.mid(1));
    if (!args.isEmpty() && args[0] == QLatin1String("--flood") && args.size() == 4)
        return floodMain(args.mid(1));
    // A non-numeric argument gives 0 writes.
    const int writes = args.isEmpty() ? 300 : args[0].toInt();

    QTemporaryDir dir;
    // Each part gets its own subdirectory, so no part's documents or listeners touch another's.
    writeToListener(dir.path() + QStringLiteral("/local"), writes);
    writeToOtherProcess(dir.path() + QStringLiteral("/remote"), writes);
    concurrentWriters(dir.path() + QStringLiteral("/flood"));
    queries(dir.path() + QStringLiteral("/queries"));
    return 0;
}
