/*
 * Builds emulator-backed test clients and loads the deployment's access rules into the Firestore
 * emulator once per process. openClient is the base step: it loads the rules, gives the client a
 * temporary session folder when none is named, builds the auth object and then a store that takes
 * its ID tokens from it, and waits until auth is ready. newAccount and namedAccount add account
 * creation, verification and a profile on top of it. ownerStore and cachedStore build stores
 * directly; ownerStore always calls with the fixed "owner" token, and cachedStore does so only
 * when no auth object is passed.
 */
#include "cloudtesting.h"
#include "cloudbackend.h"
#include "data/sequences.h"

#include <QFile>
#include <QPointer>
#include <QUuid>

namespace zuvek::test {

namespace {

// The token lambda holds the auth object through a QPointer, so it sees null instead of a dangling
// pointer once the auth object is destroyed. The store is the receiver of the credentialsChanged
// connection, so Qt drops the connection when the store is destroyed.
std::unique_ptr<docstore::FirestoreStore> storeFor(auth::FirebaseAuth *auth, bool metadata)
{
    docstore::FirestoreOptions o;
    o.projectId = kProject;
    o.host = FirestoreEmulator::instance().host();
    o.tls = false;
    o.includeMetadataChanges = metadata;
    o.token = [guard = QPointer<auth::FirebaseAuth>(auth)](bool force) { return userToken(guard, force); };
    auto store = std::make_unique<docstore::FirestoreStore>(o);
    QObject::connect(auth, &auth::FirebaseAuth::credentialsChanged, store.get(), &docstore::FirestoreStore::credentialsChanged);
    return store;
}

} // namespace

void loadDeploymentRules()
{
    // The flag is set only after the read and both emulator calls succeed, so a throw leaves it
    // false and the next call tries again.
    static bool loaded = false;
    if (loaded)
        return;
    QFile f(QStringLiteral(ZUVEK_SOURCE_DIR "/firestore.rules"));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("firestore.rules cannot be read");
    FirestoreEmulator::instance().loadRules(kProject, QString::fromUtf8(f.readAll()));
    AuthEmulator::instance().setEmailPrivacy(kProject, true);
    loaded = true;
}

QString uniqueEmail(const QString &tag)
{
    static const QString run = QUuid::createUuid().toString(QUuid::Id128).left(10);
    static int counter = 0;
    return QStringLiteral("%1.%2.%3@example.com").arg(tag, run).arg(++counter);
}

auth::FirebaseAuthOptions authOptions(const QString &sessionDir)
{
    auth::FirebaseAuthOptions o;
    o.apiKey = QStringLiteral("test-api-key");
    o.projectId = kProject;
    o.emulatorHost = AuthEmulator::instance().host();
    o.sessionDir = sessionDir;
    return o;
}

CloudClient openClient(const QString &sessionDir, const CloudClientOptions &options)
{
    loadDeploymentRules();
    CloudClient c;
    QString dir = sessionDir;
    // An empty sessionDir gives a QTemporaryDir owned by the client, which deletes the folder when
    // the client is destroyed.
    if (dir.isEmpty()) {
        c.dir = std::make_unique<QTemporaryDir>();
        dir = c.dir->path();
    }
    auth::FirebaseAuthOptions o = authOptions(dir);
    o.clock = options.clock;
    o.useKeychain = options.useKeychain;
    c.auth = std::make_unique<auth::FirebaseAuth>(o);
    // The store is built after the auth object because it needs that object's pointer for its
    // tokens and for the signal.
    c.store = storeFor(c.auth.get(), options.includeMetadataChanges);
    // Waits for readiness before reading currentUser, so a session saved in the folder is picked
    // up. With no saved session, uid and email stay empty.
    waitUntil([&] { return c.auth->isReady(); });
    if (const auto u = c.auth->currentUser()) {
        c.uid = u->uid;
        c.email = u->email;
    }
    return c;
}

CloudClient newAccount(const QString &tag, const CloudClientOptions &options)
{
    CloudClient c = openClient(options.sessionDir, options);
    c.email = uniqueEmail(tag);
    c.uid = run(c.auth->createAccount(c.email, QStringLiteral("secret-123"))).uid;
    if (options.verified) {
        run(c.auth->sendEmailVerification());
        // The emulator marks the address verified on its side. The reload that follows fetches
        // that flag into the client.
        AuthEmulator::instance().verifyEmail(kProject, c.email);
        run(c.auth->reload());
        // A fresh ID token carries the verified address to the database.
        run(c.auth->idToken(true));
        if (!c.auth->currentUser() || !c.auth->currentUser()->emailVerified)
            throw std::runtime_error("the new account did not become verified");
    }
    return c;
}

CloudClient namedAccount(const QString &tag, const QString &name)
{
    CloudClient c = newAccount(tag);
    run(c.auth->updateDisplayName(name));
    run(data::writeSignUpProfile(*c.store, c.uid, name, c.email));
    return c;
}

QString ownedDevice(docstore::DocumentStore &admin, CloudClient &owner, const QString &prefix, const QString &name)
{
    // The code is the prefix plus the last eight decimal digits of the current milliseconds. For
    // example, prefix "T" at ms 1700012345678 gives "T12345678". Two calls with the same prefix in
    // the same millisecond produce the same code, and the second call then throws below.
    const QString code = prefix + QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000);
    if (run(data::registerDevice(admin, code, QStringLiteral("NEP-4R"), 4)) != data::RegisterResult::Created)
        throw std::runtime_error("the device code was taken");
    // The owner's own store looks the device up and links it. currentUser is dereferenced without
    // a check, so the owner must be signed in.
    run(data::linkDevice(*owner.store, *owner.auth->currentUser(), code, name, run(data::lookupDevice(*owner.store, code)).device));
    return code;
}

std::unique_ptr<docstore::FirestoreStore> ownerStore(const QString &project, bool includeMetadataChanges)
{
    loadDeploymentRules();
    docstore::FirestoreOptions o;
    o.projectId = project;
    o.host = FirestoreEmulator::instance().host();
    o.tls = false;
    o.includeMetadataChanges = includeMetadataChanges;
    o.token = [](bool) -> QCoro::Task<QString> { co_return QStringLiteral("owner"); };
    return std::make_unique<docstore::FirestoreStore>(o);
}

std::unique_ptr<docstore::FirestoreStore> cachedStore(const QString &cacheDir, const QString &uid, auth::FirebaseAuth *auth,
                                                      qint64 sizeBound)
{
    docstore::FirestoreOptions o;
    o.projectId = kProject;
    o.host = FirestoreEmulator::instance().host();
    o.tls = false;
    if (auth)
        o.token = [guard = QPointer<auth::FirebaseAuth>(auth)](bool force) { return userToken(guard, force); };
    else
        o.token = [](bool) -> QCoro::Task<QString> { co_return QStringLiteral("owner"); };
    o.includeMetadataChanges = true; // as the app's store
    o.cacheDir = cacheDir;
    o.cacheSizeBytes = sizeBound;
    o.cacheFallbackMs = 1500;
    auto store = std::make_unique<docstore::FirestoreStore>(o);
    // The uid is set after construction, so the cache and write queue in cacheDir belong to that
    // user.
    store->setUser(uid);
    return store;
}

} // namespace zuvek::test
