/*
 * Implements the account service over the cloud identity REST endpoints, with all state in a
 * private Impl. Every request goes through Impl::post, which turns error answers into AuthError
 * codes; a session begins in startSession and ends in endSession, each bumping sessionGeneration
 * so that answers arriving for an older session are dropped. The ID token is renewed by refresh,
 * which concurrent callers share and a single-shot timer triggers ahead of expiry. The profile is
 * kept in a 0600 file and the refresh token in the system keychain or a private file, and restore
 * reads both back at start. A shared alive pointer, reset in the destructor, lets each coroutine
 * see after an await that the service is gone and stop touching it.
 */
#include "firebaseauth.h"

#include "auth/accountrules.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>
#include <QCryptographicHash>
#include <QDir>
#include <QFuture>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>
#include <QRegularExpression>
#include <QTimer>
#include <QUrlQuery>

#include <qt6keychain/keychain.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The default level is Info, so the qCDebug lines below stay silent unless the category is
// enabled.
Q_LOGGING_CATEGORY(lcFirebaseAuth, "zuvek.platform.firebaseauth", QtInfoMsg)

namespace zuvek::auth {

namespace {

// An ID token lasts an hour; it is renewed when less than this is left.
constexpr qint64 kRefreshMarginSecs = 5 * 60;
// Every keychain entry shares this service name; keychainKey is what tells the entries apart.
const QString kKeychainService = QStringLiteral("Zuvek Smart Home");

// Inside a coroutine the exception travels to whoever awaits the task.
[[noreturn]] void fail(const QString &code, const QString &message)
{
    throw AuthError(code, message);
}

// Used after each await once the alive pointer has expired, so no member of a destroyed Impl is
// touched.
[[noreturn]] void failClosed()
{
    fail(QStringLiteral("internal"), QStringLiteral("The account service was closed before the operation finished."));
}

// Addresses that cannot be valid are refused before any request, with the same rule as
// the embedded accounts (the service's own check differs between the real service and its
// emulator; this one gives every backend the same answer).
void checkEmail(const QString &email)
{
    // Throws before any request is made.
    if (!isValidEmail(email))
        fail(QStringLiteral("invalid-email"), QStringLiteral("The e-mail address is not valid."));
}

// Only emptiness is checked here; minPasswordLength is not applied in this file.
void checkPasswordGiven(const QString &password)
{
    if (password.isEmpty())
        fail(QStringLiteral("missing-password"), QStringLiteral("Enter a password."));
}

// Writes a file that only this user can read: created with mode 0600 before anything is
// written, then moved into place.
bool writePrivateFile(const QString &path, const QByteArray &bytes)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temp = target + ".tmp";
    // The mode argument only takes effect when the file is created; the fchmod after it also
    // narrows a leftover .tmp file that already existed with wider rights, and O_TRUNC empties it.
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::fchmod(fd, 0600);
    qsizetype done = 0;
    // write may store fewer bytes than asked, so the loop resumes from the offset it reached.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        // A write interrupted by a signal before storing anything is simply retried.
        if (n < 0 && errno == EINTR)
            continue;
        // A zero-byte write is treated as a failure too, so the loop cannot spin forever; the
        // half-written temporary file is removed.
        if (n <= 0) {
            ::close(fd);
            ::unlink(temp.constData());
            return false;
        }
        done += n;
    }
    ::fsync(fd);
    ::close(fd);
    // rename replaces the target in one step, so a reader finds either the old content or the
    // complete new one.
    return ::rename(temp.constData(), target.constData()) == 0;
}

// Serves both the service's answers (localId) and the saved profile (uid): localId wins and uid is
// the fallback; missing fields become empty strings and false.
User userFromJson(const QJsonObject &o)
{
    return User{o.value(QStringLiteral("localId")).toString(o.value(QStringLiteral("uid")).toString()),
                o.value(QStringLiteral("email")).toString(), o.value(QStringLiteral("displayName")).toString(),
                o.value(QStringLiteral("photoUrl")).toString(), o.value(QStringLiteral("emailVerified")).toBool()};
}

// Writes uid, the key restore requires before it accepts a saved profile.
QJsonObject userToJson(const User &u)
{
    return {{QStringLiteral("uid"), u.uid},
            {QStringLiteral("email"), u.email},
            {QStringLiteral("displayName"), u.displayName},
            {QStringLiteral("photoUrl"), u.photoUrl},
            {QStringLiteral("emailVerified"), u.emailVerified}};
}

// The claims of an ID token (its middle part, base64url-encoded JSON); empty when it cannot
// be read. Only what the service said about the user who just signed in is taken from it.
QJsonObject idTokenClaims(const QString &idToken)
{
    // A token has three dot-separated parts; anything else yields no claims.
    const QStringList parts = idToken.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return {};
    // The payload is unpadded base64url; with AbortOnBase64DecodingErrors a stray character makes
    // the result fail instead of decoding partially.
    const auto decoded = QByteArray::fromBase64Encoding(parts[1].toLatin1(),
                                                        QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals
                                                            | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    // A payload that is not a JSON object also gives an empty object, which signIn treats as
    // lacking the claims.
    return QJsonDocument::fromJson(*decoded).object();
}

// Static strings only: the service's reason and the app's code.
struct ErrorName {
    const char *service;
    const char *code;
};

// The service's messages and the codes the app uses.
const ErrorName kErrorNames[] = {
    {"INVALID_LOGIN_CREDENTIALS", "invalid-credential"},
    {"INVALID_PASSWORD", "wrong-password"},
    {"EMAIL_NOT_FOUND", "user-not-found"},
    {"USER_NOT_FOUND", "user-not-found"},
    {"EMAIL_EXISTS", "email-already-in-use"},
    {"WEAK_PASSWORD", "weak-password"},
    {"INVALID_EMAIL", "invalid-email"},
    {"MISSING_EMAIL", "invalid-email"},
    {"MISSING_PASSWORD", "missing-password"},
    {"CREDENTIAL_TOO_OLD_LOGIN_AGAIN", "requires-recent-login"},
    {"TOO_MANY_ATTEMPTS_TRY_LATER", "too-many-requests"},
    {"USER_DISABLED", "user-disabled"},
    {"TOKEN_EXPIRED", "user-token-expired"},
    {"INVALID_ID_TOKEN", "invalid-user-token"},
    {"INVALID_REFRESH_TOKEN", "invalid-user-token"},
    {"OPERATION_NOT_ALLOWED", "operation-not-allowed"},
    {"PASSWORD_LOGIN_DISABLED", "operation-not-allowed"},
    {"INVALID_API_KEY", "invalid-api-key"},
};

} // namespace

// Maps the leading reason of a service message to an app code. Example:
// "TOO_MANY_ATTEMPTS_TRY_LATER : ..." gives "too-many-requests" from the table, while an unlisted
// "QUOTA_EXCEEDED" gives "quota-exceeded" through the identifier rule below.
QString firebaseErrorCode(const QString &serviceMessage)
{
    // "WEAK_PASSWORD : Password should be at least 6 characters": the reason comes first.
    const QString reason = serviceMessage.section(QLatin1Char(':'), 0, 0).trimmed();
    // The table is checked first, so its spellings override the generic lower-casing.
    for (const ErrorName &e : kErrorNames)
        if (reason == QLatin1String(e.service))
            return QString::fromLatin1(e.code);
    // This message is prose rather than an upper-case identifier, so it needs its own test.
    if (serviceMessage.startsWith(QLatin1String("API key not valid")))
        return QStringLiteral("invalid-api-key");
    static const QRegularExpression identifier(QStringLiteral("^[A-Z][A-Z0-9_]*$"));
    if (identifier.match(reason).hasMatch())
        return reason.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
    return QStringLiteral("internal");
}

// All the service's state; the public class forwards to it and only q is used to emit signals.
struct FirebaseAuth::Impl {
    FirebaseAuth *q;
    FirebaseAuthOptions options;
    QNetworkAccessManager network;
    // Only its lifetime matters: coroutines keep a weak_ptr to it, and the destructor resets it to
    // mark the service gone.
    std::shared_ptr<int> alive = std::make_shared<int>(0);

    // Empty means signed out, including before restore has run.
    std::optional<User> user;
    QString idToken;
    QString refreshToken;
    // Computed from now(), so an injected clock governs when a renewal is due.
    QDateTime idTokenExpires;
    // Non-null exactly while a renewal request is running.
    std::shared_ptr<QPromise<void>> refreshing; // a renewal in flight, awaited by every caller
    QTimer renewTimer;
    // One of "none", "keychain" or "file": where the refresh token was last stored or found.
    QString storage = QStringLiteral("none");
    // In-flight operations compare a copy of it after their awaits and drop results for a session
    // that has since ended or been replaced.
    quint64 sessionGeneration = 0; // bumped on every sign-in and sign-out
    // validIdToken waits on its future until restore or the destructor finishes it.
    QPromise<void> restored;       // finished once the saved session was looked at

    Impl(FirebaseAuth *owner, FirebaseAuthOptions opts) : q(owner), options(std::move(opts))
    {
        // Started at once so the future stays pending until finished, rather than counting as
        // already done.
        restored.start();
        renewTimer.setSingleShot(true);
        // The connection uses q as context, so it ends when the service is destroyed.
        QObject::connect(&renewTimer, &QTimer::timeout, q, [this] { renewInBackground(); });
    }

    // options.clock lets a caller inject time; otherwise UTC wall time is used.
    QDateTime now() const { return options.clock ? options.clock() : QDateTime::currentDateTimeUtc(); }

    QString base(const char *service) const
    {
        if (!options.emulatorHost.isEmpty())
            return QStringLiteral("http://%1/%2/v1/").arg(options.emulatorHost, QLatin1String(service));
        return QStringLiteral("https://%1/v1/").arg(QLatin1String(service));
    }
    QUrl identityUrl(const char *method) const
    {
        // method is appended to the base, e.g. "accounts:signInWithPassword", and the API key goes
        // in the key query item.
        QUrl url(base("identitytoolkit.googleapis.com") + QLatin1String(method));
        url.setQuery(QUrlQuery{{QStringLiteral("key"), options.apiKey}});
        return url;
    }
    QUrl tokenUrl() const
    {
        QUrl url(base("securetoken.googleapis.com") + QLatin1String("token"));
        url.setQuery(QUrlQuery{{QStringLiteral("key"), options.apiKey}});
        return url;
    }

    // ---- requests ----

    // POSTs and returns the JSON answer; a refusal throws AuthError with the mapped code.
    QCoro::Task<QJsonObject> post(QUrl url, QByteArray body, QByteArray contentType)
    {
        // Taken before the await so its expiry afterwards shows whether the service was destroyed
        // meanwhile.
        const std::weak_ptr<int> token = alive;
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        // A request that transfers nothing for 30 seconds is aborted and surfaces as a network
        // failure below.
        request.setTransferTimeout(30000);
        QNetworkReply *reply = network.post(request, body);
        co_await reply;
        // deleteLater leaves the reply readable for the rest of this function.
        reply->deleteLater();
        // The destructor aborts pending replies, which resumes this coroutine; it must stop here
        // before touching any member.
        if (token.expired())
            failClosed();
        const QByteArray data = reply->readAll();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QJsonDocument doc = QJsonDocument::fromJson(data);
        // Success requires both HTTP 200 and a JSON object body.
        if (status == 200 && doc.isObject())
            co_return doc.object();
        if (doc.isObject() && doc.object().value(QStringLiteral("error")).isObject()) {
            const QJsonObject e = doc.object().value(QStringLiteral("error")).toObject();
            const QString message = e.value(QStringLiteral("message")).toString();
            // The text after the first colon becomes the message. Example: "WEAK_PASSWORD :
            // Password should be at least 6 characters" gives code weak-password and message
            // "Password should be at least 6 characters"; with no colon the whole message is kept.
            const QString detail = message.section(QLatin1Char(':'), 1).trimmed();
            fail(firebaseErrorCode(message), detail.isEmpty() ? message : detail);
        }
        // Status 0 means no HTTP answer arrived (unreachable host, timeout, abort), which is
        // reported as a network failure.
        if (reply->error() != QNetworkReply::NoError && status == 0)
            fail(QStringLiteral("network-request-failed"), reply->errorString());
        // Anything else, such as a non-JSON 500 page, becomes "internal" with its status.
        fail(QStringLiteral("internal"), QStringLiteral("unexpected answer from the account service (HTTP %1)").arg(status));
    }

    // Sends body as compact JSON to the identity endpoint named by method.
    QCoro::Task<QJsonObject> identity(const char *method, QJsonObject body)
    {
        QCoro::Task<QJsonObject> call = post(identityUrl(method), QJsonDocument(body).toJson(QJsonDocument::Compact),
                                             QByteArrayLiteral("application/json"));
        co_return co_await std::move(call);
    }

    // ---- the session ----

    // The lifetime of a new ID token: the service gives seconds as a text ("3600"), its
    // emulator sometimes as a number.
    static qint64 lifetime(const QJsonValue &v)
    {
        // Example: "3600" or 3600.0 both give 3600; a missing, zero, negative or unparseable value
        // falls back to 3600.
        const qint64 secs = v.isString() ? v.toString().toLongLong() : qint64(v.toDouble());
        return secs > 0 ? secs : 3600;
    }

    void takeTokens(const QString &id, const QString &refresh, qint64 expiresInSecs)
    {
        idToken = id;
        // An answer without a refresh token keeps the current one.
        if (!refresh.isEmpty())
            refreshToken = refresh;
        idTokenExpires = now().addSecs(expiresInSecs);
        // Renewed ahead of time while the program runs, so calls rarely wait for it.
        const qint64 ms = std::max<qint64>(0, (expiresInSecs - kRefreshMarginSecs) * 1000);
        // QTimer takes an int, so very long lifetimes are clamped to its maximum.
        renewTimer.start(int(std::min<qint64>(ms, std::numeric_limits<int>::max())));
    }

    // Does nothing when signed out or when nothing changed, so a late answer can neither sign
    // someone in again nor emit userChanged needlessly.
    void setUser(const User &updated)
    {
        if (user && *user != updated) {
            user = updated;
            saveProfile();
            Q_EMIT q->userChanged();
        }
    }

    // A new signed-in user: kept, saved and announced.
    User startSession(const QJsonObject &answer)
    {
        // Bumped first, so any renewal or reload still running for the previous session sees the
        // change and discards its result.
        ++sessionGeneration;
        user = userFromJson(answer);
        takeTokens(answer.value(QStringLiteral("idToken")).toString(), answer.value(QStringLiteral("refreshToken")).toString(),
                   lifetime(answer.value(QStringLiteral("expiresIn"))));
        // Only the profile is written here; callers save the refresh token afterwards with
        // saveRefreshToken.
        saveProfile();
        // Marks the service ready and emits authStateChanged to subscribers.
        q->announceState();
        Q_EMIT q->credentialsChanged();
        return *user;
    }

    void endSession()
    {
        // Already signed out: no events, no bump, no file removal, so repeated sign-outs stay
        // quiet.
        if (!user)
            return;
        ++sessionGeneration;
        user.reset();
        idToken.clear();
        refreshToken.clear();
        renewTimer.stop();
        // Removes the profile file, the token file and the keychain entry, and sets storage to
        // "none".
        forgetSession();
        q->announceState();
        Q_EMIT q->credentialsChanged();
    }

    // Throws no-current-user, letting an operation fail before any request.
    const User &requireUser() const
    {
        if (!user)
            fail(QStringLiteral("no-current-user"), QStringLiteral("No user is signed in."));
        return *user;
    }

    // Renews the ID token with the refresh token; concurrent callers share one request.
    QCoro::Task<> refresh()
    {
        // Joiners wait for the running renewal's future and then return normally, even if that
        // renewal failed; they read whatever idToken holds afterwards.
        if (refreshing) {
            const QFuture<void> pending = refreshing->future();
            co_await pending;
            co_return;
        }
        qCDebug(lcFirebaseAuth) << "renewing the ID token";
        // The promise is stored before the first await, so a caller arriving during the request
        // joins it instead of sending a second one.
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        refreshing = promise;
        const std::weak_ptr<int> token = alive;
        // Compared after the answer, so tokens for a session that ended or was replaced meanwhile
        // are not applied.
        const quint64 generation = sessionGeneration;
        std::optional<AuthError> failure;
        try {
            // Form-encoded refresh grant, as the token endpoint expects, unlike the JSON identity
            // calls.
            QUrlQuery form;
            form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
            form.addQueryItem(QStringLiteral("refresh_token"), refreshToken);
            QCoro::Task<QJsonObject> call = post(tokenUrl(), form.toString(QUrl::FullyEncoded).toUtf8(),
                                                 QByteArrayLiteral("application/x-www-form-urlencoded"));
            const QJsonObject answer = co_await std::move(call);
            if (token.expired())
                failClosed();
            // Tokens are taken only if the same session is still signed in; a sign-out during the
            // request drops them.
            if (generation == sessionGeneration && user) {
                // The token endpoint answers with snake_case keys (id_token, refresh_token,
                // expires_in), unlike the identity endpoints.
                takeTokens(answer.value(QStringLiteral("id_token")).toString(), answer.value(QStringLiteral("refresh_token")).toString(),
                           lifetime(answer.value(QStringLiteral("expires_in"))));
                // The saved refresh token is rewritten only when the answer carried a non-empty
                // new one.
                if (answer.value(QStringLiteral("refresh_token")).toString() != QString())
                    saveRefreshToken();
                Q_EMIT q->idTokenRefreshed();
            }
        } catch (const AuthError &e) {
            // The error is kept so the promise can be finished and refreshing cleared before it is
            // rethrown.
            failure = e;
        }
        // Finishing wakes every joined caller, whether or not the renewal succeeded.
        promise->finish();
        if (token.expired())
            failClosed();
        // Cleared so the next caller starts a fresh request instead of awaiting a finished one.
        refreshing.reset();
        if (failure) {
            // These codes mean the service no longer accepts the session, so it ends locally;
            // others, such as network failures, keep it for a later attempt.
            const QString &code = failure->code();
            // The session is over at the service (expired, revoked, account gone): signed out.
            if (code == QLatin1String("user-token-expired") || code == QLatin1String("invalid-user-token")
                || code == QLatin1String("user-disabled") || code == QLatin1String("user-not-found"))
                endSession();
            throw *failure;
        }
    }

    // Returns a current ID token, renewing it if needed or when force is set; an empty string
    // means nobody is signed in.
    QCoro::Task<QString> validIdToken(bool force)
    {
        // Until restore has run, user is still empty, so a call made right at start would
        // otherwise wrongly see nobody signed in.
        if (!q->isReady()) {
            // Calls made right at start (the command line) wait for the saved session.
            const std::weak_ptr<int> token = alive;
            // Finished by restore, or by the destructor, in which case the expiry check below
            // throws.
            const QFuture<void> restoring = restored.future();
            co_await restoring;
            if (token.expired())
                failClosed();
        }
        // Signed out is not an error here: callers receive an empty token.
        if (!user)
            co_return QString();
        const std::weak_ptr<int> token = alive;
        // Example: a token with 240 seconds left is renewed, since 240 < 300. After restore
        // idToken is empty, so the first use always renews.
        if (force || idToken.isEmpty() || now().secsTo(idTokenExpires) < kRefreshMarginSecs) {
            QCoro::Task<> renewal = refresh();
            co_await std::move(renewal);
            if (token.expired())
                failClosed();
        }
        // A copy: QCoro's co_return of an lvalue moves from it.
        co_return QString(idToken);
    }

    // Driven by renewTimer; failures are only logged, and those that end the session have already
    // signed out inside refresh.
    QCoro::Task<> renewInBackground()
    {
        qCDebug(lcFirebaseAuth) << "renewing ahead of time";
        try {
            QCoro::Task<> renewal = refresh();
            co_await std::move(renewal);
        } catch (const AuthError &e) {
            qCInfo(lcFirebaseAuth) << "renewing the sign-in failed:" << e.code();
        }
    }

    QCoro::Task<> updateProfileField(const char *field, const char *attribute, QString value)
    {
        // Fails before any request when nobody is signed in.
        requireUser();
        const std::weak_ptr<int> token = alive;
        QCoro::Task<QString> pending = validIdToken(false);
        const QString id = co_await std::move(pending);
        if (token.expired())
            failClosed();
        QJsonObject body{{QStringLiteral("idToken"), id}};
        // An empty value removes the attribute instead of storing an empty one; e.g.
        // updateDisplayName("") sends deleteAttribute ["DISPLAY_NAME"].
        if (value.isEmpty())
            body.insert(QStringLiteral("deleteAttribute"), QJsonArray{QLatin1String(attribute)});
        else
            body.insert(QLatin1String(field), value);
        QCoro::Task<QJsonObject> call = identity("accounts:update", body);
        co_await std::move(call);
        if (token.expired())
            failClosed();
        // A sign-out during the request leaves nothing to update locally.
        if (!user)
            co_return;
        User updated = *user;
        (QLatin1String(field) == QLatin1String("displayName") ? updated.displayName : updated.photoUrl) = value;
        // setUser saves the profile and emits userChanged only if the value really changed.
        setUser(updated);
    }

    // ---- saving the session ----

    QString profilePath() const { return QDir(options.sessionDir).filePath(QStringLiteral("session-%1.json").arg(options.client)); }
    // Named per client, so different programs sharing the folder keep separate sessions.
    QString tokenFilePath() const { return QDir(options.sessionDir).filePath(QStringLiteral("session-%1.token").arg(options.client)); }
    // Example shape: "<projectId>/<client>/" followed by the first 16 hex characters of the
    // SHA-256 of the absolute session folder path.
    QString keychainKey() const
    {
        // Per project, program and data folder: a test or a second installation has its own.
        const QByteArray folder = QCryptographicHash::hash(QDir(options.sessionDir).absolutePath().toUtf8(), QCryptographicHash::Sha256);
        return QStringLiteral("%1/%2/%3").arg(options.projectId, options.client, QString::fromLatin1(folder.toHex().left(16)));
    }

    // The folder is made owner-only on every save, not just when created.
    void ensureDir() const
    {
        QDir().mkpath(options.sessionDir);
        ::chmod(QFile::encodeName(options.sessionDir).constData(), 0700);
    }

    // Without a session folder nothing is written, and the session lasts only while the program
    // runs.
    void saveProfile()
    {
        if (!user || options.sessionDir.isEmpty())
            return;
        ensureDir();
        writePrivateFile(profilePath(), QJsonDocument(userToJson(*user)).toJson(QJsonDocument::Compact));
    }

    QCoro::Task<> saveRefreshToken()
    {
        if (options.sessionDir.isEmpty())
            co_return;
        // Copied before the await so a renewal or sign-out meanwhile cannot change what is being
        // saved.
        const QString tokenToSave = refreshToken;
        const quint64 generation = sessionGeneration;
        const std::weak_ptr<int> token = alive;
        QString problem = QStringLiteral("turned off");
        if (options.useKeychain) {
            // autoDelete frees the job once it has emitted finished.
            auto *job = new QKeychain::WritePasswordJob(kKeychainService);
            job->setAutoDelete(true);
            job->setKey(keychainKey());
            job->setTextData(tokenToSave);
            job->start();
            co_await qCoro(job, &QKeychain::Job::finished);
            // The service was destroyed during the keychain write: nothing more is touched.
            if (token.expired())
                co_return;
            // With the token in the keychain, any older file copy is removed so only one copy
            // remains.
            if (job->error() == QKeychain::NoError) {
                storage = QStringLiteral("keychain");
                QFile::remove(tokenFilePath());
                co_return;
            }
            problem = job->errorString();
        }
        // The keychain is off or failed; if the session changed meanwhile, this older token is not
        // written to the file.
        if (generation != sessionGeneration)
            co_return;
        ensureDir();
        if (writePrivateFile(tokenFilePath(), tokenToSave.toUtf8())) {
            // The warning appears only when storage switches to the file, not on every later save.
            if (storage != QLatin1String("file") && options.useKeychain)
                qCWarning(lcFirebaseAuth).noquote()
                    << "no system keychain is available (" + problem + "); the sign-in is kept in" << tokenFilePath()
                    << "which only this user can read";
            storage = QStringLiteral("file");
        } else {
            qCWarning(lcFirebaseAuth).noquote() << "the sign-in could not be saved in" << tokenFilePath();
        }
    }

    QCoro::Task<> forgetSession()
    {
        // Set before the early return, so sessionStorage reports "none" even without a session
        // folder.
        storage = QStringLiteral("none");
        if (options.sessionDir.isEmpty())
            co_return;
        QFile::remove(profilePath());
        QFile::remove(tokenFilePath());
        // The keychain entry is removed even if it was never written; only the finished signal is
        // awaited.
        if (options.useKeychain) {
            auto *job = new QKeychain::DeletePasswordJob(kKeychainService);
            job->setAutoDelete(true);
            job->setKey(keychainKey());
            job->start();
            co_await qCoro(job, &QKeychain::Job::finished);
        }
    }

    // At start: the saved user is signed in again at once (as the SDKs do); the token is
    // renewed on first use, and a session the service no longer accepts ends then.
    QCoro::Task<> restore()
    {
        // Reads the saved profile and refresh token, signs the saved user in without a request,
        // then marks the service ready.
        const std::weak_ptr<int> token = alive;
        std::optional<User> saved;
        QString savedToken;
        if (!options.sessionDir.isEmpty()) {
            QFile f(profilePath());
            if (f.open(QIODevice::ReadOnly)) {
                const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
                // A profile without a uid is ignored, leaving the user signed out.
                if (doc.isObject() && !doc.object().value(QStringLiteral("uid")).toString().isEmpty())
                    saved = userFromJson(doc.object());
            }
        }
        // The keychain is read only when a profile was found, since a token alone cannot restore a
        // session.
        if (saved && options.useKeychain) {
            auto *job = new QKeychain::ReadPasswordJob(kKeychainService);
            job->setAutoDelete(true);
            job->setKey(keychainKey());
            job->start();
            co_await qCoro(job, &QKeychain::Job::finished);
            if (token.expired())
                co_return;
            // A keychain error leaves savedToken empty, so the file below is tried next.
            if (job->error() == QKeychain::NoError) {
                savedToken = job->textData();
                storage = QStringLiteral("keychain");
            }
        }
        if (saved && savedToken.isEmpty()) {
            QFile f(tokenFilePath());
            if (f.open(QIODevice::ReadOnly)) {
                // Trimmed, so a stray trailing newline in the file does not become part of the
                // token.
                savedToken = QString::fromUtf8(f.readAll()).trimmed();
                storage = QStringLiteral("file");
            }
        }
        // If a sign-in completed while the keychain was being read, that newer session keeps
        // priority over the saved one.
        if (!user && saved && !savedToken.isEmpty()) {
            user = saved;
            // Only the refresh token is restored; idToken stays empty, so the first validIdToken
            // call renews it.
            refreshToken = savedToken;
        }
        // A sign-in that finished first has already announced the state, so it is not announced
        // twice.
        if (!q->isReady())
            q->announceState();
        // Releases calls waiting in validIdToken.
        restored.finish();
    }
};

// restore is deferred through the event loop, so an owner that subscribes right after construction
// still gets the first state event.
FirebaseAuth::FirebaseAuth(FirebaseAuthOptions options, QObject *parent)
    : AuthService(parent), d(std::make_unique<Impl>(this, std::move(options)))
{
    // The first state event comes from the event loop, after the owner subscribed.
    QTimer::singleShot(0, this, [this] { d->restore(); });
}

FirebaseAuth::~FirebaseAuth()
{
    // Reset first, so every coroutine resumed by the steps below sees the service gone.
    d->alive.reset();
    // Wakes calls waiting for the saved session; they then find alive expired and throw.
    d->restored.finish();
    // Pending requests end now; their coroutines see the service gone and touch nothing.
    const auto replies = d->network.findChildren<QNetworkReply *>();
    // Aborting finishes each pending reply, which resumes its post coroutine; that coroutine sees
    // alive expired and throws instead of reading freed state.
    for (QNetworkReply *r : replies)
        r->abort();
}

std::optional<User> FirebaseAuth::currentUser() const
{
    return d->user;
}

// "none", "keychain" or "file".
QString FirebaseAuth::sessionStorage() const
{
    return d->storage;
}

// Empty when nobody is signed in; forceRefresh renews even a token that is still fresh.
QCoro::Task<QString> FirebaseAuth::idToken(bool forceRefresh)
{
    QCoro::Task<QString> pending = d->validIdToken(forceRefresh);
    co_return co_await std::move(pending);
}

QCoro::Task<User> FirebaseAuth::signIn(QString email, QString password)
{
    // Both inputs are checked locally before the request is sent.
    checkEmail(email);
    checkPasswordGiven(password);
    const std::weak_ptr<int> token = d->alive;
    QCoro::Task<QJsonObject> call = d->identity("accounts:signInWithPassword",
        QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), password},
                    {QStringLiteral("returnSecureToken"), true}});
    QJsonObject answer = co_await std::move(call);
    if (token.expired())
        failClosed();
    // The sign-in answer lacks the verified flag and the photo. The new ID token carries both
    // (the service signs them into it): read from there, the sign-in costs one round trip;
    // a token without them leaves it to a lookup.
    const QString id = answer.value(QStringLiteral("idToken")).toString();
    // An unreadable token yields empty claims and so takes the lookup path below.
    const QJsonObject claims = idTokenClaims(id);
    // The presence of a boolean email_verified claim decides whether the claims are trusted as the
    // profile.
    if (claims.value(QStringLiteral("email_verified")).isBool()) {
        answer.insert(QStringLiteral("emailVerified"), claims.value(QStringLiteral("email_verified")));
        // A missing claim becomes an empty string rather than leaving the key out.
        answer.insert(QStringLiteral("photoUrl"), claims.value(QStringLiteral("picture")).toString());
        answer.insert(QStringLiteral("displayName"), claims.value(QStringLiteral("name")).toString());
        if (claims.value(QStringLiteral("email")).isString())
            answer.insert(QStringLiteral("email"), claims.value(QStringLiteral("email")));
    } else {
        // Fallback: one extra round trip to fetch the profile with the new ID token.
        QCoro::Task<QJsonObject> lookup = d->identity("accounts:lookup", QJsonObject{{QStringLiteral("idToken"), id}});
        const QJsonObject profile = co_await std::move(lookup);
        if (token.expired())
            failClosed();
        const QJsonObject first = profile.value(QStringLiteral("users")).toArray().first().toObject();
        // These four keys from the lookup override the sign-in answer.
        for (const char *key : {"email", "displayName", "photoUrl", "emailVerified"})
            answer.insert(QLatin1String(key), first.value(QLatin1String(key)));
    }
    // The session starts only after the profile is complete, so observers see the final values.
    const User signedIn = d->startSession(answer);
    // Saved before the operation ends, so that a program that quits right after (the
    // command line) still finds the session next time.
    QCoro::Task<> saving = d->saveRefreshToken();
    // Awaited here, unlike the renewal-time saves.
    co_await std::move(saving);
    co_return signedIn;
}

QCoro::Task<User> FirebaseAuth::createAccount(QString email, QString password)
{
    checkEmail(email);
    checkPasswordGiven(password);
    const std::weak_ptr<int> token = d->alive;
    QCoro::Task<QJsonObject> call = d->identity("accounts:signUp",
        QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), password},
                    {QStringLiteral("returnSecureToken"), true}});
    QJsonObject answer = co_await std::move(call);
    if (token.expired())
        failClosed();
    // A freshly created account is unverified, so no lookup is needed; name and photo start empty.
    answer.insert(QStringLiteral("emailVerified"), false);
    const User signedIn = d->startSession(answer);
    QCoro::Task<> saving = d->saveRefreshToken();
    co_await std::move(saving);
    co_return signedIn;
}

// Local only: no request is sent, and signing out while signed out does nothing.
QCoro::Task<> FirebaseAuth::signOut()
{
    d->endSession();
    co_return;
}

// The service sends the verification mail to the signed-in user's address, identified by the ID
// token.
QCoro::Task<> FirebaseAuth::sendEmailVerification()
{
    d->requireUser();
    const std::weak_ptr<int> token = d->alive;
    QCoro::Task<QString> pending = d->validIdToken(false);
    const QString id = co_await std::move(pending);
    if (token.expired())
        failClosed();
    QCoro::Task<QJsonObject> call = d->identity("accounts:sendOobCode",
        QJsonObject{{QStringLiteral("requestType"), QStringLiteral("VERIFY_EMAIL")}, {QStringLiteral("idToken"), id}});
    co_await std::move(call);
}

QCoro::Task<> FirebaseAuth::reload()
{
    d->requireUser();
    const std::weak_ptr<int> token = d->alive;
    // Compared after the lookup so an answer for a session that ended or changed meanwhile is
    // dropped.
    const quint64 generation = d->sessionGeneration;
    try {
        QCoro::Task<QString> pending = d->validIdToken(false);
        const QString id = co_await std::move(pending);
        if (token.expired())
            failClosed();
        QCoro::Task<QJsonObject> call = d->identity("accounts:lookup", QJsonObject{{QStringLiteral("idToken"), id}});
        const QJsonObject answer = co_await std::move(call);
        if (token.expired())
            failClosed();
        const QJsonArray users = answer.value(QStringLiteral("users")).toArray();
        if (generation != d->sessionGeneration)
            co_return;
        // The service knows no such account any more, so the session ends here.
        if (users.isEmpty()) {
            d->endSession();
            co_return;
        }
        // Captured before setUser, to detect the change from unverified to verified.
        const bool wasVerified = d->user && d->user->emailVerified;
        d->setUser(userFromJson(users.first().toObject()));
        // Example: the user verifies by mail and then reloads; the flag goes from false to true,
        // so a new token is forced.
        if (!wasVerified && d->user && d->user->emailVerified) {
            // The ID token says whether the address is verified, and the database's access
            // rules go by it: a token from before the verification is replaced at once.
            QCoro::Task<> renewal = d->refresh();
            co_await std::move(renewal);
            if (token.expired())
                failClosed();
            // Emitted only if the session is still the same after the renewal.
            if (generation == d->sessionGeneration)
                Q_EMIT credentialsChanged();
        }
    } catch (const AuthError &e) {
        // An account removed or a session revoked elsewhere ends the session here, as the
        // embedded accounts do; anything else is reported.
        if (token.expired() || e.code() == QLatin1String("user-not-found") || e.code() == QLatin1String("user-token-expired")
            || e.code() == QLatin1String("invalid-user-token") || e.code() == QLatin1String("user-disabled")) {
            // A destroyed service must not be touched, so the session is ended only while it is
            // alive.
            if (!token.expired())
                d->endSession();
            co_return;
        }
        throw;
    }
}

// Sends displayName, or deletes DISPLAY_NAME when name is empty.
QCoro::Task<> FirebaseAuth::updateDisplayName(QString name)
{
    QCoro::Task<> call = d->updateProfileField("displayName", "DISPLAY_NAME", name);
    co_await std::move(call);
}

// Sends photoUrl, or deletes PHOTO_URL when url is empty.
QCoro::Task<> FirebaseAuth::updatePhotoUrl(QString url)
{
    QCoro::Task<> call = d->updateProfileField("photoUrl", "PHOTO_URL", url);
    co_await std::move(call);
}

QCoro::Task<> FirebaseAuth::updatePassword(QString newPassword)
{
    d->requireUser();
    // Only an empty password is refused here.
    checkPasswordGiven(newPassword);
    const std::weak_ptr<int> token = d->alive;
    QCoro::Task<QString> pending = d->validIdToken(false);
    const QString id = co_await std::move(pending);
    if (token.expired())
        failClosed();
    QCoro::Task<QJsonObject> call = d->identity("accounts:update",
        QJsonObject{{QStringLiteral("idToken"), id}, {QStringLiteral("password"), newPassword},
                    {QStringLiteral("returnSecureToken"), true}});
    const QJsonObject answer = co_await std::move(call);
    if (token.expired())
        failClosed();
    // A password change revokes the older tokens: the new ones keep this session going.
    if (d->user && answer.contains(QStringLiteral("idToken"))) {
        d->takeTokens(answer.value(QStringLiteral("idToken")).toString(), answer.value(QStringLiteral("refreshToken")).toString(),
                      Impl::lifetime(answer.value(QStringLiteral("expiresIn"))));
        d->saveRefreshToken();
    }
}

// Needs no signed-in user; the address is checked locally before the request.
QCoro::Task<> FirebaseAuth::sendPasswordResetEmail(QString email)
{
    checkEmail(email);
    QCoro::Task<QJsonObject> call = d->identity("accounts:sendOobCode",
        QJsonObject{{QStringLiteral("requestType"), QStringLiteral("PASSWORD_RESET")}, {QStringLiteral("email"), email}});
    co_await std::move(call);
}

} // namespace zuvek::auth
