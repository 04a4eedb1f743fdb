// The cloud account client with the database: a session that survives a restart, an ID
// token renewed without the user noticing, secrets kept out of logs and out of files
// others can read, and the cloud configuration.

#include "auth/firebase/firebaseconfig.h"
#include "backend.h"
#include "cloudtesting.h"

#include <QDirIterator>
#include <QFile>
#include <QMutex>
#include <sys/stat.h>

namespace zuvek::test {
namespace {

using namespace zuvek::docstore;

// Every log line written while it lives.
class LogCapture {
public:
    // Installs a process-wide Qt message handler and makes this object the one the static handler
    // appends to, keeping the previous handler so the destructor can put it back. A second capture
    // made meanwhile would replace this one as current.
    LogCapture() { previous_ = qInstallMessageHandler(&LogCapture::handle); current() = this; }
    ~LogCapture()
    {
        // The old handler is restored before the pointer is cleared, so no message reaches this
        // object once it is gone.
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    QStringList lines() const
    {
        // The lock is needed because the handler runs on whichever thread logs. A copy is
        // returned, so the caller reads it without holding the mutex.
        QMutexLocker lock(&mutex_);
        return lines_;
    }

private:
    // The static handler gets no per-instance context from Qt, so this function-local static is
    // the one shared way to find the live capture.
    static LogCapture *&current()
    {
        static LogCapture *c = nullptr;
        return c;
    }
    static void handle(QtMsgType, const QMessageLogContext &ctx, const QString &msg)
    {
        if (LogCapture *c = current()) {
            QMutexLocker lock(&c->mutex_);
            // The category goes in front of each line so tests can search the joined text.
            // Messages are not passed on to the previous handler, so nothing is printed while a
            // capture lives.
            c->lines_.append(QString::fromLatin1(ctx.category) + QStringLiteral(": ") + msg);
        }
    }
    QtMessageHandler previous_ = nullptr;
    mutable QMutex mutex_;
    QStringList lines_;
};

// Counts sign-in state events.
struct StateLogSpy {
    int count = 0;
    QMetaObject::Connection connection;
    // The lambda captures this. The destructor disconnects so that a signal arriving later cannot
    // write to a destroyed spy.
    explicit StateLogSpy(auth::AuthService &a)
        : connection(QObject::connect(&a, &auth::AuthService::authStateChanged, [this] { ++count; }))
    {
    }
    ~StateLogSpy() { QObject::disconnect(connection); }
};

TEST(CloudSession, ExpiredIdTokenIsRenewedWithoutTheUserNoticing)
{
    QDateTime now = QDateTime::currentDateTimeUtc();
    CloudClientOptions options;
    // The client reads time through this clock, so moving now forward below makes the ID token
    // look expired without waiting.
    options.clock = [&now] { return now; };
    CloudClient user = newAccount(QStringLiteral("clock"), options);
    StateLogSpy events(*user.auth);
    int renewals = 0;
    QObject::connect(user.auth.get(), &auth::FirebaseAuth::idTokenRefreshed, [&] { ++renewals; });

    const DocumentPath own(QStringLiteral("kullanicilar/") + user.uid);
    const Map profile{{"ad", "Saat Testi"}, {"email", user.email}, {"rol", "user"}};
    run(user.store->setMerge(own, profile));
    // A write made with the new account's token needs no renewal.
    EXPECT_EQ(renewals, 0);

    // Two hours on, a one-hour token is expired, so the next call has to renew it before sending.
    now = now.addSecs(2 * 3600); // the hour of the ID token is long over
    const FieldUpdates rename{{{"ad"}, "Saat Testi 2"}};
    run(user.store->update(own, rename));
    EXPECT_EQ(renewals, 1) << "the token was renewed before the call";
    run(user.store->update(own, rename));
    // The clock has not moved since the renewal, so the second update finds the token still fresh.
    EXPECT_EQ(renewals, 1) << "a fresh token is used again";
    EXPECT_EQ(run(user.store->get(own)).get(QStringLiteral("ad")), Value("Saat Testi 2"));
    EXPECT_TRUE(user.auth->currentUser());
    // The condition is never true, which turns this into a 200 ms pause that gives any late
    // authStateChanged time to arrive before the count is checked.
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(events.count, 0) << "no sign-in state event";
}

TEST(CloudSession, AnAddressVerifiedMeanwhileCountsWithTheDatabaseAfterAReload)
{
    CloudClientOptions options;
    options.verified = false;
    CloudClient user = newAccount(QStringLiteral("verifying"), options);
    // A generated suffix keeps each run's device document apart from earlier runs.
    const DocumentPath device(QStringLiteral("cihazlar/ZUVEK-V") + DocumentStore::generateId().left(8));
    // Written through the owner store, so the document exists whatever the test account may do.
    run(ownerStore()->set(device, Map{{"kullanici_id", ""}, {"durum", "offline"}}));
    // Turns a read into one string: "read", "missing", or the store error code. Each case can then
    // be checked with a single comparison.
    auto readDevice = [&]() -> std::string {
        try {
            return run(user.store->get(device)).exists ? "read" : "missing";
        } catch (const StoreError &e) {
            return e.code().toStdString();
        }
    };
    EXPECT_EQ(readDevice(), "permission-denied") << "only verified accounts read devices";

    int changes = 0;
    QObject::connect(user.auth.get(), &auth::FirebaseAuth::credentialsChanged, [&] { ++changes; });
    // The emulator marks the address verified behind the client's back; the client only learns of
    // it through reload.
    run(user.auth->sendEmailVerification());
    AuthEmulator::instance().verifyEmail(kProject, user.email);
    run(user.auth->reload());
    ASSERT_TRUE(user.auth->currentUser()->emailVerified);
    // The reload that flips emailVerified must emit credentialsChanged exactly once; the second
    // reload below must emit nothing.
    EXPECT_EQ(changes, 1) << "listeners reconnect with the new token";
    EXPECT_EQ(readDevice(), "read");
    run(user.auth->reload());
    EXPECT_EQ(changes, 1) << "an address verified before is nothing new";
}

TEST(CloudSession, SignedInUserSurvivesARestartAndSecretsStayPrivate)
{
    QTemporaryDir dir;
    const QString password = QStringLiteral("restart-secret-77");
    QString uid, email = uniqueEmail(QStringLiteral("restart"));
    LogCapture log;
    QString refreshSeen;
    {
        CloudClientOptions options;
        options.sessionDir = dir.path();
        options.useKeychain = true; // no keychain service runs here: the file fallback is used
        // The first client lives only inside this block, so the second one opens the same
        // directory from scratch.
        CloudClient first = openClient(dir.path(), options);
        uid = run(first.auth->createAccount(email, password)).uid;
        // The refresh token is stored after account creation returns. Waiting until the storage is
        // no longer "none" ensures it was saved before the client is destroyed, and the value,
        // "keychain" or "file", selects the checks below.
        ASSERT_TRUE(waitUntil([&] { return first.auth->sessionStorage() != QLatin1String("none"); }, 30000));
        refreshSeen = first.auth->sessionStorage();
        const DocumentPath own(QStringLiteral("kullanicilar/") + uid);
        const Map profile{{"rol", "user"}, {"email", email}};
        run(first.store->set(own, profile));
    }

    // Started again: the same user, at once, and the database accepts its renewed token.
    CloudClientOptions options;
    options.sessionDir = dir.path();
    options.useKeychain = true;
    // The same session directory must give back the user without any new sign-in.
    CloudClient second = openClient(dir.path(), options);
    ASSERT_TRUE(second.auth->currentUser());
    EXPECT_EQ(second.auth->currentUser()->uid, uid);
    EXPECT_EQ(second.auth->currentUser()->email, email);
    // This read succeeds only if the restored session yields a token that the database accepts.
    EXPECT_EQ(run(second.store->get(DocumentPath(QStringLiteral("kullanicilar/") + uid))).get(QStringLiteral("email")), Value(email));

    // Where the token went: the keychain, or else a file only this user can read.
    const QString tokenFile = QDir(dir.path()).filePath(QStringLiteral("session-app.token"));
    // The keychain is required only when the environment says a keyring runs; otherwise either
    // kind of storage passes.
    if (qEnvironmentVariableIsSet("ZUVEK_EXPECT_KEYCHAIN")) { // run with a Secret Service keyring
        EXPECT_EQ(refreshSeen.toStdString(), "keychain");
        EXPECT_FALSE(QFile::exists(tokenFile));
    }
    if (refreshSeen == QLatin1String("file")) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(tokenFile).constData(), &st), 0);
        // Read and write for the owner only, with no bits for group or others.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_TRUE(log.lines().join('\n').contains(QStringLiteral("no system keychain"))) << "the fallback is announced";
    }
    QFile f(tokenFile);
    // When the token is in the keychain, the file is absent and the refresh-token checks below are
    // skipped.
    const QByteArray refreshToken = f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
    const QString idToken = run(second.auth->idToken());
    ASSERT_FALSE(idToken.isEmpty());

    // No secret in any log line, nor in any other file of the session.
    for (const QString &line : log.lines()) {
        EXPECT_FALSE(line.contains(password)) << line.toStdString();
        EXPECT_FALSE(line.contains(idToken)) << line.toStdString();
        if (!refreshToken.isEmpty()) {
            EXPECT_FALSE(line.contains(QString::fromUtf8(refreshToken))) << line.toStdString();
        }
    }
    // Hidden files and subdirectories are included. The token file is the only place where the
    // refresh token may appear.
    QDirIterator files(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile other(path);
        ASSERT_TRUE(other.open(QIODevice::ReadOnly));
        const QByteArray bytes = other.readAll();
        EXPECT_FALSE(bytes.contains(password.toUtf8())) << path.toStdString();
        EXPECT_FALSE(bytes.contains(idToken.toUtf8())) << path.toStdString();
        if (path != tokenFile && !refreshToken.isEmpty()) {
            EXPECT_FALSE(bytes.contains(refreshToken)) << path.toStdString();
        }
    }

    // Signing out forgets the saved session.
    run(second.auth->signOut());
    // A new client after signOut, with the same options, must find neither a user nor the token
    // file.
    CloudClient third = openClient(dir.path(), options);
    EXPECT_FALSE(third.auth->currentUser());
    EXPECT_FALSE(QFile::exists(tokenFile));
}

TEST(CloudConfig, TheEightValuesAreReadAndCheckedTheEmulatorsHonoured)
{
    // All eight keys carry distinct values, so a field read into the wrong member shows up in the
    // comparison.
    const QByteArray full = R"({"apiKey":"k","appId":"1:2:web:3","messagingSenderId":"2","projectId":"p",
        "authDomain":"p.example","databaseURL":"https://p.example","storageBucket":"p.bucket","measurementId":"G-1"})";
    const auth::FirebaseConfig c = auth::FirebaseConfig::fromJson(full);
    EXPECT_EQ(QStringList({c.apiKey, c.appId, c.messagingSenderId, c.projectId, c.authDomain, c.databaseUrl, c.storageBucket,
                           c.measurementId}),
              QStringList({"k", "1:2:web:3", "2", "p", "p.example", "https://p.example", "p.bucket", "G-1"}));

    // Each refused input is paired with a phrase its error must contain. The file name passed to
    // fromJson must also start the message.
    const std::pair<const char *, const char *> refused[] = {
        {"[]", "not a JSON object"},
        {R"({"projectId":"p"})", "\"apiKey\" is missing"},
        {R"({"apiKey":"k"})", "\"projectId\" is missing"},
        {R"({"apiKey":"k","projectId":7})", "\"projectId\" must be a text"},
    };
    for (const auto &[json, message] : refused) {
        try {
            auth::FirebaseConfig::fromJson(json, QStringLiteral("cfg.json"));
            ADD_FAILURE() << json << " accepted";
        } catch (const std::runtime_error &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String(message))) << e.what();
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QLatin1String("cfg.json"))) << e.what();
        }
    }

    qputenv("FIREBASE_AUTH_EMULATOR_HOST", "127.0.0.1:9099");
    qputenv("FIRESTORE_EMULATOR_HOST", "http://localhost:8080/");
    const auth::CloudEndpoints e = auth::CloudEndpoints::fromEnvironment();
    EXPECT_EQ(e.authEmulatorHost, QStringLiteral("127.0.0.1:9099"));
    EXPECT_EQ(e.firestoreEmulatorHost, QStringLiteral("localhost:8080"));
    // Unsetting keeps later tests off these hosts and checks that an absent variable gives an
    // empty host.
    qunsetenv("FIREBASE_AUTH_EMULATOR_HOST");
    qunsetenv("FIRESTORE_EMULATOR_HOST");
    EXPECT_TRUE(auth::CloudEndpoints::fromEnvironment().authEmulatorHost.isEmpty());

    BackendOptions missing;
    missing.backend = QStringLiteral("firebase");
    missing.configFile = QStringLiteral("/nonexistent/zuvek.json");
    // A config file that does not exist must make openBackend throw BackendError.
    EXPECT_THROW(openBackend(missing), BackendError);
}

} // namespace
} // namespace zuvek::test
