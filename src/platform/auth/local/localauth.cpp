/*
 * Implements the account service on a local accounts file and writes verification and reset codes
 * as mail into a local maildir instead of sending them. Impl holds the Database, the Maildir and
 * this instance's signed-in user. A session is a sessions row keyed by the client name, so each
 * client keeps its own sign-in. Password hashing and checking run on the thread pool and are
 * awaited; since the object may be destroyed meanwhile, each coroutine guards itself with a
 * QPointer and re-reads rows after the wait. Action codes are stored as digests and consumed at
 * most once inside a write transaction.
 */
#include "localauth.h"

#include "accountsdb.h"
#include "auth/accountrules.h"
#include "maildir.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QPointer>
#include <QTimeZone>
#include <QtConcurrent/QtConcurrentRun>
#include <sodium.h>

namespace zuvek::auth {

using local::Database;
using local::Statement;
using local::Transaction;

namespace {

// Five minutes: updatePassword refuses a sign-in older than this, so a sign-in at 0 ms allows a
// change up to 300000 ms.
constexpr qint64 kRecentSignInMs = 5 * 60 * 1000;
// One hour: applyCode compares with >=, so a code created at t is accepted until t + 3599999 ms
// and has expired from t + 3600000 ms.
constexpr qint64 kCodeLifetimeMs = 60 * 60 * 1000;

// The two kind values allowed by the CHECK constraint on action_codes.
const QString kVerify = QStringLiteral("verify");
const QString kReset = QStringLiteral("reset");

[[noreturn]] void fail(const char *code, const char *message)
{
    throw AuthError(QString::fromLatin1(code), QString::fromUtf8(message));
}

[[noreturn]] void failClosed()
{
    // Raised after an await when the LocalAuth was destroyed meanwhile, so d must not be touched.
    fail("internal", "The account service was closed before the operation finished.");
}

void checkEmail(const QString &email)
{
    if (!isValidEmail(email))
        fail("invalid-email", "The e-mail address is not valid.");
}

// The address as the accounts hold, compare and report it: in lower case, as the cloud
// service reports an address whatever the case it was typed in at sign-up or sign-in.
QString emailKey(const QString &email)
{
    return email.toLower();
}

void checkNewPassword(const QString &password)
{
    if (password.isEmpty())
        fail("missing-password", "Enter a password.");
    if (passwordTooShort(password))
        fail("weak-password", "The password must be at least 6 characters long.");
}

QString randomUid()
{
    // 28 letters and digits, as the cloud service's user ids.
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString uid;
    for (int i = 0; i < 28; ++i)
        uid += QLatin1Char(alphabet[randombytes_uniform(sizeof alphabet - 1)]);
    return uid;
}

QString randomCode()
{
    // 24 random bytes: 32 URL-safe characters.
    QByteArray bytes(24, Qt::Uninitialized);
    randombytes_buf(bytes.data(), size_t(bytes.size()));
    // 24 bytes are a multiple of 3, so base64 gives exactly 32 characters with no padding; the
    // URL-safe alphabet uses "-" and "_", which can be typed on a command line.
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Action codes are stored as digests only: the file alone does not let anyone use them.
QByteArray codeDigest(const QString &code)
{
    const QByteArray in = code.toUtf8();
    unsigned char out[32];
    // An unkeyed 32-byte generic hash, kept as 64 hex characters; it is deterministic, so
    // applyCode finds a code by recomputing its digest.
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char *>(in.constData()), size_t(in.size()),
                       nullptr, 0);
    return QByteArray(reinterpret_cast<const char *>(out), sizeof out).toHex();
}

QByteArray hashNow(const QString &password)
{
    QByteArray utf8 = password.toUtf8();
    // The buffer holds the encoded hash with its parameters and salt, NUL-terminated, so
    // QByteArray(out) takes it up to that NUL.
    char out[crypto_pwhash_STRBYTES];
    const int rc = crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                     crypto_pwhash_MEMLIMIT_INTERACTIVE);
    // The UTF-8 copy is wiped whether or not hashing succeeded; a failure (rc != 0) gives an empty
    // array, which callers report as an "internal" error.
    sodium_memzero(utf8.data(), size_t(utf8.size()));
    return rc == 0 ? QByteArray(out) : QByteArray();
}

// Argon2id runs on the thread pool: it takes a noticeable fraction of a second and
// 64 MiB, which must not stall the event loop.
QFuture<QByteArray> hashPassword(const QString &password)
{
    return QtConcurrent::run([password] { return hashNow(password); });
}

// Checks `password` against `hash`; with no hash (an unknown address) it checks against
// a throw-away hash so that both cases cost the same time.
QFuture<bool> verifyPassword(const QByteArray &hash, const QString &password)
{
    return QtConcurrent::run([hash, password] {
        // The dummy hash is made once per process, on the first call, from random bytes;
        // initialising a function-local static is thread-safe in C++.
        static const QByteArray dummy = [] {
            QByteArray random(32, Qt::Uninitialized);
            randombytes_buf(random.data(), size_t(random.size()));
            return hashNow(QString::fromLatin1(random.toHex()));
        }();
        const QByteArray &stored = hash.isEmpty() ? dummy : hash;
        QByteArray utf8 = password.toUtf8();
        const bool ok = !stored.isEmpty()
            && crypto_pwhash_str_verify(stored.constData(), utf8.constData(), quint64(utf8.size())) == 0;
        sodium_memzero(utf8.data(), size_t(utf8.size()));
        // Requiring a non-empty hash makes an unknown address fail even if the password matched
        // the dummy.
        return ok && !hash.isEmpty();
    });
}

// An accounts row as readAccount fills it; email holds the email_key column, the lower-case
// address.
struct AccountRow {
    QString uid;
    QString email;
    QByteArray hash;
    QString displayName;
    QString photoUrl;
    bool verified = false;

    User toUser() const { return User{uid, email, displayName, photoUrl, verified}; }
};

// Reads the columns uid, email_key, password_hash, display_name, photo_url, verified (in this order).
AccountRow readAccount(const Statement &st)
{
    return AccountRow{st.text(0), st.text(1), st.bytes(2), st.text(3), st.text(4), st.integer(5) != 0};
}

QString accountsPath(const QString &dataDir)
{
    // mkpath also succeeds when the folder already exists; both the accounts file and the mail
    // folder live inside dataDir.
    if (!QDir().mkpath(dataDir))
        throw AuthError(QStringLiteral("internal"), dataDir + QStringLiteral(": cannot create the folder"));
    return QDir(dataDir).filePath(QStringLiteral("accounts.db"));
}

QString verifyBody(const QString &email, const QString &code)
{
    // %1 is the address and %2 the code, each used twice; arg with two strings fills both in one
    // pass, so a "%" inside the address is not substituted again.
    return QStringLiteral(
               "Merhaba,\n"
               "\n"
               "Zuvek Smart Home hesabınızın e-posta adresini (%1) doğrulamak için\n"
               "aşağıdaki komutu çalıştırın:\n"
               "\n"
               "    zuvekctl local apply-code %2\n"
               "\n"
               "Doğrulama kodu: %2\n"
               "Kod 1 saat geçerlidir ve yalnızca bir kez kullanılabilir. Bu isteği siz\n"
               "yapmadıysanız bu iletiyi yok sayabilirsiniz.\n"
               "\n"
               "----\n"
               "\n"
               "Hello,\n"
               "\n"
               "To verify the e-mail address (%1) of your Zuvek Smart Home account,\n"
               "run this command:\n"
               "\n"
               "    zuvekctl local apply-code %2\n"
               "\n"
               "Verification code: %2\n"
               "The code is valid for 1 hour and can be used once. If you did not ask\n"
               "for this, you can ignore this message.\n")
        .arg(email, code);
}

QString resetBody(const QString &email, const QString &code)
{
    return QStringLiteral(
               "Merhaba,\n"
               "\n"
               "Zuvek Smart Home hesabınız (%1) için bir şifre sıfırlama isteği aldık.\n"
               "Yeni şifrenizi bir dosyaya yazın ve şu komutu çalıştırın:\n"
               "\n"
               "    zuvekctl local apply-code %2 --new-password-file DOSYA\n"
               "\n"
               "Sıfırlama kodu: %2\n"
               "Kod 1 saat geçerlidir ve yalnızca bir kez kullanılabilir. Bu isteği siz\n"
               "yapmadıysanız bu iletiyi yok sayabilirsiniz; şifreniz değişmez.\n"
               "\n"
               "----\n"
               "\n"
               "Hello,\n"
               "\n"
               "We received a request to reset the password of your Zuvek Smart Home\n"
               "account (%1). Write the new password into a file and run:\n"
               "\n"
               "    zuvekctl local apply-code %2 --new-password-file FILE\n"
               "\n"
               "Reset code: %2\n"
               "The code is valid for 1 hour and can be used once. If you did not ask\n"
               "for this, you can ignore this message; your password stays as it is.\n")
        .arg(email, code);
}

} // namespace

struct LocalAuth::Impl {
    // db is built from accountsPath, which creates dataDir first, and is declared before maildir,
    // so the folder exists when both are made; a refused accounts file throws out of this
    // constructor.
    Impl(LocalAuth *q, const QString &dataDir, const QString &client)
        : q(q), client(client), db(accountsPath(dataDir)), maildir(QDir(dataDir).filePath(QStringLiteral("mail")))
    {
    }

    LocalAuth *q;
    QString client;
    Database db;
    local::Maildir maildir;
    std::function<QDateTime()> clock;
    // The user this instance treats as signed in; signedInMs is when that sign-in happened,
    // restored from the saved session, and 0 when nobody is signed in.
    std::optional<User> user;
    qint64 signedInMs = 0;

    // The test clock from setClock when set, otherwise UTC now, in milliseconds since the epoch.
    qint64 nowMs() const { return (clock ? clock() : QDateTime::currentDateTimeUtc()).toMSecsSinceEpoch(); }

    std::optional<AccountRow> accountWhere(const char *sql, const QString &value)
    {
        Statement st(db, sql);
        st.bind(value);
        // Only the first row is read; email_key is unique and uid the primary key, so at most one
        // row can match.
        if (!st.next())
            return std::nullopt;
        return readAccount(st);
    }
    std::optional<AccountRow> byEmail(const QString &email)
    {
        return accountWhere("SELECT uid, email_key, password_hash, display_name, photo_url, verified FROM accounts"
                            " WHERE email_key = ?",
                            emailKey(email));
    }
    std::optional<AccountRow> byUid(const QString &uid)
    {
        return accountWhere("SELECT uid, email_key, password_hash, display_name, photo_url, verified FROM accounts"
                            " WHERE uid = ?",
                            uid);
    }

    const User &requireUser() const
    {
        if (!user)
            fail("no-current-user", "No user is signed in.");
        return *user;
    }

    void restoreSession()
    {
        // The join skips a session whose account is gone, so nothing is restored for it.
        Statement st(db, "SELECT a.uid, a.email_key, a.password_hash, a.display_name, a.photo_url, a.verified,"
                         " s.signed_in_ms FROM sessions s JOIN accounts a ON a.uid = s.uid WHERE s.client = ?");
        st.bind(client);
        if (st.next()) {
            user = readAccount(st).toUser();
            signedInMs = st.integer(6);
        }
    }

    User startSession(const AccountRow &account)
    {
        const qint64 now = nowMs();
        // An upsert keeps one session per client name, so signing in again in the same client
        // replaces the previous user instead of adding a row.
        db.exec("INSERT INTO sessions(client, uid, signed_in_ms) VALUES (?, ?, ?)"
                " ON CONFLICT(client) DO UPDATE SET uid = excluded.uid, signed_in_ms = excluded.signed_in_ms",
                client, account.uid, now);
        user = account.toUser();
        signedInMs = now;
        // announceState comes after user and signedInMs are set, so listeners see the new user.
        q->announceState();
        return *user;
    }

    // Forgets the signed-in user of this instance (the saved session is handled by the caller).
    void endSessionLocally()
    {
        // With nobody signed in nothing is announced, so repeated sign-outs emit nothing.
        if (!user)
            return;
        user.reset();
        signedInMs = 0;
        q->announceState();
    }

    // The account was removed or its sessions revoked by another process.
    [[noreturn]] void accountGone()
    {
        endSessionLocally();
        fail("user-not-found", "The account no longer exists; sign in again.");
    }

    void setUser(const User &updated)
    {
        // userChanged is emitted only while a user is signed in and some field actually differs.
        if (user && *user != updated) {
            user = updated;
            Q_EMIT q->userChanged();
        }
    }

    // The checks of a new account, made before the costly hashing.
    void checkNewAccount(const QString &email, const QString &password)
    {
        checkEmail(email);
        checkNewPassword(password);
        // Failing here, before hashing, skips the costly hash for a known duplicate; insertAccount
        // checks again under the lock.
        if (byEmail(email))
            fail("email-already-in-use", "An account with this e-mail address already exists.");
    }

    AccountRow insertAccount(const QString &email, const QByteArray &hash, const QString &displayName, bool verified)
    {
        // An empty hash means hashNow failed.
        if (hash.isEmpty())
            fail("internal", "The password could not be hashed (out of memory).");
        // row.email is already the lower-case key, so both the email and email_key columns get the
        // lower-case address.
        AccountRow row{randomUid(), emailKey(email), hash, displayName, QString(), verified};
        // The lock is taken after hashing, so other processes wait only for the check and the
        // insert.
        Transaction tx(db);
        // Checked again under the write lock: another process may have taken the address.
        if (byEmail(email))
            fail("email-already-in-use", "An account with this e-mail address already exists.");
        db.exec("INSERT INTO accounts(uid, email, email_key, password_hash, display_name, photo_url, verified,"
                " created_ms) VALUES (?, ?, ?, ?, ?, '', ?, ?)",
                row.uid, row.email, row.email, hash, displayName, verified, nowMs());
        tx.commit();
        return row;
    }

    void sendCode(const AccountRow &account, const QString &kind)
    {
        const QString code = randomCode();
        // Any kind other than kReset gets the verification subject and text.
        const bool reset = kind == kReset;
        Transaction tx(db);
        // Only the digest goes into the table; the plain code exists only in the mail.
        db.exec("INSERT INTO action_codes(code_hash, uid, kind, created_ms) VALUES (?, ?, ?, ?)", codeDigest(code),
                account.uid, kind, nowMs());
        local::OutgoingMail mail;
        mail.to = account.email;
        mail.subject = reset ? QStringLiteral("Zuvek Smart Home: şifre sıfırlama")
                             : QStringLiteral("Zuvek Smart Home: e-posta adresinizi doğrulayın");
        mail.date = QDateTime::fromMSecsSinceEpoch(nowMs(), Qt::UTC);
        mail.body = reset ? resetBody(account.email, code) : verifyBody(account.email, code);
        // If delivery throws, the transaction's destructor rolls back and the inserted code is
        // gone.
        maildir.deliver(local::composeMessage(mail));
        // Committed only once the message is in the outbox, so no code exists that nobody got.
        tx.commit();
    }

    // After a password change: the saved sessions of `uid` except `keepClient`'s are revoked
    // (the account is signed out everywhere else, as with the cloud service) and reset codes
    // still outstanding become void.
    void afterPasswordChange(const QString &uid, const QString &keepClient)
    {
        // applyCode passes an empty string here, so every session under a non-empty client name is
        // deleted.
        db.exec("DELETE FROM sessions WHERE uid = ? AND client <> ?", uid, keepClient);
        // Only reset codes are voided; outstanding verification codes stay usable.
        db.exec("UPDATE action_codes SET used = 1 WHERE uid = ? AND kind = 'reset' AND used = 0", uid);
    }
};

LocalAuth::LocalAuth(const QString &dataDir, const QString &client, QObject *parent) : AuthService(parent)
{
    // sodium_init returns 0, or 1 when already initialised, and both are accepted; randombytes and
    // crypto_pwhash are used only after it.
    if (sodium_init() < 0)
        throw AuthError(QStringLiteral("internal"), QStringLiteral("The cryptography library could not start."));
    d = std::make_unique<Impl>(this, dataDir, client);
    d->restoreSession();
    // The state is known now, signed in or not: the service is ready at once, so a sign-in
    // screen can be chosen before the first frame. Subscribers still get the state from the
    // event loop (onAuthStateChanged delivers it to each one).
    if (!isReady())
        announceState();
}

LocalAuth::~LocalAuth() = default;

void LocalAuth::setClock(std::function<QDateTime()> now)
{
    d->clock = std::move(now);
}

std::optional<User> LocalAuth::currentUser() const
{
    return d->user;
}

QCoro::Task<User> LocalAuth::signIn(QString email, QString password)
{
    checkEmail(email);
    if (password.isEmpty())
        fail("missing-password", "Enter a password.");
    // The account is looked up before the wait; an unknown address still runs verification against
    // the dummy hash.
    const auto account = d->byEmail(email);
    QByteArray storedHash;
    if (account)
        storedHash = account->hash;
    QPointer<LocalAuth> self(this);
    // Awaited as a named future: GCC 12 mishandles temporaries made by a conditional
    // inside a co_await expression.
    const QFuture<bool> verification = verifyPassword(storedHash, password);
    // While hashing runs, the event loop continues and may delete this object or change the row.
    const bool ok = co_await verification;
    if (!self)
        failClosed();
    // The row is read again: the password may have been changed meanwhile.
    std::optional<AccountRow> current;
    if (account)
        current = d->byUid(account->uid);
    // Comparing hashes catches a password change during the wait, when the old password matched a
    // hash that no longer applies. All three failures give the same code and message, so the reply
    // does not reveal whether the address exists.
    if (!ok || !current || current->hash != storedHash)
        fail("invalid-credential", "The e-mail address or the password is incorrect.");
    co_return d->startSession(*current);
}

QCoro::Task<User> LocalAuth::createAccount(QString email, QString password)
{
    d->checkNewAccount(email, password);
    QPointer<LocalAuth> self(this);
    const QFuture<QByteArray> hashing = hashPassword(password);
    const QByteArray hash = co_await hashing;
    if (!self)
        failClosed();
    // The new account starts unverified with an empty display name and is saved as this client's
    // session.
    co_return d->startSession(d->insertAccount(email, hash, QString(), false));
}

QCoro::Task<User> LocalAuth::addAccount(QString email, QString password, QString displayName, bool verified)
{
    d->checkNewAccount(email, password);
    QPointer<LocalAuth> self(this);
    const QFuture<QByteArray> hashing = hashPassword(password);
    const QByteArray hash = co_await hashing;
    if (!self)
        failClosed();
    // Unlike createAccount, no session starts, so the current user stays as it was.
    co_return d->insertAccount(email, hash, displayName, verified).toUser();
}

QCoro::Task<> LocalAuth::signOut()
{
    // Signing out with nobody signed in does nothing.
    if (!d->user)
        co_return;
    // Matching the uid as well leaves alone a session that another process has meanwhile given to
    // a different account in this client.
    d->db.exec("DELETE FROM sessions WHERE client = ? AND uid = ?", d->client, d->user->uid);
    d->endSessionLocally();
}

QCoro::Task<> LocalAuth::sendEmailVerification()
{
    const User &user = d->requireUser();
    const auto account = d->byUid(user.uid);
    // A row removed since sign-in ends the local session and reports user-not-found.
    if (!account)
        d->accountGone();
    d->sendCode(*account, kVerify);
    co_return;
}

QCoro::Task<> LocalAuth::reload()
{
    const User &user = d->requireUser();
    const auto account = d->byUid(user.uid);
    Statement session(d->db, "SELECT uid FROM sessions WHERE client = ?");
    session.bind(d->client);
    // The session must still exist for this client and name the same user; a different account
    // signed in here by another process counts as signed out.
    const bool sessionKept = session.next() && session.text(0) == user.uid;
    if (!account || !sessionKept) {
        // Removed or signed out elsewhere (a password reset revokes every session).
        d->endSessionLocally();
        co_return;
    }
    // Picks up changes made elsewhere, such as the verified flag set when a code is applied.
    d->setUser(account->toUser());
}

QCoro::Task<> LocalAuth::updateDisplayName(QString name)
{
    // The user is copied, not referenced, because setUser replaces the object that requireUser
    // returned.
    const User user = d->requireUser();
    // Zero changed rows means the account no longer exists.
    if (d->db.exec("UPDATE accounts SET display_name = ? WHERE uid = ?", name, user.uid) == 0)
        d->accountGone();
    User updated = user;
    updated.displayName = name;
    d->setUser(updated);
    co_return;
}

QCoro::Task<> LocalAuth::updatePhotoUrl(QString url)
{
    const User user = d->requireUser();
    if (d->db.exec("UPDATE accounts SET photo_url = ? WHERE uid = ?", url, user.uid) == 0)
        d->accountGone();
    User updated = user;
    updated.photoUrl = url;
    d->setUser(updated);
    co_return;
}

QCoro::Task<> LocalAuth::updatePassword(QString newPassword)
{
    // Only the uid is kept across the wait; the current user is checked again afterwards.
    const QString uid = d->requireUser().uid;
    checkNewPassword(newPassword);
    // A sign-in at 1000000 ms and a change at 1400000 ms give 400000 > 300000, so the change is
    // refused.
    if (d->nowMs() - d->signedInMs > kRecentSignInMs)
        fail("requires-recent-login", "Changing the password needs a recent sign-in; sign out and sign in again.");
    QPointer<LocalAuth> self(this);
    const QFuture<QByteArray> hashing = hashPassword(newPassword);
    const QByteArray hash = co_await hashing;
    if (!self)
        failClosed();
    // The user may have signed out or switched accounts while hashing ran.
    if (!d->user || d->user->uid != uid)
        fail("no-current-user", "No user is signed in.");
    if (hash.isEmpty())
        fail("internal", "The password could not be hashed (out of memory).");
    bool updated = false;
    {
        Transaction tx(d->db);
        // uid is the primary key, so at most one row changes; zero means the account was removed.
        updated = d->db.exec("UPDATE accounts SET password_hash = ? WHERE uid = ?", hash, uid) == 1;
        if (updated) {
            // This client's own session is kept, so the user stays signed in here.
            d->afterPasswordChange(uid, d->client);
            tx.commit();
        }
    }
    // accountGone runs after the block, so the transaction has already rolled back before the
    // state is announced.
    if (!updated)
        d->accountGone();
}

QCoro::Task<> LocalAuth::sendPasswordResetEmail(QString email)
{
    checkEmail(email);
    // An address without an account is refused, as the cloud service refuses it, and
    // leaves no trace: no code, no mail.
    const auto account = d->byEmail(email);
    if (!account)
        fail("user-not-found", "There is no account with this e-mail address.");
    d->sendCode(*account, kReset);
    co_return;
}

QList<MailInfo> LocalAuth::mail() const
{
    return d->maildir.list();
}

QByteArray LocalAuth::mailMessage(const QString &id) const
{
    return d->maildir.read(id);
}

QCoro::Task<QString> LocalAuth::applyActionCode(QString code, QString newPassword)
{
    // Passes on only the address and drops the flag.
    const AppliedCode applied = co_await applyCode(std::move(code), std::move(newPassword));
    co_return applied.email;
}

QCoro::Task<LocalAuth::AppliedCode> LocalAuth::applyCode(QString code, QString newPassword)
{
    const QByteArray digest = codeDigest(code);
    auto lookUp = [&] {
        Statement st(d->db, "SELECT c.uid, c.kind, c.created_ms, c.used, a.email_key FROM action_codes c"
                            " JOIN accounts a ON a.uid = c.uid WHERE c.code_hash = ?");
        st.bind(digest);
        // An empty code is refused whatever the table holds; an unknown code, a used code, or one
        // whose account is gone (dropped by the join) all give invalid-action-code.
        if (code.isEmpty() || !st.next() || st.integer(3) != 0)
            fail("invalid-action-code", "The code is not valid or has already been used.");
        // Expiry is checked only for an unused code, so a used code never reports as expired.
        if (d->nowMs() - st.integer(2) >= kCodeLifetimeMs)
            fail("expired-action-code", "The code has expired; ask for a new message.");
        return std::tuple{st.text(0), st.text(1), st.text(4)};
    };
    // lookUp captures by reference and throws the error codes itself; for a reset it runs again
    // under the lock.
    const auto [uid, kind, email] = lookUp();

    // Marks the code used; false when another process used it first.
    auto consume = [&] {
        // The used = 0 condition lets only one of two competing applications change a row.
        return d->db.exec("UPDATE action_codes SET used = 1 WHERE code_hash = ? AND used = 0", digest) == 1;
    };

    if (kind == kVerify) {
        Transaction tx(d->db);
        if (!consume())
            fail("invalid-action-code", "The code is not valid or has already been used.");
        // A verification needs no hashing, so the code is consumed and the address verified in one
        // transaction with no wait.
        d->db.exec("UPDATE accounts SET verified = 1 WHERE uid = ?", uid);
        tx.commit();
        co_return AppliedCode{email, false};
    }

    // The new password is checked only for reset codes; a verification code ignores it.
    checkNewPassword(newPassword);
    QPointer<LocalAuth> self(this);
    const QFuture<QByteArray> hashing = hashPassword(newPassword);
    const QByteArray hash = co_await hashing;
    if (!self)
        failClosed();
    if (hash.isEmpty())
        fail("internal", "The password could not be hashed (out of memory).");
    Transaction tx(d->db);
    // Under the write lock, a code used or expired during the hashing makes lookUp throw, and the
    // transaction rolls back.
    lookUp(); // still valid after the wait?
    if (!consume())
        fail("invalid-action-code", "The code is not valid or has already been used.");
    // Following the reset link proves the owner reads the mailbox, so the address counts as verified.
    d->db.exec("UPDATE accounts SET password_hash = ?, verified = 1 WHERE uid = ?", hash, uid);
    // No client is spared: a reset signs the account out everywhere, including here.
    d->afterPasswordChange(uid, QString());
    tx.commit();
    // The local state follows the revoked session when this instance had that account signed in.
    if (d->user && d->user->uid == uid)
        d->endSessionLocally();
    co_return AppliedCode{email, true};
}

} // namespace zuvek::auth
