// zuvekctl's user administration as an administrator and as anyone else: real processes on
// a temporary data folder seeded with the demo accounts.

#include "support/testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Result = zuvek::test::ProcessResult;

// Fixture for the user administration commands. Each test gets a fresh data folder, runs the demo
// seed, and signs in both demo accounts. The administrator is signed in last, so every command in
// a test runs with that session until the test signs in as someone else.
class AdminUserCli : public ::testing::Test {
protected:
    // Every command line carries this path through --data-dir. Runs within one test therefore
    // share accounts, documents, the outbox and the session, while separate tests never share any
    // of them.
    QTemporaryDir dir;
    // Both passwords are read from the demo output in SetUp; OnlyAnAdministratorMayUseThem uses
    // userPassword to sign in again.
    QString adminPassword, userPassword;
    // login fills one of these from the uid in its JSON output, choosing which one by the address.
    QString adminUid, userUid;

    // Runs zuvekctl once and waits for it. stdinData stands in for what a person would type, such
    // as a password line or a y/h answer to a question.
    Result ctl(const QStringList &args, const QByteArray &stdinData = {})
    {
        return zuvek::test::runProcess(QStringLiteral(ZUVEKCTL_PATH),
                                       QStringList{QStringLiteral("--data-dir"), dir.path()} + args, stdinData);
    }
    // Text that is not a JSON object parses to an empty object, so a failed or empty command
    // output makes a comparison fail instead of crashing the test.
    static QJsonObject json(const QString &line) { return QJsonDocument::fromJson(line.toUtf8()).object(); }
    // Returns the `data` member of the profile document. A missing profile gives an empty object,
    // which RoleEmailAndDelete relies on when it checks that a refused delete kept the profile.
    QJsonObject profile(const QString &uid)
    {
        return json(ctl({"doc", "get", "kullanicilar/" + uid}).out).value("data").toObject();
    }
    void login(const QString &email, const QString &password)
    {
        // The password is sent on stdin with a newline, as if typed at the prompt.
        const Result r = ctl({"login", email}, password.toUtf8() + "\n");
        // ASSERT in a void helper only leaves the helper, so a failed login lets the test go on
        // with an empty uid.
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        if (email.startsWith("admin"))
            adminUid = json(r.out).value("uid").toString();
        else
            userUid = json(r.out).value("uid").toString();
    }

    void SetUp() override
    {
        const Result demo = ctl({"demo"});
        ASSERT_EQ(demo.code, 0) << demo.err.toStdString();
        // \s+ accepts any run of spaces or line breaks between the address and "password: ". A
        // missing line leaves an empty capture.
        adminPassword = QRegularExpression("admin@zuvek.local\\s+password: (\\S+)").match(demo.out).captured(1);
        userPassword = QRegularExpression("demo@zuvek.local\\s+password: (\\S+)").match(demo.out).captured(1);
        // Stops here if either password was not found, rather than failing later at login with a
        // less clear message.
        ASSERT_FALSE(adminPassword.isEmpty() || userPassword.isEmpty());
        login("demo@zuvek.local", userPassword);
        login("admin@zuvek.local", adminPassword); // the administrator stays signed in
    }
};

TEST_F(AdminUserCli, ListAndSearchAsTheScreenDoes)
{
    const Result all = ctl({"admin", "user", "list"});
    ASSERT_EQ(all.code, 0) << all.err.toStdString();
    // The list prints one JSON object per line.
    const QStringList lines = all.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // The whole object is compared, so any extra or missing field in a list line fails this check.
    EXPECT_EQ(json(lines[0]), (QJsonObject{{"uid", userUid}, {"ad", "Deniz Yılmaz"}, {"email", "demo@zuvek.local"},
                                           {"rol", "user"}, {"admin", false}})) << "the newest first";
    EXPECT_EQ(json(lines[1]).value("uid").toString(), adminUid);
    EXPECT_TRUE(json(lines[1]).value("admin").toBool());

    // Matching ignores case and looks for the search text anywhere in the name or address. Spaces
    // are kept: " Yıl" matches "Deniz Yılmaz", but "yıl " finds nothing because no space follows
    // those letters. Expected uids are in list order.
    const struct { const char *search; QStringList uids; } cases[] = {
        {"DEMO@", {userUid}},
        {" Yıl", {userUid}},
        {"yıl ", {}},
        {"ZUVEK.LOCAL", {userUid, adminUid}},
        {"YÖNETİCİ", {adminUid}}, // the Turkish İ, I, ı and i are one letter
        {"YÖNETICI", {adminUid}},
        {"DENİZ", {userUid}},
        {"YILMAZ", {userUid}},
        {"yilmaz", {userUid}},
    };
    for (const auto &c : cases) {
        // fromUtf8 is needed because several literals hold non-ASCII letters.
        const Result r = ctl({"admin", "user", "list", "--search", QString::fromUtf8(c.search)});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        QStringList uids;
        for (const QString &line : r.out.split('\n', Qt::SkipEmptyParts))
            uids.append(json(line).value("uid").toString());
        // The order is compared too, so search results must keep the newest-first order of the
        // full list.
        EXPECT_EQ(uids, c.uids) << c.search;
    }
}

TEST_F(AdminUserCli, RoleEmailAndDelete)
{
    Result r = ctl({"admin", "user", "role", userUid, "admin"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Each role change prints its own fixed confirmation line on stdout.
    EXPECT_EQ(r.out, "Admin yapıldı ✓\n");
    EXPECT_EQ(profile(userUid).value("rol").toString(), "admin");
    // The role command writes both `rol` and `isAdmin`, and keeps them in step in both directions.
    EXPECT_EQ(profile(userUid).value("isAdmin"), QJsonValue(true));
    r = ctl({"admin", "user", "role", userUid, "user"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "Admin kaldırıldı ✓\n");
    EXPECT_EQ(profile(userUid).value("rol").toString(), "user");
    EXPECT_EQ(profile(userUid).value("isAdmin"), QJsonValue(false));

    // The record first, then the reset mail to the new address.
    r = ctl({"admin", "user", "email", userUid, "  Demo@Zuvek.local "});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "Bilgiler güncellendi ve şifre sıfırlama maili gönderildi!\n");
    // The record keeps the address's case but loses the surrounding spaces. The mail checked below
    // goes to the lowercase form.
    EXPECT_EQ(profile(userUid).value("email").toString(), "Demo@Zuvek.local");
    const QStringList mail = ctl({"local", "mail", "list"}).out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(mail.size(), 1);
    EXPECT_EQ(json(mail[0]).value("to").toString(), "demo@zuvek.local");
    EXPECT_TRUE(json(mail[0]).value("subject").toString().contains("şifre sıfırlama"));

    // An invalid address is still written to the profile. Only the mail step fails, which gives
    // exit 1 and the message that says so.
    r = ctl({"admin", "user", "email", userUid, "adres değil"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("the address was recorded, but the reset mail could not be sent")) << r.err.toStdString();
    EXPECT_EQ(profile(userUid).value("email").toString(), "adres değil");
    r = ctl({"admin", "user", "email", "no-such-uid", "x@example.com"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("no mail was sent")) << r.err.toStdString();
    // An unknown uid is refused before any write, so no profile document appears as a side effect.
    EXPECT_EQ(ctl({"doc", "get", "kullanicilar/no-such-uid"}).code, 1) << "no profile is created";

    // Deleting asks first; only the profile goes.
    r = ctl({"admin", "user", "delete", userUid}, "h\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("adres değil hesabını silmek istediğinize emin misiniz?")) << r.err.toStdString();
    EXPECT_FALSE(profile(userUid).isEmpty());
    r = ctl({"admin", "user", "delete", userUid}, "y\n");
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "Kullanıcı silindi\n");
    EXPECT_EQ(ctl({"doc", "get", "kullanicilar/" + userUid}).code, 1);
    // The profile's cihazlarim subcollection still holds the demo user's two device links after
    // the delete.
    EXPECT_EQ(QJsonDocument::fromJson(ctl({"doc", "list", "kullanicilar/" + userUid + "/cihazlarim"}).out.toUtf8()).array().size(), 2)
        << "the links stay";
    // --yes skips the question. With the profile already gone, the command fails with exit 1.
    r = ctl({"admin", "user", "delete", userUid, "--yes"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("no profile")) << r.err.toStdString();

    // These are usage errors and exit 2, apart from the exit 1 used for refused or failed
    // operations.
    const struct { QStringList args; const char *inErr; } usage[] = {
        {{"admin", "user", "role", userUid, "boss"}, "admin or user"},
        {{"admin", "user", "role", "a/b", "admin"}, "not a user id"},
        {{"admin", "user", "email", adminUid, "  "}, "empty"},
    };
    for (const auto &c : usage) {
        r = ctl(c.args);
        EXPECT_EQ(r.code, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.inErr)) << r.err.toStdString();
    }
}

// Anyone but an administrator is refused by every command, and nothing changes.
TEST_F(AdminUserCli, OnlyAnAdministratorMayUseThem)
{
    // Snapshot taken while the administrator is still signed in, to show at the end that the
    // refused commands changed nothing.
    const QJsonObject before = profile(adminUid);
    const QList<QStringList> commands = {
        {"admin", "user", "list"},
        {"admin", "user", "role", adminUid, "user"},
        {"admin", "user", "email", adminUid, "x@example.com"},
        {"admin", "user", "delete", adminUid, "--yes"},
    };
    // This replaces the administrator session set up in SetUp.
    login("demo@zuvek.local", userPassword);
    // The update must succeed for the refusals below to show that `isAdmin` alone grants nothing.
    ASSERT_EQ(ctl({"doc", "update", "kullanicilar/" + userUid, "isAdmin=true"}).code, 0); // `rol` decides
    for (const QStringList &args : commands) {
        const Result r = ctl(args);
        EXPECT_EQ(r.code, 1) << args.join(' ').toStdString();
        // The refusal is exact and identical for all four commands, and it comes before any
        // output.
        EXPECT_EQ(r.err, "zuvekctl: Bu işlem için yönetici yetkisi gerekli\n") << args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    ASSERT_EQ(ctl({"logout"}).code, 0);
    for (const QStringList &args : commands) {
        const Result r = ctl(args);
        EXPECT_EQ(r.code, 1) << args.join(' ').toStdString();
        // Signed out, the same commands fail with the not-signed-in message instead of the
        // permission message.
        EXPECT_TRUE(r.err.contains("not signed in")) << r.err.toStdString();
    }
    EXPECT_EQ(profile(adminUid), before);
    // The refused email change sent no reset mail.
    EXPECT_TRUE(ctl({"local", "mail", "list"}).out.isEmpty());
}

} // namespace
