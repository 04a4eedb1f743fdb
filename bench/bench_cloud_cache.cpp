// Start to a live dashboard of 100 devices on the emulators, from the local cache and from
// the network, side by side. A user has 100 linked devices (their links under
// kullanicilar/{uid}/cihazlarim, the device documents in cihazlar, every third online). The
// dashboard's subscriptions are made as the app makes them: the links' query, then one
// listener per linked device; a run is timed until every device's state is shown.
// - network: the store starts with an empty cache (a first start on this computer);
// - cache:   the store starts with the cache an earlier run left (a later start);
// - cache, database silent: the same with the Firestore emulator frozen (SIGSTOP), as
//   without a network;
// - sign-in: from the sign-in press (the Authentication emulator's answer included) to the
//   live dashboard, with an empty cache and with a filled one.
//
//   bench_cloud_cache FIRESTORE_HOST:PORT AUTH_HOST:PORT [ROUNDS] [EMULATOR_PID]
// (bench/bench_cloud_cache.sh starts both emulators and passes the Firestore emulator's
// process group for the frozen runs.)

#include "auth/firebase/firebaseauth.h"
#include "cloudbackend.h"
#include "data/paths.h"
#include "docstore/firestore/firestorestore.h"
#include "util/sync.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <map>
#include <vector>

using namespace zuvek;
using namespace zuvek::docstore;

namespace {

QString firestoreHost, authHost;

std::unique_ptr<FirestoreStore> store(const QString &cacheDir, std::function<QCoro::Task<QString>(bool)> token)
{
    FirestoreOptions o;
    o.projectId = QStringLiteral("demo-zuvek");
    o.host = firestoreHost;
    o.tls = false;
    o.token = std::move(token);
    o.cacheDir = cacheDir;
    return std::make_unique<FirestoreStore>(o);
}

// The dashboard's subscriptions; `live()` once every linked device has a state.
struct Dashboard {
    Subscription links;
    std::map<QString, Subscription> devices;
    std::map<QString, bool> online;
    int expected = 0;
    bool fromCache = false;

    Dashboard(DocumentStore &s, const QString &uid, int count) : expected(count)
    {
        links = s.listen(Query(data::linksCol(uid)), [this, &s](const QuerySnapshot &q) {
            for (const DocumentSnapshot &link : q.documents) {
                const QString code = link.id();
                if (devices.count(code))
                    continue;
                devices[code] = s.listen(data::deviceDoc(code), [this, code](const DocumentSnapshot &d) {
                    online[code] = d.get(QStringLiteral("durum")) == Value("online");
                    fromCache = fromCache || d.fromCache;
                });
            }
        });
    }
    bool live() const { return int(online.size()) == expected; }
};

// Milliseconds on `t` once the dashboard is live.
double timeToDashboard(const QElapsedTimer &t, FirestoreStore &s, const QString &uid, int count, bool *fromCache = nullptr)
{
    Dashboard d(s, uid, count);
    while (!d.live()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (t.elapsed() > 120000) {
            std::fprintf(stderr, "no dashboard after 120 s (%zu of %d devices)\n", d.online.size(), count);
            std::exit(1);
        }
    }
    if (fromCache)
        *fromCache = d.fromCache;
    return t.nsecsElapsed() / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void print(const char *label, const std::vector<double> &ms)
{
    std::printf("%-44s median %8.1f ms   min %8.1f   max %8.1f   (%zu runs)\n", label, median(ms),
                *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()), ms.size());
    std::fflush(stdout);
}

std::unique_ptr<auth::FirebaseAuth> authClient(const QString &sessionDir)
{
    auth::FirebaseAuthOptions o;
    o.apiKey = QStringLiteral("bench-api-key");
    o.projectId = QStringLiteral("demo-zuvek");
    o.emulatorHost = authHost;
    o.sessionDir = sessionDir;
    o.useKeychain = false;
    return std::make_unique<auth::FirebaseAuth>(o);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_cloud_cache FIRESTORE_HOST:PORT AUTH_HOST:PORT [ROUNDS] [EMULATOR_PID]\n");
        return 2;
    }
    firestoreHost = QString::fromLocal8Bit(argv[1]);
    authHost = QString::fromLocal8Bit(argv[2]);
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
    const pid_t emulator = argc > 4 ? pid_t(std::atoi(argv[4])) : 0;
    const int count = 100;

    // The user and their devices.
    QTemporaryDir sessions;
    const QString email = QStringLiteral("bench-%1@example.com").arg(DocumentStore::generateId().toLower());
    const QString password = QStringLiteral("secret-123");
    QString uid;
    {
        auto a = authClient(sessions.filePath(QStringLiteral("setup")));
        uid = runSync(a->createAccount(email, password)).uid;
    }
    auto owner = store({}, [](bool) -> QCoro::Task<QString> { co_return QStringLiteral("owner"); });
    const QString prefix = QStringLiteral("ZUVEK-B") + DocumentStore::generateId().left(5).toUpper();
    for (int i = 0; i < count; ++i) {
        const QString code = prefix + QString::number(i);
        runSync(owner->set(data::deviceDoc(code),
                           {{"kullanici_id", uid}, {"durum", i % 3 == 0 ? "online" : "offline"}, {"cihaz_tipi", "NEP"},
                            {"kontrol", Map{{"role_1", false}, {"role_2", false}, {"role_3", false}, {"role_4", false}}}}));
        runSync(owner->set(data::linkDoc(uid, code), {{"cihaz_kod", code}, {"cihaz_ismi", QStringLiteral("Cihaz %1").arg(i)},
                                                      {"cihaz_tipi", "NEP"}, {"sahip_mi", true}, {"erisim", "tam"}}));
    }
    std::printf("%d linked devices of one user on %s\n", count, qPrintable(firestoreHost));

    // Start with a saved session: the user is known at once, the ID token is renewed from the
    // saved refresh token when first asked for.
    const QString saved = sessions.filePath(QStringLiteral("saved"));
    {
        auto a = authClient(saved);
        runSync(a->signIn(email, password));
    }
    auto savedSessionRun = [&](const QString &cacheDir, bool *fromCache) {
        auto a = authClient(saved);
        auto s = store(cacheDir, [guard = QPointer<auth::FirebaseAuth>(a.get())](bool f) { return userToken(guard, f); });
        QElapsedTimer t;
        t.start();
        // The app shows its dashboard once the saved session is read.
        while (!a->isReady())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        s->setUser(a->currentUser() ? a->currentUser()->uid : QString());
        return timeToDashboard(t, *s, uid, count, fromCache);
    };

    std::vector<double> network, cached, silent, signInNetwork, signInCached;
    QTemporaryDir warm;
    savedSessionRun(warm.path(), nullptr); // the warm cache, and the emulator's own warm-up
    for (int r = 0; r < rounds; ++r) {
        QTemporaryDir empty;
        bool fromCache = true;
        network.push_back(savedSessionRun(empty.path(), &fromCache));
        if (fromCache)
            std::fprintf(stderr, "an empty cache answered?\n");
        cached.push_back(savedSessionRun(warm.path(), &fromCache));
        if (!fromCache)
            std::fprintf(stderr, "the filled cache did not answer first\n");
        if (emulator > 0) {
            ::kill(-emulator, SIGSTOP);
            silent.push_back(savedSessionRun(warm.path(), nullptr));
            ::kill(-emulator, SIGCONT);
        }
        // From the sign-in press.
        for (bool withCache : {false, true}) {
            QTemporaryDir session, cacheDir;
            auto a = authClient(session.path());
            auto s = store(withCache ? warm.path() : cacheDir.path(),
                           [guard = QPointer<auth::FirebaseAuth>(a.get())](bool f) { return userToken(guard, f); });
            QElapsedTimer t;
            t.start();
            runSync(a->signIn(email, password));
            s->setUser(a->currentUser()->uid);
            (withCache ? signInCached : signInNetwork).push_back(timeToDashboard(t, *s, uid, count));
        }
    }
    print("saved session -> dashboard, network", network);
    print("saved session -> dashboard, cache", cached);
    if (!silent.empty())
        print("saved session -> dashboard, cache, db silent", silent);
    print("sign-in press -> dashboard, network", signInNetwork);
    print("sign-in press -> dashboard, cache", signInCached);
    return 0;
}
