// The embedded accounts: the shared suite on a temporary data folder, and what only the
// embedded accounts do (the file, restarts, the Maildir outbox, action codes, the clock).

#include "auth/local/localauth.h"
#include "authservice_suite.h"
#include "authtestutil.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <sqlite3.h>

namespace zuvek::test {
namespace {

using auth::AuthError;
using auth::LocalAuth;
using auth::User;

// Each service gets a new temporary folder and so a new accounts file. Nothing outlives the
// backend, so a counter alone makes addresses unique.
class LocalBackend : public AuthBackend {
public:
    std::unique_ptr<auth::AuthService> makeService() override
    {
        dirs_.push_back(std::make_unique<QTemporaryDir>());
        return std::make_unique<LocalAuth>(dirs_.back()->path());
    }
    QString uniqueEmail(const QString &tag) override
    {
        return QStringLiteral("%1.%2@Example.com").arg(tag).arg(++counter_);
    }

private:
    std::vector<std::unique_ptr<QTemporaryDir>> dirs_;
    int counter_ = 0;
};

INSTANTIATE_TEST_SUITE_P(Local, AuthServiceSuite,
                         ::testing::Values(AuthBackendParam{"Local", [] { return std::make_unique<LocalBackend>(); }}),
                         backendName);

// Non-ASCII letters make the UTF-8 and UTF-16 forms of the password differ from a plain byte copy.
const QString kPassword = QStringLiteral("Gizli-Şifre-2024");
// The fixed start of the injected clock. Tests move `now` relative to it to cross the expiry and
// recent-login limits. It is UTC, so the Date header is expected with +0000.
const QDateTime kStart = QDateTime(QDate(2024, 3, 1), QTime(9, 30), Qt::UTC);

// Returns an empty array when the file cannot be opened, so a missing file and an empty one read
// the same.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // ASSERT in a void helper only returns from this helper; the calling test carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Runs SQL on a file directly, as another program would.
void sqlOn(const QString &path, const char *sql)
{
    // A connection of its own, separate from the service's, so a change made here reaches the
    // service only through the file.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    // Freed and closed whether or not the statement failed; sqlite3_free accepts a null pointer.
    sqlite3_free(error);
    sqlite3_close(db);
}

// The one-time code a message carries, from the command it shows.
QString codeIn(const QByteArray &message)
{
    // A code is 32 characters from the base64url alphabet. When there is no match, the result is
    // empty, so checking size 32 also checks that a code was found.
    static const QRegularExpression command(QStringLiteral("zuvekctl local apply-code ([A-Za-z0-9_-]{32})"));
    const auto m = command.match(QString::fromUtf8(message));
    return m.hasMatch() ? m.captured(1) : QString();
}

// The header block of a message as raw lines (continuation lines kept as they are).
QList<QByteArray> headerLines(const QByteArray &message)
{
    // Keeps up to and including the first CRLF of the blank-line separator, so each header line
    // keeps its '\r'. For example, "A: 1\r\nB: 2\r\n\r\nbody" has the separator at index 10.
    // left(12) keeps "A: 1\r\nB: 2\r\n", which splits into "A: 1\r", "B: 2\r" and "".
    QList<QByteArray> lines = message.left(message.indexOf("\r\n\r\n") + 2).split('\n');
    lines.removeLast(); // the empty piece after the last line end
    return lines;
}

// One temporary folder per test, shared by every service the test opens. A second open therefore
// acts as a restart or as another program on the same accounts file.
class LocalAuthTest : public ::testing::Test {
public:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override { drainEvents(); }

    // Every call builds a new service on the same folder. `client` names the program whose session
    // is saved. The clock reads `now` through this fixture, so moving `now` later affects services
    // already open.
    std::unique_ptr<LocalAuth> open(const QString &client = QStringLiteral("app"))
    {
        auto auth = std::make_unique<LocalAuth>(dir.path(), client);
        auth->setClock([this] { return now; });
        return auth;
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    QString accountsFile() const { return path(QStringLiteral("accounts.db")); }

    // The newest message and its code.
    std::pair<QByteArray, QString> newestMail(LocalAuth &auth)
    {
        // mail() lists the newest first, which a test below checks, so first() is the newest. The
        // result is an empty pair when there is no mail.
        const auto list = auth.mail();
        if (list.isEmpty())
            return {};
        const QByteArray raw = auth.mailMessage(list.first().id);
        return {raw, codeIn(raw)};
    }

    QTemporaryDir dir;
    QDateTime now = kStart;
};

TEST_F(LocalAuthTest, AddressIsKeptInLowerCaseAndUniqueWithoutRegardToCase)
{
    auto auth = open();
    const QString typed = QStringLiteral("Zeynep.Kaya@Example.COM");
    const QString kept = QStringLiteral("zeynep.kaya@example.com");
    EXPECT_EQ(run(auth->createAccount(typed, kPassword)).email, kept);
    run(auth->sendEmailVerification());
    EXPECT_EQ(auth->mail().first().to, kept);
    run(auth->signOut());
    EXPECT_EQ(run(auth->signIn(QStringLiteral("ZEYNEP.kaya@example.com"), kPassword)).email, kept);

    // The first service is ended before reopening, so the next open restores the session as a
    // restart would.
    auth.reset();
    EXPECT_EQ(open()->currentUser()->email, kept) << "the restored session";
    // addAccount takes a display name, left empty here, and whether the address counts as
    // verified.
    EXPECT_EQ(run(open()->addAccount(QStringLiteral("Ali.Veli@Example.com"), kPassword, {}, true)).email,
              QStringLiteral("ali.veli@example.com"));
    EXPECT_EQ(errorCodeOf(open()->addAccount(QStringLiteral("ZEYNEP.KAYA@example.com"), kPassword, {}, false)),
              "email-already-in-use");

    // A file written while addresses were kept as typed reports them in lower case too.
    sqlOn(accountsFile(), "UPDATE accounts SET email = 'Zeynep.Kaya@Example.COM'");
    EXPECT_EQ(open()->currentUser()->email, kept);
    EXPECT_EQ(run(open(QStringLiteral("cli"))->signIn(typed, kPassword)).email, kept);
}

TEST_F(LocalAuthTest, SessionSurvivesARestartPerClient)
{
    User user;
    {
        auto auth = open();
        user = run(auth->createAccount(QStringLiteral("ali@example.com"), kPassword));
    }
    {
        auto auth = open();
        EXPECT_EQ(auth->currentUser(), user);
        StateLog log(*auth);
        ASSERT_TRUE(log.waitFor(1));
        drainEvents();
        ASSERT_EQ(log.events.size(), 1u);
        EXPECT_EQ(log.events[0], user);

        // Another program keeps its own session.
        EXPECT_EQ(open(QStringLiteral("cli"))->currentUser(), std::nullopt);
        // Signing out is saved, so the next open starts with nobody and its first event says so.
        run(auth->signOut());
    }
    auto auth = open();
    StateLog log(*auth);
    ASSERT_TRUE(log.waitFor(1));
    EXPECT_EQ(log.events[0], std::nullopt);
    EXPECT_EQ(auth->currentUser(), std::nullopt);
}

TEST_F(LocalAuthTest, VerificationMailCarriesAWorkingOneTimeCode)
{
    auto auth = open();
    const QString email = QStringLiteral("Ayse@Example.com");
    run(auth->createAccount(email, kPassword));
    run(auth->sendEmailVerification());

    const auto list = auth->mail();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].to, email.toLower()) << "as the account reports the address";
    EXPECT_EQ(list[0].subject, QStringLiteral("Zuvek Smart Home: e-posta adresinizi doğrulayın"));
    // The message date comes from the injected clock, not the system time.
    EXPECT_EQ(list[0].date, kStart);
    // Messages are files under mail/new named by their id. mailMessage must give exactly the bytes
    // of that file.
    const QString file = path(QStringLiteral("mail/new/") + list[0].id);
    ASSERT_TRUE(QFile::exists(file));
    const QByteArray raw = fileBytes(file);
    EXPECT_EQ(auth->mailMessage(list[0].id), raw);

    // A well-formed message: ASCII headers with CRLF line ends, the subject in encoded words.
    const auto headers = headerLines(raw);
    QByteArray subject; // unfolded
    bool inSubject = false;
    for (const QByteArray &line : headers) {
        EXPECT_TRUE(line.endsWith('\r')) << line.toStdString();
        // 78 characters plus the '\r' kept by headerLines.
        EXPECT_LE(line.size(), 78 + 1) << line.toStdString();
        // char is compared as signed here, so bytes from 0x80 upward are negative and fail the
        // check. NUL and DEL fail it too.
        EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) { return c > 0 && c < 0x7f; })) << line.toStdString();
        // A line starting with a space continues the previous header. "Subject:" is 8 characters,
        // so mid(8) drops the field name on the first line. The pieces are joined with spaces,
        // which the word matching below skips.
        inSubject = line.startsWith("Subject:") || (inSubject && line.startsWith(' '));
        if (inSubject)
            subject += ' ' + line.mid(line.startsWith(' ') ? 0 : 8).trimmed();
    }
    for (const char *expected : {"From: Zuvek Smart Home <noreply@zuvek.local>\r", "To: ayse@example.com\r",
                                 "Date: Fri, 01 Mar 2024 09:30:00 +0000\r", "MIME-Version: 1.0\r",
                                 "Content-Type: text/plain; charset=UTF-8\r", "Content-Transfer-Encoding: 8bit\r"})
        EXPECT_TRUE(headers.contains(QByteArray(expected))) << expected;
    EXPECT_TRUE(std::any_of(headers.begin(), headers.end(), [](const QByteArray &l) {
        return QRegularExpression(QStringLiteral("^Message-ID: <[^<>@\\s]+@zuvek\\.local>\r$")).match(QString::fromLatin1(l)).hasMatch();
    }));
    // Decoded independently of the service's own reader.
    QByteArray decoded;
    static const QRegularExpression word(QStringLiteral(R"(=\?UTF-8\?B\?([A-Za-z0-9+/=]+)\?=)"));
    // All encoded words are decoded to bytes and joined before any UTF-8 decoding. A character
    // split across two words still comes out whole.
    for (auto it = word.globalMatch(QString::fromLatin1(subject.trimmed())); it.hasNext();)
        decoded += QByteArray::fromBase64(it.next().captured(1).toLatin1());
    EXPECT_EQ(QString::fromUtf8(decoded), list[0].subject);

    const QString code = codeIn(raw);
    ASSERT_EQ(code.size(), 32);
    EXPECT_TRUE(raw.contains("Do\xc4\x9frulama kodu: " + code.toLatin1())) << "the body is UTF-8 in 8bit";

    int changes = 0;
    QObject::connect(auth.get(), &auth::AuthService::userChanged, auth.get(), [&] { ++changes; });
    // applyActionCode returns the address the code was issued for.
    EXPECT_EQ(run(auth->applyActionCode(code)), email.toLower());
    EXPECT_FALSE(auth->currentUser()->emailVerified) << "seen after a reload, as with the cloud service";
    run(auth->reload());
    EXPECT_TRUE(auth->currentUser()->emailVerified);
    // The only userChanged comes from the reload that picked up the verified flag.
    EXPECT_EQ(changes, 1);
    // A code works once; a second use is treated as an unknown code.
    EXPECT_EQ(errorCodeOf(auth->applyActionCode(code)), "invalid-action-code");
}

TEST_F(LocalAuthTest, ResetMailSetsANewPassword)
{
    auto auth = open();
    const QString email = QStringLiteral("Mehmet@Example.com");
    run(auth->addAccount(email, kPassword, {}, false));
    // The reset is requested with the address in upper case and still finds the account.
    run(auth->sendPasswordResetEmail(email.toUpper()));
    const auto [raw, code] = newestMail(*auth);
    ASSERT_EQ(code.size(), 32);
    EXPECT_EQ(auth->mail().first().to, email.toLower());
    EXPECT_TRUE(raw.contains("zuvekctl local apply-code " + code.toLatin1() + " --new-password-file"));

    // A refused password leaves the code usable.
    EXPECT_EQ(errorCodeOf(auth->applyActionCode(code)), "missing-password");
    EXPECT_EQ(errorCodeOf(auth->applyActionCode(code, QStringLiteral("kısa"))), "weak-password");
    EXPECT_EQ(run(auth->applyActionCode(code, QStringLiteral("yeni-şifre-99"))), email.toLower());
    EXPECT_EQ(errorCodeOf(auth->applyActionCode(code, QStringLiteral("başka-şifre-1"))), "invalid-action-code");

    EXPECT_EQ(errorCodeOf(auth->signIn(email, kPassword)), "invalid-credential");
    const User user = run(auth->signIn(email, QStringLiteral("yeni-şifre-99")));
    EXPECT_TRUE(user.emailVerified) << "a used reset code proves the address";
}

TEST_F(LocalAuthTest, CodesExpireAfterAnHour)
{
    auto auth = open();
    run(auth->createAccount(QStringLiteral("zehra@example.com"), kPassword));
    run(auth->sendEmailVerification());
    // The first code is sent at kStart and the second at kStart + 1 s. The second mail does not
    // void the first, which is applied below.
    const QString first = newestMail(*auth).second;
    now = kStart.addSecs(1);
    run(auth->sendEmailVerification());
    const QString second = newestMail(*auth).second;
    ASSERT_FALSE(first.isEmpty());
    ASSERT_NE(first, second);

    // At this moment the first code is 3599 s old and accepted. At kStart + 3601 the second code
    // is exactly 3600 s old and refused.
    now = kStart.addSecs(3600 - 1);
    EXPECT_EQ(errorCodeOf(auth->applyActionCode(first)), "");
    now = kStart.addSecs(3600 + 1);
    EXPECT_EQ(errorCodeOf(auth->applyActionCode(second)), "expired-action-code");
    // A well-formed but never-issued code is invalid, not expired. An empty code is also invalid.
    EXPECT_EQ(errorCodeOf(auth->applyActionCode(QStringLiteral("A").repeated(32))), "invalid-action-code");
    EXPECT_EQ(errorCodeOf(auth->applyActionCode(QString())), "invalid-action-code");
}

TEST_F(LocalAuthTest, ResetForUnknownAddressWritesNothing)
{
    auto auth = open();
    run(auth->addAccount(QStringLiteral("known@example.com"), kPassword, {}, false));
    // The file must be byte-for-byte unchanged, and no mail folder may be created.
    const QByteArray before = fileBytes(accountsFile());
    EXPECT_EQ(errorCodeOf(auth->sendPasswordResetEmail(QStringLiteral("unknown@example.com"))), "user-not-found");
    EXPECT_EQ(fileBytes(accountsFile()), before);
    EXPECT_TRUE(auth->mail().isEmpty());
    EXPECT_FALSE(QDir(path(QStringLiteral("mail"))).exists());
}

TEST_F(LocalAuthTest, PasswordChangeNeedsASignInOfTheLastFiveMinutes)
{
    auto auth = open();
    const QString email = QStringLiteral("can@example.com");
    run(auth->createAccount(email, kPassword));
    // createAccount counts as a sign-in at kStart. A change exactly 300 s later is allowed; at 301
    // s it is refused. The successful change does not restart that window.
    now = kStart.addSecs(5 * 60);
    EXPECT_EQ(errorCodeOf(auth->updatePassword(QStringLiteral("ikinci-şifre"))), "");
    now = kStart.addSecs(5 * 60 + 1);
    EXPECT_EQ(errorCodeOf(auth->updatePassword(QStringLiteral("üçüncü-şifre"))), "requires-recent-login");

    // The sign-in time is part of the saved session.
    auth = open();
    EXPECT_EQ(errorCodeOf(auth->updatePassword(QStringLiteral("üçüncü-şifre"))), "requires-recent-login");
    run(auth->signIn(email, QStringLiteral("ikinci-şifre")));
    EXPECT_EQ(errorCodeOf(auth->updatePassword(QStringLiteral("üçüncü-şifre"))), "");
}

TEST_F(LocalAuthTest, NoPasswordOrCodeIsStoredInTheClear)
{
    const QString passwords[] = {QStringLiteral("İlk-Parola-Ç1"), QStringLiteral("İkinci-Parola-Ç2"),
                                 QStringLiteral("Üçüncü-Parola-Ç3")};
    QStringList codes;
    {
        auto auth = open();
        const QString email = QStringLiteral("selin@example.com");
        run(auth->createAccount(email, passwords[0]));
        run(auth->updatePassword(passwords[1]));
        run(auth->sendEmailVerification());
        codes << newestMail(*auth).second;
        run(auth->sendPasswordResetEmail(email));
        codes << newestMail(*auth).second;
        run(auth->applyActionCode(codes.last(), passwords[2]));
        run(auth->signIn(email, passwords[2]));
    }
    for (const QString &password : passwords) {
        // Every file under the folder is searched, including the mail files and anything the
        // database writes beside accounts.db.
        for (QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString file = it.next();
            const QByteArray bytes = fileBytes(file);
            EXPECT_FALSE(bytes.contains(password.toUtf8())) << file.toStdString();
            // The UTF-16 form is the raw host-order code units, 2 bytes each.
            EXPECT_FALSE(bytes.contains(QByteArray(reinterpret_cast<const char *>(password.utf16()), password.size() * 2)))
                << file.toStdString();
        }
    }
    for (const QString &code : codes) {
        ASSERT_EQ(code.size(), 32);
        // The codes do appear in the mail files, so only the accounts file is searched for them.
        EXPECT_FALSE(fileBytes(accountsFile()).contains(code.toLatin1())) << "action codes are kept as digests";
    }
}

struct DamagedFile {
    const char *name;
    // Builds the bad file at `path`. It takes the fixture so that a case can first let a service
    // create a genuine accounts file.
    std::function<void(LocalAuthTest &, const QString &path)> make;
};

TEST_F(LocalAuthTest, ForeignOrDamagedFileIsRefusedAndLeftAlone)
{
    const DamagedFile cases[] = {
        {"text file", [](LocalAuthTest &, const QString &p) { writeFile(p, QByteArray("not a database\n").repeated(300)); }},
        {"database of another program",
         [](LocalAuthTest &, const QString &p) {
             sqlOn(p, "PRAGMA application_id = 1234; CREATE TABLE notes(t TEXT); INSERT INTO notes VALUES ('x');");
         }},
        {"same tables without our mark",
         [](LocalAuthTest &t, const QString &p) {
             t.open().reset();
             sqlOn(p, "PRAGMA application_id = 0;");
         }},
        {"accounts file of a newer version",
         [](LocalAuthTest &t, const QString &p) {
             t.open().reset();
             sqlOn(p, "PRAGMA user_version = 99;");
         }},
        {"accounts file with a damaged page",
         [](LocalAuthTest &t, const QString &p) {
             {
                 auto auth = t.open();
                 for (int i = 0; i < 3; ++i)
                     run(auth->addAccount(QStringLiteral("user%1@example.com").arg(i), kPassword, {}, false));
             }
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             // The file must be longer than three 4096-byte pages, so the write below overwrites
             // existing bytes and does not extend the file.
             ASSERT_GT(f.size(), 3 * 4096);
             f.seek(4096); // page 2: the accounts table
             f.write(QByteArray(64, '\xA5'));
         }},
    };
    for (const DamagedFile &c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is emptied and recreated for each case, so no file from an earlier case
        // remains.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        c.make(*this, accountsFile());
        const QByteArray before = fileBytes(accountsFile());
        ASSERT_FALSE(before.isEmpty());
        try {
            // Opening must throw. Reaching the next line means the bad file was accepted.
            open();
            ADD_FAILURE() << "opened";
        } catch (const AuthError &e) {
            EXPECT_EQ(e.code(), "internal");
            // The message names the refused file, followed by ": ".
            EXPECT_TRUE(e.message().startsWith(accountsFile() + QStringLiteral(": "))) << e.message().toStdString();
        }
        // The refused file is unchanged, and no other file is left beside it.
        EXPECT_EQ(fileBytes(accountsFile()), before);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("accounts.db")});
    }
}

TEST_F(LocalAuthTest, MailIdsCannotLeaveTheMaildir)
{
    auto auth = open();
    run(auth->addAccount(QStringLiteral("deniz@example.com"), kPassword, {}, false));
    run(auth->sendPasswordResetEmail(QStringLiteral("deniz@example.com")));
    // A readable file inside mail/ but outside new/ and cur/. A bad id must not reach it.
    writeFile(path(QStringLiteral("mail/secret")), "outside new/ and cur/");
    const QString id = auth->mail().first().id;
    // A genuine id works, so the empty results below come from the id check and not from a failing
    // reader.
    EXPECT_FALSE(auth->mailMessage(id).isEmpty());

    // Empty, dot names, parent paths in both separator styles, a detour that leads back into new/,
    // and absolute paths. Each must give an empty result.
    for (const QString &bad : {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("../secret"),
                               QStringLiteral("../../accounts.db"), QStringLiteral("../new/") + id,
                               QStringLiteral("..\\secret"), accountsFile(), QStringLiteral("/etc/hostname")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_TRUE(auth->mailMessage(bad).isEmpty());
    }
}

TEST_F(LocalAuthTest, MailIsListedNewestFirst)
{
    auto auth = open();
    run(auth->createAccount(QStringLiteral("ece@example.com"), kPassword));
    run(auth->sendEmailVerification());
    now = kStart.addSecs(60);
    run(auth->sendPasswordResetEmail(QStringLiteral("ece@example.com")));
    // Sent in the same second as the reset mail, yet expected first, so listing order is not by
    // date alone.
    run(auth->sendEmailVerification()); // same second as the reset mail

    const auto list = auth->mail();
    ASSERT_EQ(list.size(), 3);
    EXPECT_TRUE(list[0].subject.contains(QStringLiteral("doğrulayın")));
    EXPECT_TRUE(list[1].subject.contains(QStringLiteral("şifre sıfırlama")));
    EXPECT_EQ(list[1].date, kStart.addSecs(60));
    EXPECT_EQ(list[2].date, kStart);
}

TEST_F(LocalAuthTest, OperatorAddsAccountsWithoutSigningIn)
{
    auto auth = open();
    StateLog log(*auth);
    // The added account is not signed in. The log holds only the initial event, and currentUser
    // stays empty.
    const User added = run(auth->addAccount(QStringLiteral("Operator@Example.com"), kPassword,
                                            QStringLiteral("Ayşe Yılmaz"), true));
    EXPECT_EQ(added.uid.size(), 28);
    // The uid is 28 ASCII letters or digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{28}$")).match(added.uid).hasMatch());
    drainEvents();
    EXPECT_EQ(auth->currentUser(), std::nullopt);
    EXPECT_EQ(log.events.size(), 1u);

    const User user = run(auth->signIn(QStringLiteral("operator@example.com"), kPassword));
    EXPECT_EQ(user, added);
    EXPECT_EQ(user.displayName, QStringLiteral("Ayşe Yılmaz"));
    EXPECT_TRUE(user.emailVerified);

    struct Case {
        QString email, password;
        const char *code;
    };
    // Each case reuses the checks of sign-up: a case-insensitive duplicate, a five-character
    // password, a host without a dot, and an address carrying a line break.
    for (const Case &c : {Case{QStringLiteral("OPERATOR@example.com"), kPassword, "email-already-in-use"},
                          Case{QStringLiteral("yeni@example.com"), QStringLiteral("12345"), "weak-password"},
                          Case{QStringLiteral("yeni@localhost"), kPassword, "invalid-email"},
                          Case{QStringLiteral("yeni@example.com\r\nBcc: x@example.com"), kPassword, "invalid-email"}}) {
        SCOPED_TRACE(c.email.toStdString());
        EXPECT_EQ(errorCodeOf(auth->addAccount(c.email, c.password, {}, false)), c.code);
    }
}

TEST_F(LocalAuthTest, SessionEndsWhenTheAccountIsRemovedOrThePasswordResetElsewhere)
{
    auto app = open();
    auto cli = open(QStringLiteral("cli"));
    run(app->createAccount(QStringLiteral("a@example.com"), kPassword));
    run(cli->signIn(QStringLiteral("a@example.com"), kPassword));
    run(app->createAccount(QStringLiteral("b@example.com"), kPassword));
    StateLog log(*app);
    ASSERT_TRUE(log.waitFor(1));

    // The account b is removed by another program: the next reload signs out.
    sqlOn(accountsFile(), "PRAGMA foreign_keys = ON; DELETE FROM accounts WHERE email_key = 'b@example.com';");
    // The reload itself succeeds but finds the account gone, signs out and sends one nobody event.
    EXPECT_EQ(errorCodeOf(app->reload()), "");
    EXPECT_EQ(app->currentUser(), std::nullopt);
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_EQ(log.events[1], std::nullopt);

    // A password change signs a@ out of the other programs only.
    run(app->signIn(QStringLiteral("a@example.com"), kPassword));
    // The changing service stays signed in; the cli client's session for the same account ends at
    // its next reload.
    run(app->updatePassword(QStringLiteral("değişmiş-1")));
    run(app->reload());
    EXPECT_TRUE(app->currentUser());
    run(cli->reload());
    EXPECT_EQ(cli->currentUser(), std::nullopt);

    // A password reset signs a@ out of every program.
    run(cli->signIn(QStringLiteral("a@example.com"), QStringLiteral("değişmiş-1")));
    run(app->sendPasswordResetEmail(QStringLiteral("a@example.com")));
    // Applying the reset code signs out the service that applied it at once. The cli client loses
    // its session at its next reload and after a restart.
    run(app->applyActionCode(newestMail(*app).second, QStringLiteral("sıfırlanmış-1")));
    EXPECT_EQ(app->currentUser(), std::nullopt);
    run(cli->reload());
    EXPECT_EQ(cli->currentUser(), std::nullopt);
    EXPECT_EQ(open(QStringLiteral("cli"))->currentUser(), std::nullopt);
}

TEST_F(LocalAuthTest, ConcurrentSignUpsForOneAddressCreateOneAccount)
{
    auto app = open();
    auto cli = open(QStringLiteral("cli"));
    // Both pass the early check, then hash at the same time; the insert decides.
    auto first = app->createAccount(QStringLiteral("same@example.com"), kPassword);
    // Both tasks exist before either is run, so both may pass the early duplicate check. Only one
    // may end in an account.
    auto second = cli->createAccount(QStringLiteral("SAME@example.com"), kPassword);
    QStringList codes{errorCodeOf(std::move(first)), errorCodeOf(std::move(second))};
    // Sorted, so the empty success code comes first whichever service won.
    codes.sort();
    EXPECT_EQ(codes, (QStringList{QString(), QStringLiteral("email-already-in-use")}));
    // Exactly one of the two services ends signed in.
    EXPECT_NE(bool(app->currentUser()), bool(cli->currentUser()));
}

TEST_F(LocalAuthTest, PasswordHashingRunsOffTheEventLoopThread)
{
    auto auth = open();
    auto task = auth->createAccount(QStringLiteral("async@example.com"), kPassword);
    // The task must still be pending right after the call, so the hashing has not finished on the
    // calling thread.
    EXPECT_FALSE(task.isReady()) << "the call returned before the hash was computed";
    const User user = run(std::move(task));
    EXPECT_EQ(auth->currentUser(), user);
}

TEST_F(LocalAuthTest, ServiceDestroyedDuringAnOperation)
{
    auto auth = open();
    auto task = auth->createAccount(QStringLiteral("late@example.com"), kPassword);
    auth.reset();
    // When the service is destroyed before its pending task finishes, the task must end with
    // "internal".
    EXPECT_EQ(errorCodeOf(std::move(task)), "internal");
}

} // namespace
} // namespace zuvek::test
