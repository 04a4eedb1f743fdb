// Write in client A -> snapshot in client B, on a Firestore emulator: each round A sets a
// counter in one document and the time until B's listener shows that value is taken.
// Run by bench/bench_cloud.sh next to the same measurement with the official JS SDK.
//
//   bench_cloud HOST:PORT [ROUNDS]     prints p50/p90/mean in milliseconds

#include "docstore/firestore/firestorestore.h"
#include "util/sync.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace zuvek::docstore;

static std::unique_ptr<FirestoreStore> client(const QString &host)
{
    FirestoreOptions o;
    o.projectId = QStringLiteral("demo-zuvek-bench");
    o.host = host;
    o.tls = false;
    return std::make_unique<FirestoreStore>(o);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_cloud HOST:PORT [ROUNDS]\n");
        return 2;
    }
    const QString host = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 200;
    const int warmup = 20;
    auto a = client(host), b = client(host);
    const DocumentPath path(QStringLiteral("bench/") + DocumentStore::generateId());
    zuvek::runSync(a->set(path, Map{{"n", 0}}));

    qint64 seen = -1;
    QEventLoop *waiting = nullptr;
    qint64 awaited = 0;
    zuvek::Subscription sub = b->listen(path, [&](const DocumentSnapshot &s) {
        seen = s.get(QStringLiteral("n")).toInteger(-1);
        if (waiting && seen == awaited)
            waiting->quit();
    });
    // Rounds start once B's listener has its first snapshot (the initial value).
    while (seen != 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::vector<double> ms, acks;
    for (int i = 1; i <= warmup + rounds; ++i) {
        QElapsedTimer t;
        t.start();
        awaited = i;
        bool acked = false;
        double ackMs = 0;
        auto write = [](FirestoreStore &s, DocumentPath p, int n, bool &done, double &at, QElapsedTimer &clock) -> QCoro::Task<> {
            const Map value{{"n", n}};
            co_await s.set(p, value);
            done = true;
            at = double(clock.nsecsElapsed()) / 1e6;
        }(*a, path, i, acked, ackMs, t);
        if (seen != i) {
            QEventLoop loop;
            waiting = &loop;
            // A snapshot that never comes is a fault in the client, not a slow round.
            QTimer::singleShot(10000, &loop, [&] {
                std::fprintf(stderr, "round %d: client B never showed the value (last seen %lld)\n", i, seen);
                std::exit(1);
            });
            loop.exec();
            waiting = nullptr;
        }
        const double elapsed = double(t.nsecsElapsed()) / 1e6;
        zuvek::runSync(std::move(write));
        if (i > warmup) {
            ms.push_back(elapsed);
            acks.push_back(ackMs);
        }
    }
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms)
        sum += v;
    std::sort(acks.begin(), acks.end());
    std::printf("zuvek (C++/gRPC): rounds %d  p50 %.2f ms  p90 %.2f ms  mean %.2f ms  (writer's commit confirmed: p50 %.2f ms)\n",
                rounds, ms[ms.size() / 2], ms[ms.size() * 9 / 10], sum / double(ms.size()), acks[acks.size() / 2]);
    return 0;
}
