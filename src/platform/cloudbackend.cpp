#include "cloudbackend.h"
#include "auth/firebase/firebaseauth.h"
#include "auth/firebase/firebaseconfig.h"
#include "docstore/firestore/firestorestore.h"
#include "util/datadir.h"

#include <QDir>
#include <QPointer>

namespace zuvek {

QCoro::Task<QString> userToken(QPointer<auth::FirebaseAuth> auth, bool forceRefresh)
{
    if (!auth)
        co_return QString();
    QCoro::Task<QString> pending = auth->idToken(forceRefresh);
    co_return co_await std::move(pending);
}

Backend openFirebaseBackend(const BackendOptions &options)
{
    auth::FirebaseConfig config;
    try {
        config = auth::FirebaseConfig::fromFile(options.configFile);
    } catch (const std::runtime_error &e) {
        throw BackendError(e.what());
    }
    const auth::CloudEndpoints endpoints = auth::CloudEndpoints::fromEnvironment();
    const QString dir = resolveDataDir(options.dataDir);
    if (dir.isEmpty())
        throw BackendError("no data folder for the saved sign-in: pass --data-dir or set ZUVEK_DATA_DIR");

    auth::FirebaseAuthOptions authOptions;
    authOptions.apiKey = config.apiKey;
    authOptions.projectId = config.projectId;
    authOptions.emulatorHost = endpoints.authEmulatorHost;
    if (options.keepSession)
        authOptions.sessionDir = QDir(dir).filePath(QStringLiteral("firebase"));
    authOptions.client = options.client;
    auto auth = std::make_unique<auth::FirebaseAuth>(authOptions);

    docstore::FirestoreOptions storeOptions;
    storeOptions.projectId = config.projectId;
    if (!endpoints.firestoreEmulatorHost.isEmpty()) {
        storeOptions.host = endpoints.firestoreEmulatorHost;
        storeOptions.tls = false;
    }
    storeOptions.token = [guard = QPointer<auth::FirebaseAuth>(auth.get())](bool force) { return userToken(guard, force); };
    // Listeners also hear a write confirmed (the same data, no longer pending): the relays
    // marked as on their way by a write queued before a restart are cleared then.
    storeOptions.includeMetadataChanges = true;
    if (options.keepSession) {
        // Each signed-in user's cache and write queue, shared by the app and zuvekctl.
        storeOptions.cacheDir = QDir(dir).filePath(QStringLiteral("firebase/cache"));
        bool sizeOk = false;
        const qint64 megabytes = qEnvironmentVariable("ZUVEK_CLOUD_CACHE_MB").toLongLong(&sizeOk);
        if (sizeOk && megabytes > 0)
            storeOptions.cacheSizeBytes = megabytes * 1024 * 1024;
    }
    auto store = std::make_unique<docstore::FirestoreStore>(storeOptions);
    QObject::connect(auth.get(), &auth::FirebaseAuth::credentialsChanged, store.get(),
                     &docstore::FirestoreStore::credentialsChanged);
    // The store opens the cache of whoever is signed in (the saved session at start, a new
    // sign-in); a sign-out removes the user's cache and the writes still queued in it.
    auto followUser = [a = auth.get(), s = store.get()] {
        const std::optional<auth::User> user = a->currentUser();
        s->setUser(user ? user->uid : QString());
    };
    QObject::connect(auth.get(), &auth::FirebaseAuth::authStateChanged, store.get(), followUser);
    QObject::connect(auth.get(), &auth::FirebaseAuth::credentialsChanged, store.get(), followUser);

    Backend b;
    b.store = std::move(store);
    b.auth = std::move(auth);
    b.description = QStringLiteral("Firebase project %1").arg(config.projectId);
    if (!endpoints.authEmulatorHost.isEmpty() || !endpoints.firestoreEmulatorHost.isEmpty())
        b.description += QStringLiteral(" (emulators)");
    return b;
}

} // namespace zuvek

