// Invitations on the embedded backend: an invitation sent by another process until the bell
// of this process (the invitee's unread counter, as the dashboard holds it) shows it. The
// sender is this program started again as a child (--writer): it stays running and sends
// one invitation per line it reads (the whole send: the profile query, two reads, the
// write), printing the monotonic clock when it started and when it was done; this process
// notes the clock when the count changes. Prints p50/p99 in ms.
// Usage: bench_sharing [invitations]   (default 200)

#include "data/demo.h"
#include "data/paths.h"
#include "data/sequences.h"
#include "docstore/local/localstore.h"
#include "sharing/bildirimsayaci.h"
#include "util/sync.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

using namespace zuvek;

static qint64 monotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

static double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * (v.size() - 1) + 0.5))];
}

// The owner's process: one invitation of `sender` to `invitee` per line on stdin.
static int writer(const QString &dir, const auth::User &sender, const QString &invitee, const QString &code)
{
    auto store = docstore::LocalStore::open(dir);
    std::string line;
    std::printf("ready\n");
    std::fflush(stdout);
    while (std::getline(std::cin, line)) {
        const qint64 start = monotonicNs();
        const data::InviteResult r = runSync(data::inviteUser(*store, sender, invitee, code, QStringLiteral("Salon"),
                                                              data::val::normal, QStringLiteral("Cihaz Daveti")));
        std::printf("%lld %lld %d\n", static_cast<long long>(start), static_cast<long long>(monotonicNs()), int(r));
        std::fflush(stdout);
    }
    return 0;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 8 && args[1] == QLatin1String("--writer"))
        return writer(args[2], auth::User{args[3], args[4], args[5], {}, true}, args[6], args[7]);
    const int invitations = argc > 1 ? std::max(10, atoi(argv[1])) : 200;

    QTemporaryDir dir;
    auto store = docstore::LocalStore::open(dir.path());
    auth::LocalAuth accounts(dir.path(), QStringLiteral("bench"));
    const auth::User owner = runSync(data::createLocalUser(*store, accounts, QStringLiteral("owner@bench.test"),
                                                           QStringLiteral("secret-123"), QStringLiteral("Ayşe Kaya"), false, true));
    const auth::User invitee = runSync(data::createLocalUser(*store, accounts, QStringLiteral("invitee@bench.test"),
                                                             QStringLiteral("secret-123"), QStringLiteral("Bob Demir"), false, true));
    const QString code = QStringLiteral("ZUVEK-BENCH");
    runSync(data::registerDevice(*store, code, QStringLiteral("NEP-4R"), 4));
    runSync(data::linkDevice(*store, owner, code, QStringLiteral("Salon"), runSync(data::lookupDevice(*store, code)).device));

    // The invitee's bell.
    sharing::BildirimSayaci bell;
    bell.setStore(store.get());
    bell.setUid(invitee.uid);
    qint64 bellNs = 0;
    QObject::connect(&bell, &sharing::BildirimSayaci::sayiChanged, [&] { bellNs = monotonicNs(); });

    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({QStringLiteral("--writer"), dir.path(), owner.uid, owner.email, owner.displayName, invitee.email, code});
    child.start();
    QByteArray childOut;
    // Waits in an idle event loop, as the app's does, until `done` holds or the time is up.
    auto waitFor = [&](const std::function<bool()> &done, int timeoutMs) {
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(&child, &QProcess::readyReadStandardOutput, &loop, [&] {
            childOut += child.readAllStandardOutput();
            if (done())
                loop.quit();
        });
        QObject::connect(&bell, &sharing::BildirimSayaci::sayiChanged, &loop, [&] {
            if (done())
                loop.quit();
        });
        childOut += child.readAllStandardOutput();
        if (done())
            return true;
        limit.start(timeoutMs);
        loop.exec();
        return done();
    };
    auto nextLine = [&](int timeoutMs) -> QByteArray {
        if (!waitFor([&] { return childOut.contains('\n'); }, timeoutMs))
            return {};
        const qsizetype end = childOut.indexOf('\n');
        const QByteArray line = childOut.left(end);
        childOut.remove(0, end + 1);
        return line;
    };
    if (nextLine(10000) != "ready") {
        std::fprintf(stderr, "the writer did not come up\n");
        return 1;
    }

    std::vector<double> latencies, sending;
    for (int i = 0; i < invitations; ++i) {
        const int before = bell.sayi();
        child.write("go\n");
        const QList<QByteArray> written = nextLine(10000).split(' ');
        if (written.size() != 3 || written[2].toInt() != int(data::InviteResult::Sent)) {
            std::fprintf(stderr, "invitation %d was not written\n", i);
            return 1;
        }
        if (!waitFor([&] { return bell.sayi() != before; }, 5000) || bell.sayi() != before + 1) {
            std::fprintf(stderr, "the bell missed invitation %d\n", i);
            return 1;
        }
        latencies.push_back((bellNs - written[0].toLongLong()) / 1e6);
        sending.push_back((written[1].toLongLong() - written[0].toLongLong()) / 1e6);
    }
    child.closeWriteChannel();
    child.waitForFinished(5000);

    std::printf("invitation sent (other process) -> bell updated: p50 %.2f ms, p99 %.2f ms (%d invitations)\n",
                percentile(latencies, 0.5), percentile(latencies, 0.99), invitations);
    std::printf("  of which the sending itself (query, reads, write): p50 %.2f ms, p99 %.2f ms\n",
                percentile(sending, 0.5), percentile(sending, 0.99));
    return 0;
}
