// Start to a live dashboard of 100 devices on the emulators, from the local cache and from
// the network, side by side, and the same starts for a user with no devices. A user has 100
// linked devices (their links under kullanicilar/{uid}/cihazlarim, the device documents in
// cihazlar, every third online). The account client and the store are wired as the app wires
// them (the store follows the signed-in user; the dashboard is made when the account client
// announces a signed-in user, as the gate shows the home shell); the dashboard's
// subscriptions are made as the app makes them: the links' query, then one listener per
// linked device. A run is timed until every device's state is known (every card drawn with
// its state; for the user without devices, until the empty list is known).
// - network: the store starts with an empty cache (a first start on this computer);
// - cache:   the store starts with the cache an earlier run left (a later start);
// - cache, database silent: the same with the Firestore emulator frozen (SIGSTOP), as
//   without a network;
// - sign-in: from the sign-in press (the Authentication emulator's answers included) to the
//   live dashboard, with an empty cache and with a filled one.
// The saved-session start with 100 devices is also printed as a ratio to the same start of
// the user without devices, and the starts from the network in their two phases: until the
// links are known, then until every device's state is (the service's first state of the
// followed device documents); the starts from the cache in the same two phases.
//
//   bench_cloud_cache FIRESTORE_HOST:PORT AUTH_HOST:PORT [ROUNDS] [EMULATOR_PGID]
// (bench/bench_cloud_cache.sh starts both emulators, with the deployment's rules, and passes
// the Firestore emulator's process group for the frozen runs.)

#include "auth/firebase/firebaseauth.h"
#include "cloudbench.h"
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
using namespace zuvek::bench;

namespace {


std::unique_ptr<FirestoreStore> store(const QString &cacheDir, std::function<QCoro::Task<QString>(bool)> token)
{
    FirestoreOptions o = storeOptions(std::move(token));
    o.cacheDir = cacheDir;
    o.includeMetadataChanges = true; // as the app's
    return std::make_unique<FirestoreStore>(o);
}

// The account client and the store, wired as openFirebaseBackend wires them.
struct Wired {
    std::unique_ptr<auth::FirebaseAuth> auth;
    std::unique_ptr<FirestoreStore> db;

    Wired(const QString &sessionDir, const QString &cacheDir) : auth(authClient(sessionDir))
    {
        db = store(cacheDir, [guard = QPointer<auth::FirebaseAuth>(auth.get())](bool f) { return userToken(guard, f); });
        QObject::connect(auth.get(), &auth::FirebaseAuth::credentialsChanged, db.get(), &FirestoreStore::credentialsChanged);
        const auto followUser = [a = auth.get(), s = db.get()] {
            const std::optional<auth::User> user = a->currentUser();
            s->setUser(user ? user->uid : QString());
        };
        QObject::connect(auth.get(), &auth::FirebaseAuth::authStateChanged, db.get(), followUser);
        QObject::connect(auth.get(), &auth::FirebaseAuth::credentialsChanged, db.get(), followUser);
    }
    ~Wired()
    {
        db.reset(); // the store before the account client it asks for tokens
    }
};

// The dashboard's subscriptions; `live()` once the list and every linked device's state are known.
struct Dashboard {
    Subscription links;
    std::map<QString, Subscription> devices;
    std::map<QString, bool> online;
    int listed = -1;
    bool fromCache = false;
    double listedMs = -1; // when the links were first known, on the run's clock

    Dashboard(DocumentStore &s, const QString &uid, const QElapsedTimer &t)
    {
        links = s.listen(Query(data::linksCol(uid)), [this, &s, &t](const QuerySnapshot &q) {
            if (listedMs < 0)
                listedMs = t.nsecsElapsed() / 1e6;
            listed = int(q.documents.size());
            for (const DocumentSnapshot &link : q.documents) {
                const QString code = link.id();
                if (devices.count(code))
                    continue;
                devices[code] = s.listen(data::deviceDoc(code), [this, code](const DocumentSnapshot &d) {
                    online[code] = d.get(QStringLiteral("durum")) == Value("online");
                    fromCache = fromCache || d.fromCache;
                }, fail);
            }
        }, fail);
    }
    static void fail(const StoreError &e)
    {
        std::fprintf(stderr, "a listener failed: %s %s\n", qPrintable(e.code()), qPrintable(e.message()));
        std::exit(1);
    }
    bool live() const { return listed >= 0 && int(online.size()) == listed; }
};

// Runs the event loop until `dashboard` is live; milliseconds on `t` then.
double untilLive(const QElapsedTimer &t, const std::unique_ptr<Dashboard> &dashboard)
{
    while (!dashboard || !dashboard->live()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (t.elapsed() > 120000) {
            std::fprintf(stderr, "no live dashboard after 120 s (%zu of %d devices)\n", dashboard ? dashboard->online.size() : 0,
                         dashboard ? dashboard->listed : -1);
            std::exit(1);
        }
    }
    return t.nsecsElapsed() / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void print(const char *label, const std::vector<double> &ms)
{
    std::printf("%-48s median %8.1f ms   min %8.1f   max %8.1f   (%zu runs)\n", label, median(ms),
                *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()), ms.size());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_cloud_cache FIRESTORE_HOST:PORT AUTH_HOST:PORT [ROUNDS] [EMULATOR_PGID]\n");
        return 2;
    }
    firestoreHost = QString::fromLocal8Bit(argv[1]);
    authHost = QString::fromLocal8Bit(argv[2]);
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
    const pid_t emulator = argc > 4 ? pid_t(std::atoi(argv[4])) : 0;
    const int count = 100;

    // The users: one with the devices, one without; each with a saved session.
    QTemporaryDir sessions;
    const QString password = QStringLiteral("secret-123");
    const QString tag = DocumentStore::generateId().toLower();
    const QString email = QStringLiteral("bench-%1@example.com").arg(tag);
    const QString emptyEmail = QStringLiteral("bench-empty-%1@example.com").arg(tag);
    const QString uid = verifiedAccount(email, password, sessions.filePath(QStringLiteral("setup")));
    const QString emptyUid = verifiedAccount(emptyEmail, password, sessions.filePath(QStringLiteral("setup-empty")));
    seedHousehold(uid, count, QStringLiteral("ZUVEK-B") + DocumentStore::generateId().left(5).toUpper());
    std::printf("%d linked devices of one user, and a user without devices, on %s\n", count, qPrintable(firestoreHost));

    // Starts with a saved session: the user is known at once, the ID token is renewed from
    // the saved refresh token when the store first asks for it.
    const QString saved = sessions.filePath(QStringLiteral("saved")), savedEmpty = sessions.filePath(QStringLiteral("saved-empty"));
    runSync(authClient(saved)->signIn(email, password));
    runSync(authClient(savedEmpty)->signIn(emptyEmail, password));
    // The two phases of a run: until the links list is known, then until every device's state is.
    struct Phases {
        std::vector<double> links, devices;
        void add(const Dashboard &d, double ms)
        {
            links.push_back(d.listedMs);
            devices.push_back(ms - d.listedMs);
        }
    };
    Phases networkPhases, cachePhases, signInPhases;
    auto savedSessionRun = [&](const QString &sessionDir, const QString &cacheDir, bool *fromCache, Phases *phases = nullptr) {
        QElapsedTimer t;
        t.start();
        Wired b(sessionDir, cacheDir);
        std::unique_ptr<Dashboard> d;
        // The gate shows the home shell at the first state event with a user.
        QObject::connect(b.auth.get(), &auth::FirebaseAuth::authStateChanged, b.auth.get(), [&] {
            if (!d && b.auth->currentUser())
                d = std::make_unique<Dashboard>(*b.db, b.auth->currentUser()->uid, t);
        });
        const double ms = untilLive(t, d);
        if (fromCache)
            *fromCache = d->fromCache;
        if (phases)
            phases->add(*d, ms);
        return ms;
    };
    // From the sign-in press.
    auto signInRun = [&](const QString &cacheDir, Phases *phases = nullptr) {
        QTemporaryDir session;
        Wired b(session.path(), cacheDir);
        while (!b.auth->isReady()) // the sign-in screen is shown
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        std::unique_ptr<Dashboard> d;
        QElapsedTimer t;
        QObject::connect(b.auth.get(), &auth::FirebaseAuth::authStateChanged, b.auth.get(), [&] {
            if (!d && b.auth->currentUser())
                d = std::make_unique<Dashboard>(*b.db, b.auth->currentUser()->uid, t);
        });
        t.start();
        auto signingIn = b.auth->signIn(email, password);
        const double ms = untilLive(t, d);
        if (phases)
            phases->add(*d, ms);
        runSync(std::move(signingIn)); // what is left of it (saving the session) ends here
        return ms;
    };

    std::vector<double> network, cached, silent, emptyNetwork, emptyCached, signInNetwork, signInCached;
    QTemporaryDir warm, warmEmpty;
    savedSessionRun(saved, warm.path(), nullptr); // the warm cache, and the emulator's own warm-up
    savedSessionRun(savedEmpty, warmEmpty.path(), nullptr);
    for (int r = 0; r < rounds; ++r) {
        QTemporaryDir empty, emptyForEmpty;
        bool fromCache = true;
        network.push_back(savedSessionRun(saved, empty.path(), &fromCache, &networkPhases));
        if (fromCache)
            std::fprintf(stderr, "an empty cache answered?\n");
        emptyNetwork.push_back(savedSessionRun(savedEmpty, emptyForEmpty.path(), nullptr));
        cached.push_back(savedSessionRun(saved, warm.path(), &fromCache, &cachePhases));
        if (!fromCache)
            std::fprintf(stderr, "the filled cache did not answer first\n");
        emptyCached.push_back(savedSessionRun(savedEmpty, warmEmpty.path(), nullptr));
        if (emulator > 0) {
            ::kill(-emulator, SIGSTOP);
            silent.push_back(savedSessionRun(saved, warm.path(), nullptr));
            ::kill(-emulator, SIGCONT);
        }
        QTemporaryDir signInCache;
        signInNetwork.push_back(signInRun(signInCache.path(), &signInPhases));
        signInCached.push_back(signInRun(warm.path()));
    }
    print("saved session -> dashboard, network", network);
    print("  of which: until the links are known", networkPhases.links);
    print("  of which: then every device's state", networkPhases.devices);
    print("saved session -> dashboard, cache", cached);
    print("  of which: until the links are known", cachePhases.links);
    print("  of which: then every device's state", cachePhases.devices);
    if (!silent.empty())
        print("saved session -> dashboard, cache, db silent", silent);
    print("saved session, no devices (empty start), network", emptyNetwork);
    print("saved session, no devices (empty start), cache", emptyCached);
    print("sign-in press -> dashboard, network", signInNetwork);
    print("  of which: until the links are known", signInPhases.links);
    print("  of which: then every device's state", signInPhases.devices);
    print("sign-in press -> dashboard, cache", signInCached);
    std::printf("saved-session start with %d devices / empty start: network %.2f, cache %.2f (goal at most 1.50)\n", count,
                median(network) / median(emptyNetwork), median(cached) / median(emptyCached));
    return 0;
}
