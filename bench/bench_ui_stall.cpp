// How long the event loop of a process using the embedded store stands still while other
// processes write: a listener on the devices collection, a 1 ms timer measuring the gaps
// between its ticks, and four writer processes each updating a device document 20 times a
// second for 10 seconds (as busy relay controllers do).
//
//   bench_ui_stall [SECONDS] [--own-writes MS]   (default 10 s; optionally this process writes
//                                                 a device document every MS ms as well)
//                  [--quiet | --loaded]          (default both, one after the other)
// Loaded: two more processes spin on the CPU meanwhile, competing with it for the machine's
// cores. For the longest gap it also prints how much CPU time the event loop's own thread
// used within it (CLOCK_THREAD_CPUTIME_ID): that part is this process's work, the rest of the
// gap is the scheduler giving the core to others.
// The program is also its own writer and busy process:
//   bench_ui_stall --writer DIR CODE PER_SECOND SECONDS
//   bench_ui_stall --spin SECONDS

#include "docstore/local/localstore.h"
#include "util/sync.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

using namespace zuvek::docstore;
using zuvek::Subscription;

namespace {

constexpr int kWriters = 4;
constexpr int kWritesPerSecond = 20;
constexpr int kBusyProcesses = 2;

int spinMain(int seconds)
{
    QElapsedTimer clock;
    clock.start();
    volatile quint64 n = 0;
    while (clock.elapsed() < qint64(seconds) * 1000)
        for (int i = 0; i < 100000; ++i)
            n = n + 1;
    return 0;
}

qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

int writerMain(const QStringList &args)
{
    auto store = LocalStore::open(args[0]);
    const DocumentPath path(QStringLiteral("cihazlar/") + args[1]);
    const int perSecond = args[2].toInt();
    const qint64 total = qint64(args[3].toInt()) * perSecond;
    QElapsedTimer clock;
    clock.start();
    for (qint64 i = 0; i < total; ++i) {
        const Map data{{"durum", "online"},
                       {"son_gorulme", Value::serverTimestamp()},
                       {"sayac", i},
                       {"kontrol", Map{{"role_1", i % 2 == 0}, {"role_2", i % 3 == 0}}}};
        zuvek::runSync(store->set(path, data));
        const qint64 next = (i + 1) * 1000 / perSecond;
        const qint64 wait = next - clock.elapsed();
        if (wait > 0)
            QThread::msleep(ulong(wait));
    }
    return 0;
}

QCoro::Task<> ownWrite(LocalStore &store, DocumentPath path, qint64 n, int &inFlight)
{
    ++inFlight;
    const Map data{{"durum", "online"}, {"sayac", n}};
    co_await store.set(path, data);
    --inFlight;
}

double percentile(std::vector<qint64> sorted, double q)
{
    if (sorted.empty())
        return 0;
    return double(sorted[std::min(sorted.size() - 1, size_t(q * double(sorted.size())))]) / 1e6;
}

} // namespace

static void runPhase(int seconds, int ownWritesMs, int busy)
{
    std::vector<std::unique_ptr<QProcess>> spinners;
    for (int b = 0; b < busy; ++b) {
        auto p = std::make_unique<QProcess>();
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--spin"), QString::number(seconds + 5)});
        spinners.push_back(std::move(p));
    }

    QTemporaryDir dir;
    auto store = LocalStore::open(dir.path());
    int snapshots = 0;
    Subscription sub = store->listen(Query(CollectionPath(QStringLiteral("cihazlar"))),
                                     [&](const QuerySnapshot &) { ++snapshots; });

    std::vector<std::unique_ptr<QProcess>> writers;
    for (int w = 0; w < kWriters; ++w) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--writer"), dir.path(), QStringLiteral("ZUVEK-%1").arg(1001 + w),
                  QString::number(kWritesPerSecond), QString::number(seconds)});
        writers.push_back(std::move(p));
    }

    // The gaps between ticks of a 1 ms timer while the writers run, and the longest one's
    // CPU time of this thread.
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 lastCpu = threadCpuNs();
    qint64 worstGap = 0, worstGapCpu = 0;
    std::vector<qint64> gaps;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        gaps.push_back(now - last);
        if (now - last > worstGap) {
            worstGap = now - last;
            worstGapCpu = cpu - lastCpu;
        }
        last = now;
        lastCpu = cpu;
    });
    ticker.start();

    QTimer own;
    qint64 ownCount = 0;
    int inFlight = 0;
    std::vector<QCoro::Task<>> ownTasks;
    if (ownWritesMs > 0) {
        QObject::connect(&own, &QTimer::timeout, [&] {
            ownTasks.push_back(ownWrite(*store, DocumentPath(QStringLiteral("cihazlar/ZUVEK-0001")), ownCount++, inFlight));
        });
        own.start(ownWritesMs);
    }

    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const bool running = std::any_of(writers.begin(), writers.end(),
                                         [](const auto &p) { return p->state() != QProcess::NotRunning; });
        if (!running)
            loop.quit();
    });
    poll.start(50);
    loop.exec();
    ticker.stop();
    own.stop();
    const double elapsed = double(clock.elapsed()) / 1000.0;
    while (inFlight > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);

    for (auto &p : spinners) {
        p->kill();
        p->waitForFinished();
    }

    std::sort(gaps.begin(), gaps.end());
    std::printf("%s: %d busy processes competing for the cores\n", busy ? "loaded" : "quiet", busy);
    std::printf("%d writer processes x %d writes/s for %.1f s, %d listener snapshots, %lld own writes\n", kWriters,
                kWritesPerSecond, elapsed, snapshots, qlonglong(ownCount));
    std::printf("event-loop gaps of a 1 ms timer: p50=%.2f ms p99=%.2f ms p99.9=%.2f ms (n=%zu)\n", percentile(gaps, 0.5),
                percentile(gaps, 0.99), percentile(gaps, 0.999), gaps.size());
    std::printf("max event-loop gap: %lld ms, of it the event loop's own CPU time: %.2f ms\n",
                qlonglong(gaps.empty() ? 0 : (gaps.back() + 500000) / 1000000), double(worstGapCpu) / 1e6);
    std::fflush(stdout);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() == 5 && args[0] == QLatin1String("--writer"))
        return writerMain(args.mid(1));
    if (args.size() == 2 && args[0] == QLatin1String("--spin"))
        return spinMain(args[1].toInt());
    int seconds = 10;
    int ownWritesMs = 0;
    bool quiet = true, loaded = true;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--own-writes") && i + 1 < args.size())
            ownWritesMs = args[++i].toInt();
        else if (args[i] == QLatin1String("--quiet"))
            loaded = false;
        else if (args[i] == QLatin1String("--loaded"))
            quiet = false;
        else
            seconds = args[i].toInt();
    }
    if (quiet)
        runPhase(seconds, ownWritesMs, 0);
    if (loaded)
        runPhase(seconds, ownWritesMs, kBusyProcesses);
    return 0;
}
