// Relay switching on the embedded backend: a relay write until (a) the relay controller
// simulator, a separate zuvekctl process, prints the change, and (b) the writer's own
// listener shows it. Prints p50/p99 in milliseconds.
// Usage: bench_relay [writes]   (default 200)

#include "data/paths.h"
#include "data/sequences.h"
#include "docstore/local/localstore.h"
#include "util/sync.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace zuvek;

// Takes the samples by value, sorts the copy and picks a nearest-rank element by rounding p·(n−1):
// with 200 samples and p = 0.99, 0.99·199 + 0.5 = 197.51, so index 197 is returned; the std::min
// keeps p = 1 inside the vector.
static double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * (v.size() - 1) + 0.5))];
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // At least 10 writes are made; a non-numeric argument gives atoi 0 and so 10.
    const int writes = argc > 1 ? std::max(10, atoi(argv[1])) : 200;
    QTemporaryDir dir;
    auto store = docstore::LocalStore::open(dir.path());
    const QString code = QStringLiteral("ZUVEK-BENCH");
    runSync(data::registerDevice(*store, code, QStringLiteral("NEP-4R"), 4));

    QProcess sim;
    sim.setProgram(QStringLiteral(ZUVEKCTL_PATH));
    sim.setArguments({QStringLiteral("--data-dir"), dir.path(), QStringLiteral("device"), QStringLiteral("simulate"), code});
    sim.start();
    QByteArray simOut;
    // Collects the simulator's output across polls until the needle shows up, pumping this
    // process's events each round so the store listener below keeps running while the simulator is
    // awaited.
    auto waitForLine = [&](const QByteArray &needle, int timeoutMs) {
        QElapsedTimer t;
        t.start();
        while (!simOut.contains(needle) && t.elapsed() < timeoutMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents); // our own listener meanwhile
            sim.waitForReadyRead(1);
            simOut += sim.readAllStandardOutput();
        }
        return simOut.contains(needle);
    };
    if (!waitForLine(code.toUtf8() + " online", 10000)) {
        std::fprintf(stderr, "the simulator did not come up\n");
        return 1;
    }

    // seen starts true so the listener's first snapshot, taken before any write, is ignored; each
    // write sets it false.
    bool expected = false;
    bool seen = true;
    QElapsedTimer clock;
    double listenerMs = 0;
    auto sub = store->listen(data::deviceDoc(code), [&](const docstore::DocumentSnapshot &s) {
        // Only a snapshot carrying the value just written counts, and the time is read from the
        // clock started right before that write.
        if (!seen && s.get(QStringLiteral("kontrol.role_1")).toBool() == expected) {
            listenerMs = clock.nsecsElapsed() / 1e6;
            seen = true;
        }
    });

    std::vector<double> toSimulator, toListener;
    for (int i = 0; i < writes; ++i) {
        // Alternates the relay each round (on, off, on, ...), so every write changes the document
        // and the simulator prints a new line.
        expected = !expected;
        simOut.clear();
        seen = false;
        clock.start();
        runSync(data::setRelay(*store, code, QStringLiteral("role_1"), expected));
        // For example "ZUVEK-BENCH role_1 on"; simOut was cleared before the write, so an older
        // line cannot match.
        const QByteArray line = code.toUtf8() + (expected ? " role_1 on" : " role_1 off");
        if (!waitForLine(line, 5000)) {
            std::fprintf(stderr, "the simulator missed write %d\n", i);
            return 1;
        }
        toSimulator.push_back(clock.nsecsElapsed() / 1e6);
        QElapsedTimer guard;
        guard.start();
        // Pumps events for up to 5 s so the listener callback can record listenerMs.
        while (!seen && guard.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        toListener.push_back(listenerMs);
    }
    sim.terminate();
    sim.waitForFinished(5000);

    std::printf("relay write -> simulator process prints it: p50 %.2f ms, p99 %.2f ms (%d writes)\n",
                percentile(toSimulator, 0.5), percentile(toSimulator, 0.99), writes);
    std::printf("relay write -> the writer's own listener:   p50 %.2f ms, p99 %.2f ms\n",
                percentile(toListener, 0.5), percentile(toListener, 0.99));
    return 0;
}
