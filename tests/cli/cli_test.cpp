// zuvekctl as a person or a script uses it: real processes on a temporary data folder.

#include "support/testsupport.h"

#include "auth/local/localauth.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>

namespace {

using Result = zuvek::test::ProcessResult;

// Fixture with a fresh, empty temporary data folder per test and no seeding. Each test creates the
// accounts and documents it needs, except UserCli, which extends this one with the demo data.
class Cli : public ::testing::Test {
protected:
    QTemporaryDir dir;

    // Runs zuvekctl once against this test's data folder. stdinData supplies typed input such as
    // passwords or answers to questions.
    Result ctl(const QStringList &args, const QByteArray &stdinData = {})
    {
        return zuvek::test::runProcess(QStringLiteral(ZUVEKCTL_PATH),
                                       QStringList{QStringLiteral("--data-dir"), dir.path()} + args, stdinData);
    }

    // Output that is not a JSON object gives an empty object, so comparisons on a failed command
    // fail cleanly.
    QJsonObject json(const QString &line)
    {
        return QJsonDocument::fromJson(line.toUtf8()).object();
    }

    // A file in the data folder holding `text` on its first line.
    QString textFile(const QString &name, const QByteArray &text)
    {
        // The file is created inside the data folder, so it goes away with the folder. Its
        // contents are flushed when f is destroyed on return.
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text + "\n");
        return f.fileName();
    }

    // The one-time codes of the outbox messages to `to`, newest first: verification
    // codes, or reset codes (whose message asks for a new password).
    QStringList outboxCodes(const QString &to, bool reset)
    {
        // Every outbox message is listed and the ones whose `to` contains the address, ignoring
        // case, are opened with `mail show`. Each shown text yields its "apply-code" argument.
        QStringList codes;
        for (const QString &line : ctl({"local", "mail", "list"}).out.split('\n', Qt::SkipEmptyParts)) {
            const QJsonObject m = json(line);
            if (!m.value("to").toString().contains(to, Qt::CaseInsensitive))
                continue;
            // The message id from the list is passed to show as it is; show prints the full text,
            // including the command to run.
            const QString shown = ctl({"local", "mail", "show", m.value("id").toString()}).out;
            const auto code = QRegularExpression("apply-code (\\S+)").match(shown);
            // A message counts only if it has a code and its kind matches: reset messages mention
            // new-password-file, verification messages do not. Messages without a code are
            // skipped.
            if (code.hasMatch() && shown.contains("new-password-file") == reset)
                codes << code.captured(1);
        }
        return codes;
    }
};

TEST_F(Cli, ExitCodesAndMessages)
{
    struct Case { QStringList args; int code; const char *inErr; };
    // Exit 2 marks a usage error found before anything runs. Exit 1 marks an operation that was
    // tried and refused, such as a missing document or no session.
    const Case cases[] = {
        {{}, 2, "missing command"},
        {{"frobnicate"}, 2, "unknown command"},
        {{"doc", "get"}, 2, "missing argument"},
        {{"doc", "get", "cihazlar"}, 2, "not a document path"},
        {{"doc", "get", "cihazlar/NOPE"}, 1, "no document at cihazlar/NOPE"},
        {{"doc", "set", "a/b", "{bad"}, 2, "not valid JSON"},
        {{"doc", "set", "a/b", "[1]"}, 2, "must be a JSON object"},
        {{"doc", "update", "a/missing", "x=1"}, 1, "not-found"},
        {{"doc", "update", "a/b", "x"}, 2, "FIELD=JSON"},
        {{"doc", "list", "a", "--limit", "0"}, 2, "--limit"},
        {{"doc", "list", "a", "--bogus"}, 2, "unknown option --bogus"},
        {{"whoami"}, 1, "not signed in"},
        {{"device", "simulate", "ABC-1"}, 2, "not a device code"},
        {{"device", "simulate", "ZUVEK-1", "--password-file", "p"}, 2, "--password-file goes with --account"},
        {{"device", "controller-account", "ZUVEK-1"}, 2, "UID, or --clear"},
        {{"device", "controller-account", "ZUVEK-1", "uid", "--clear"}, 2, "UID, or --clear"},
        {{"device", "controller-account", "ZUVEK-1", "a/b"}, 2, "not a user id"},
        {{"device", "controller-account", "ZUVEK-1", "uid"}, 1, "not signed in"},
        {{"local", "user", "add", "x@y.z"}, 2, "--name"},
        {{"signup", "x@y.z", "--name", "Ad"}, 2, "--surname"},
        {{"verification", "status"}, 1, "not signed in"},
        {{"verification", "send"}, 1, "not signed in"},
        {{"account", "show"}, 1, "not signed in"},
        {{"account", "set", "--name", "X"}, 1, "not signed in"},
        {{"account", "set"}, 2, "nothing to change"},
        {{"account", "set", "--name", ""}, 2, "--name"},
    };
    // Each case runs in the same empty folder, so none of them may depend on data written by
    // another; all of them are refusals that write nothing.
    for (const Case &c : cases) {
        const Result r = ctl(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString() << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.inErr))) << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
        // A failure with exit 1 must fit on one stderr line. Exit-2 errors are allowed to print
        // more lines.
        EXPECT_EQ(r.err.count('\n') <= 1 || c.code == 2, true) << "a failure is one line: " << r.err.toStdString();
    }
}

TEST_F(Cli, HelpEverywhere)
{
    // --help is accepted at the top level and at each command depth. It exits 0 and prints on
    // stdout, not stderr.
    for (const QStringList &args : {QStringList{"--help"}, {"doc", "--help"}, {"doc", "list", "--help"},
                                    {"local", "user", "add", "--help"}, {"device", "simulate", "--help"},
                                    {"account", "--help"}, {"signup", "--help"}}) {
        const Result r = ctl(args);
        EXPECT_EQ(r.code, 0) << args.join(' ').toStdString();
        EXPECT_TRUE(r.out.startsWith("Usage: zuvekctl")) << r.out.toStdString();
    }
}

TEST_F(Cli, DocumentRoundTripWithSentinels)
{
    // The set uses the sentinels: {"$serverTimestamp":true} becomes the stored time, and the
    // update below removes `gone` with {"$delete":true}. The dotted field kontrol.role_1 changes
    // one member of the nested object.
    ASSERT_EQ(ctl({"doc", "set", "cihazlar/ZUVEK-9", R"({"durum":"offline","kontrol":{"role_1":false,"role_2":true},"n":3,"x":1.5,"t":{"$serverTimestamp":true},"gone":null})"}).code, 0);
    ASSERT_EQ(ctl({"doc", "update", "cihazlar/ZUVEK-9", "kontrol.role_1=true", R"(gone={"$delete":true})"}).code, 0);
    const Result r = ctl({"doc", "get", "cihazlar/ZUVEK-9"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonObject data = json(r.out).value("data").toObject();
    // The dotted update replaced role_1 only; role_2 keeps the true it was set with.
    EXPECT_EQ(data.value("kontrol").toObject(), (QJsonObject{{"role_1", true}, {"role_2", true}}));
    // Integers and fractions come back with their values, 3 and 1.5.
    EXPECT_EQ(data.value("n").toInt(), 3);
    EXPECT_EQ(data.value("x").toDouble(), 1.5);
    EXPECT_FALSE(data.contains("gone"));
    // A stored timestamp reads back as an object holding a "$timestamp" string; the trailing Z
    // marks UTC.
    EXPECT_TRUE(data.value("t").toObject().value("$timestamp").toString().endsWith('Z'));

    const Result added = ctl({"doc", "add", "kullanicilar/u1/bildirimler", R"({"okundu":false})"});
    ASSERT_EQ(added.code, 0);
    // doc add picks a 20-character alphanumeric id. It prints the full new path as the only line
    // of output.
    EXPECT_TRUE(QRegularExpression("^kullanicilar/u1/bildirimler/[A-Za-z0-9]{20}\n$").match(added.out).hasMatch()) << added.out.toStdString();

    ASSERT_EQ(ctl({"doc", "set", "cihazlar/ZUVEK-8", R"({"durum":"online","n":5})"}).code, 0);
    // The --where value after == is JSON, hence the quotes around online. Only ZUVEK-8 matches,
    // since ZUVEK-9 is offline.
    const Result online = ctl({"doc", "list", "cihazlar", "--where", R"(durum=="online")"});
    ASSERT_EQ(online.code, 0) << online.err.toStdString();
    const QJsonArray docs = QJsonDocument::fromJson(online.out.toUtf8()).array();
    ASSERT_EQ(docs.size(), 1);
    EXPECT_EQ(docs[0].toObject().value("id").toString(), "ZUVEK-8");
    // Descending by n with limit 1 keeps only the largest: ZUVEK-8 has n 5 and ZUVEK-9 has n 3, so
    // ZUVEK-8 is returned.
    const Result ordered = ctl({"doc", "list", "cihazlar", "--order-desc", "n", "--limit", "1"});
    EXPECT_EQ(QJsonDocument::fromJson(ordered.out.toUtf8()).array()[0].toObject().value("id").toString(), "ZUVEK-8");

    EXPECT_EQ(ctl({"doc", "delete", "cihazlar/ZUVEK-9"}).code, 0);
    // After delete, get fails with exit 1 as for any missing document.
    EXPECT_EQ(ctl({"doc", "get", "cihazlar/ZUVEK-9"}).code, 1);
}

TEST_F(Cli, AccountsLoginAndWhoami)
{
    // The password comes from stdin. --admin and --verified set the role and the verified state at
    // creation, and the new uid is the only output.
    Result r = ctl({"local", "user", "add", "Ayse@Example.com", "--name", "Ayşe Kaya", "--admin", "--verified"}, "secret123\n");
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QString uid = r.out.trimmed();
    ASSERT_FALSE(uid.isEmpty());

    const QJsonObject profile = json(ctl({"doc", "get", "kullanicilar/" + uid}).out).value("data").toObject();
    EXPECT_EQ(profile.value("ad").toString(), "Ayşe Kaya");
    // The profile keeps the address as typed, upper case included.
    EXPECT_EQ(profile.value("email").toString(), "Ayse@Example.com");
    EXPECT_EQ(profile.value("rol").toString(), "admin");
    EXPECT_EQ(profile.value("isAdmin").toBool(), true);
    EXPECT_TRUE(profile.contains("olusturma_tarihi"));

    // Adding the same address in lower case is refused, so addresses are compared without case.
    EXPECT_EQ(ctl({"local", "user", "add", "ayse@example.com", "--name", "X"}, "secret123\n").err.contains("email-already-in-use"), true);

    // Login also matches the address without case. A wrong password fails with exit 1.
    r = ctl({"login", "ayse@example.com"}, "wrong-password\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("invalid-credential")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("wrong-password")) << "the password is never echoed";

    QFile pw(dir.filePath("pw.txt"));
    ASSERT_TRUE(pw.open(QIODevice::WriteOnly));
    pw.write("secret123\n");
    pw.close();
    // --password-file reads the password from the file's first line instead of stdin; the trailing
    // newline is not part of it.
    r = ctl({"login", "ayse@example.com", "--password-file", pw.fileName()});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    r = ctl({"whoami"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(json(r.out).value("uid").toString(), uid);
    EXPECT_EQ(json(r.out).value("displayName").toString(), "Ayşe Kaya");
    EXPECT_EQ(ctl({"logout"}).code, 0);
    // After logout, whoami fails again with exit 1.
    EXPECT_EQ(ctl({"whoami"}).code, 1);
}

TEST_F(Cli, OutboxMailAndActionCodes)
{
    ASSERT_EQ(ctl({"local", "user", "add", "new@example.com", "--name", "Yeni"}, "secret123\n").code, 0);
    {
        // The app's sign-in screen sends the verification message; do the same here.
        zuvek::auth::LocalAuth app(dir.path(), "app");
        zuvek::test::run(app.signIn("new@example.com", "secret123"));
        zuvek::test::run(app.sendEmailVerification());
        // The reset is requested with an upper-case address and still reaches the account, so the
        // test expects two messages.
        zuvek::test::run(app.sendPasswordResetEmail("NEW@example.com"));
    }
    const Result list = ctl({"local", "mail", "list"});
    ASSERT_EQ(list.code, 0) << list.err.toStdString();
    const QStringList lines = list.out.split('\n', Qt::SkipEmptyParts);
    // Exactly one verification message and one reset message.
    ASSERT_EQ(lines.size(), 2) << list.out.toStdString();

    QString verifyCode, resetCode;
    for (const QString &line : lines) {
        const QJsonObject m = json(line);
        EXPECT_EQ(m.value("to").toString().contains("new@example.com"), true) << line.toStdString();
        const Result shown = ctl({"local", "mail", "show", m.value("id").toString()});
        ASSERT_EQ(shown.code, 0);
        const auto code = QRegularExpression("apply-code (\\S+)").match(shown.out);
        ASSERT_TRUE(code.hasMatch()) << shown.out.toStdString();
        (shown.out.contains("new-password-file") ? resetCode : verifyCode) = code.captured(1);
    }
    ASSERT_FALSE(verifyCode.isEmpty());
    ASSERT_FALSE(resetCode.isEmpty());
    // A mail id that points outside the outbox folder is refused with exit 1.
    EXPECT_EQ(ctl({"local", "mail", "show", "../accounts.db"}).code, 1);

    QFile pw(dir.filePath("new.txt"));
    ASSERT_TRUE(pw.open(QIODevice::WriteOnly));
    pw.write("another456\n");
    pw.close();
    // Each code says what it did, whatever options came with it; a used code is refused.
    struct Apply {
        QStringList args;
        int code;
        const char *out;
    };
    // The verification code ignores the extra --new-password-file and only verifies. Its second
    // use fails with exit 1 and prints nothing. The reset code sets the password from the file.
    const Apply applies[] = {
        {{verifyCode, "--new-password-file", pw.fileName()}, 0, "new@example.com: address verified"},
        {{verifyCode}, 1, ""},
        {{resetCode, "--new-password-file", pw.fileName()}, 0, "new@example.com: password changed"},
    };
    for (const Apply &a : applies) {
        const Result r = ctl(QStringList{"local", "apply-code"} + a.args);
        EXPECT_EQ(r.code, a.code) << a.args.join(' ').toStdString() << r.err.toStdString();
        EXPECT_EQ(r.out.trimmed().toStdString(), a.out) << a.args.join(' ').toStdString();
    }
    // The old password no longer works after the reset.
    EXPECT_EQ(ctl({"login", "new@example.com"}, "secret123\n").code, 1);
    ASSERT_EQ(ctl({"login", "new@example.com"}, "another456\n").code, 0);
    // The verification applied first is still in effect after the password change.
    EXPECT_TRUE(json(ctl({"whoami"}).out).value("emailVerified").toBool());
}

TEST_F(Cli, SignUpVerificationAndAccountSettings)
{
    // Name and surname are trimmed and joined with one space: " Ali " and "Veli " give "Ali Veli".
    // The new account is signed in at once.
    Result r = ctl({"signup", "Yeni@Example.com", "--name", " Ali ", "--surname", "Veli "}, "secret123\n");
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonObject created = json(r.out);
    EXPECT_EQ(created.value("displayName").toString(), "Ali Veli");
    EXPECT_FALSE(created.value("emailVerified").toBool());
    const QString uid = created.value("uid").toString();
    const QJsonObject profile = json(ctl({"doc", "get", "kullanicilar/" + uid}).out).value("data").toObject();
    EXPECT_EQ(profile.value("ad").toString(), "Ali Veli");
    // The profile keeps the address with its original case, while outboxCodes below finds it in
    // lower case.
    EXPECT_EQ(profile.value("email").toString(), "Yeni@Example.com");
    EXPECT_EQ(profile.value("rol").toString(), "user");
    EXPECT_TRUE(profile.contains("olusturma_tarihi"));

    // The sign-up sent the verification mail; following it verifies the address.
    EXPECT_EQ(ctl({"verification", "status"}).out, "not verified\n");
    // The sign-up itself sent exactly one verification mail.
    QStringList codes = outboxCodes("yeni@example.com", false);
    ASSERT_EQ(codes.size(), 1);
    r = ctl({"verification", "send"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "Mail gönderildi!\n");
    // A second send adds a second message. The code applied next was taken before that send, so it
    // is the sign-up's code, and it still works after a newer one was sent.
    EXPECT_EQ(outboxCodes("yeni@example.com", false).size(), 2);
    ASSERT_EQ(ctl({"local", "apply-code", codes.first()}).code, 0);
    r = ctl({"verification", "status"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "verified\n");

    // Re-reads the account on each call, so every check sees what is stored at that moment.
    auto shown = [&] { return json(ctl({"account", "show"}).out); };
    // An account with no chosen icon shows this default.
    EXPECT_EQ(shown().value("icon").toString(), "👤");
    r = ctl({"account", "set", "--emoji", "🦊"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "Kaydedildi!\n");
    EXPECT_EQ(shown().value("icon").toString(), "🦊");
    // The icon is stored as the photo URL, with "emoji:" in front of the emoji.
    EXPECT_EQ(shown().value("photoUrl").toString(), "emoji:🦊");
    EXPECT_EQ(shown().value("displayName").toString(), "Ali Veli") << "no --name keeps the name";

    // Only the whole icon counts; anything else is refused before anything is written.
    const QString zwj(QChar(0x200D));
    // Refused: a plain letter, a repeated emoji, two emojis without a joiner, an emoji ending in a
    // joiner, and a joined sequence that is not accepted. Each one exits 2 even with --name given.
    for (const QString &bad : {QString("x"), QString("🦊🦊"), QString("🧑💻"), QString("🧑") + zwj, QString("👮") + zwj + "♂️"}) {
        r = ctl({"account", "set", "--emoji", bad, "--name", "Başka"});
        EXPECT_EQ(r.code, 2) << bad.toStdString();
        // The refusal lists the allowed emojis.
        EXPECT_TRUE(r.err.contains("🦊 🐺 🦁")) << r.err.toStdString();
    }
    // The same two emojis joined by the zero-width joiner form one accepted icon.
    r = ctl({"account", "set", "--emoji", QString("🧑") + zwj + "💻"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(shown().value("icon").toString(), QString("🧑") + zwj + "💻");

    // --name alone keeps the icon; the profile document keeps its name, as the app's save does.
    ASSERT_EQ(ctl({"account", "set", "--name", "  Ayşe Kaya "}).code, 0);
    EXPECT_EQ(shown().value("displayName").toString(), "Ayşe Kaya");
    EXPECT_EQ(shown().value("icon").toString(), QString("🧑") + zwj + "💻");
    EXPECT_EQ(json(ctl({"doc", "get", "kullanicilar/" + uid}).out).value("data").toObject().value("ad").toString(), "Ali Veli");

    // A short new password is refused after the icon was saved; the password stays.
    r = ctl({"account", "set", "--emoji", "🐺", "--new-password-file", textFile("short.txt", "12345")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "zuvekctl: Şifre en az 6 karakter\n");
    EXPECT_EQ(shown().value("icon").toString(), "🐺");
    // The password file's first line is trimmed, so " another456 " is stored as another456.
    r = ctl({"account", "set", "--new-password-file", textFile("new.txt", " another456 ")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(ctl({"login", "yeni@example.com"}, "secret123\n").code, 1);
    EXPECT_EQ(ctl({"login", "yeni@example.com"}, "another456\n").code, 0) << "stored without the spaces";
    EXPECT_EQ(shown().value("icon").toString(), "🐺");
}

TEST_F(Cli, SignUpRefusalsKeepTheSignedInUser)
{
    // The sign-up signs the new account in; the refusals below must leave that session in place.
    ASSERT_EQ(ctl({"signup", "first@example.com", "--name", "Bir", "--surname", "Inci"}, "secret123\n").code, 0);
    const QString first = json(ctl({"whoami"}).out).value("uid").toString();
    struct Case { QString email, name; QByteArray password; const char *message; };
    // Each refusal exits 1 with this exact message. A password line of "\n" alone is an empty
    // password, which gets the same message as an empty name.
    const Case cases[] = {
        {"short@example.com", "Ad", "12345\n", "Şifre en az 6 karakter"},
        {"FIRST@example.com", "Ad", "secret123\n", "Bu e-posta kullanımda"},
        {"not-an-address", "Ad", "secret123\n", "Geçersiz e-posta"},
        {"empty@example.com", "", "secret123\n", "Lütfen tüm alanları doldurun"},
        {"nopw@example.com", "Ad", "\n", "Lütfen tüm alanları doldurun"},
    };
    for (const Case &c : cases) {
        const Result r = ctl({"signup", c.email, "--name", c.name, "--surname", "Soyad"}, c.password);
        EXPECT_EQ(r.code, 1) << c.email.toStdString();
        EXPECT_EQ(r.err, QString("zuvekctl: ") + QString::fromUtf8(c.message) + "\n") << c.email.toStdString();
    }
    // No refused sign-up replaced the signed-in account.
    EXPECT_EQ(json(ctl({"whoami"}).out).value("uid").toString(), first);
    EXPECT_EQ(ctl({"login", "short@example.com"}, "12345\n").code, 1) << "no account was created";
}

TEST_F(Cli, PasswordResetByMail)
{
    ASSERT_EQ(ctl({"local", "user", "add", "reset@example.com", "--name", "R"}, "secret123\n").code, 0);
    // The address is accepted with surrounding spaces and different case.
    Result r = ctl({"password", "reset", " Reset@example.com "});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "Sıfırlama bağlantısı gönderildi\n");
    // Only the reset message counts here; an account added with local user add gets no
    // verification mail.
    const QStringList codes = outboxCodes("reset@example.com", true);
    ASSERT_EQ(codes.size(), 1);
    ASSERT_EQ(ctl({"local", "apply-code", codes.first(), "--new-password-file", textFile("pw.txt", "another456")}).code, 0);
    EXPECT_EQ(ctl({"login", "reset@example.com"}, "secret123\n").code, 1);
    EXPECT_EQ(ctl({"login", "reset@example.com"}, "another456\n").code, 0);

    // An empty address gets its own message. An invalid one gets a general error message, with
    // exit 1 in both cases.
    r = ctl({"password", "reset", ""});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "zuvekctl: E-posta giriniz\n");
    r = ctl({"password", "reset", "not-an-address"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "zuvekctl: Hata oluştu\n");
}

TEST_F(Cli, DemoSeedsOnceWithRandomPasswords)
{
    // The first demo run creates both accounts and prints a generated password for each.
    const Result first = ctl({"demo"});
    ASSERT_EQ(first.code, 0) << first.err.toStdString();
    const QRegularExpression pw("password: (\\S+)");
    auto it = pw.globalMatch(first.out);
    QStringList passwords;
    while (it.hasNext())
        passwords << it.next().captured(1);
    // Two demo accounts, so exactly two passwords are printed.
    ASSERT_EQ(passwords.size(), 2) << first.out.toStdString();
    EXPECT_NE(passwords[0], passwords[1]);

    const QJsonArray devices = QJsonDocument::fromJson(ctl({"doc", "list", "cihazlar"}).out.toUtf8()).array();
    // Three devices are seeded. The checks below rely on list order: index 0 is the linked Salon
    // device and index 2 is the free one.
    ASSERT_EQ(devices.size(), 3);
    const QJsonObject linked = devices[0].toObject().value("data").toObject();
    EXPECT_EQ(linked.value("cihaz_ismi").toString(), "Salon");
    EXPECT_EQ(linked.value("kontrol").toObject().size(), 4);
    const QJsonObject free = devices[2].toObject().value("data").toObject();
    // A free device has an empty kullanici_id and keeps all 8 relays with default names, while the
    // linked one has 4.
    EXPECT_EQ(free.value("kullanici_id").toString(), "");
    EXPECT_EQ(free.value("kontrol").toObject().size(), 8);
    EXPECT_EQ(free.value("role_isimleri").toObject().value("role_8").toString(), "Röle 8");

    // The second printed password belongs to the demo account.
    EXPECT_EQ(ctl({"login", "demo@zuvek.local"}, passwords[1].toUtf8() + "\n").code, 0);
    const QString uid = json(ctl({"whoami"}).out).value("uid").toString();
    const QJsonArray links = QJsonDocument::fromJson(ctl({"doc", "list", "kullanicilar/" + uid + "/cihazlarim"}).out.toUtf8()).array();
    // The demo user is linked to two devices.
    EXPECT_EQ(links.size(), 2);

    const QString before = ctl({"doc", "list", "cihazlar"}).out;
    // A second run leaves the devices unchanged and prints no passwords.
    const Result second = ctl({"demo"});
    EXPECT_EQ(second.code, 0);
    EXPECT_TRUE(second.out.contains("nothing changed"));
    EXPECT_FALSE(second.out.contains("password"));
    EXPECT_EQ(ctl({"doc", "list", "cihazlar"}).out, before);
}

TEST_F(Cli, SimulatorFollowsRelaysAndReportsOnlineState)
{
    // The simulator runs as a separate long-lived process, and its stdout is read as it arrives.
    QProcess sim;
    sim.setProgram(QStringLiteral(ZUVEKCTL_PATH));
    // The code is given in lower case; the log shows ZUVEK-42, so the simulator uses the
    // upper-case form.
    sim.setArguments({"--data-dir", dir.path(), "device", "simulate", "zuvek-42"});
    sim.start();
    ASSERT_TRUE(sim.waitForStarted());
    QString log;
    // Each poll waits up to 20 ms for output, appends everything new to log, and checks the whole
    // log. It gives up once the 10000 limit passed to waitUntil is reached.
    auto logHas = [&](const QString &text) {
        return zuvek::test::waitUntil([&] {
            sim.waitForReadyRead(20);
            log += QString::fromUtf8(sim.readAllStandardOutput());
            return log.contains(text);
        }, 10000);
    };
    // The simulator starts before the device document exists and reports that it is waiting for
    // it.
    EXPECT_TRUE(logHas("ZUVEK-42 no such device yet")) << log.toStdString();

    ASSERT_EQ(ctl({"doc", "set", "cihazlar/ZUVEK-42", R"({"durum":"offline","kontrol":{"role_1":false,"role_2":false}})"}).code, 0);
    EXPECT_TRUE(logHas("ZUVEK-42 online")) << log.toStdString();
    // The simulator writes durum "online" itself once it sees the document.
    EXPECT_TRUE(zuvek::test::waitUntil([&] { return json(ctl({"doc", "get", "cihazlar/ZUVEK-42"}).out).value("data").toObject().value("durum") == "online"; }, 10000));

    ASSERT_EQ(ctl({"doc", "update", "cihazlar/ZUVEK-42", "kontrol.role_2=true"}).code, 0);
    // Changing one relay in the document is logged by the simulator as on or off.
    EXPECT_TRUE(logHas("ZUVEK-42 role_2 on")) << log.toStdString();

    // On SIGTERM the simulator exits with 0 and sets the device offline before it stops.
    sim.terminate(); // SIGTERM
    ASSERT_TRUE(sim.waitForFinished(10000));
    log += QString::fromUtf8(sim.readAllStandardOutput());
    EXPECT_EQ(sim.exitCode(), 0);
    EXPECT_TRUE(log.contains("ZUVEK-42 offline")) << log.toStdString();
    EXPECT_EQ(json(ctl({"doc", "get", "cihazlar/ZUVEK-42"}).out).value("data").toObject().value("durum").toString(), "offline");
}

} // namespace

namespace {

// Seeds the demo data and signs in as the demo user, who owns the demo's linked devices.
class UserCli : public Cli {
protected:
    void SetUp() override
    {
        const Result demo = ctl({"demo"});
        ASSERT_EQ(demo.code, 0) << demo.err.toStdString();
        // Finds the password printed for the demo address specifically, not by its position in the
        // output.
        const auto m = QRegularExpression("demo@zuvek.local\\s+password: (\\S+)").match(demo.out);
        ASSERT_TRUE(m.hasMatch());
        demoPassword = m.captured(1);
        ASSERT_EQ(ctl({"login", "demo@zuvek.local"}, demoPassword.toUtf8() + "\n").code, 0);
    }
    QString demoPassword;
    // Returns the `data` of the device document, or an empty object if it is missing.
    QJsonObject device(const QString &code)
    {
        return json(ctl({"doc", "get", "cihazlar/" + code}).out).value("data").toObject();
    }
};

TEST_F(UserCli, RelayCommandsFollowTheScreensRules)
{
    // Offline: refused, nothing written.
    Result r = ctl({"relay", "ZUVEK-1001", "role_1", "on"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("ZUVEK-1001 is offline")) << r.err.toStdString();
    EXPECT_FALSE(device("ZUVEK-1001").value("kontrol").toObject().value("role_1").toBool());

    ASSERT_EQ(ctl({"doc", "update", "cihazlar/ZUVEK-1001", R"(durum="online")"}).code, 0);
    // A lower-case code is accepted. Only role_2 changes, and the document keeps its four relays.
    ASSERT_EQ(ctl({"relay", "zuvek-1001", "role_2", "on"}).code, 0);
    QJsonObject kontrol = device("ZUVEK-1001").value("kontrol").toObject();
    EXPECT_EQ(kontrol, (QJsonObject{{"role_1", false}, {"role_2", true}, {"role_3", false}, {"role_4", false}}));

    // All relays: the warning is asked, and a refusal writes nothing.
    r = ctl({"relay", "ZUVEK-1001", "--all", "on"}, "h\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("⚠️ Dikkat: Tümünü Aç"));
    EXPECT_FALSE(device("ZUVEK-1001").value("kontrol").toObject().value("role_1").toBool());
    // "e" is taken as yes.
    EXPECT_EQ(ctl({"relay", "ZUVEK-1001", "--all", "on"}, "e\n").code, 0);
    kontrol = device("ZUVEK-1001").value("kontrol").toObject();
    // Every relay in kontrol is now on.
    for (const QString &key : kontrol.keys())
        EXPECT_TRUE(kontrol.value(key).toBool()) << key.toStdString();
    // --yes skips the question.
    EXPECT_EQ(ctl({"relay", "ZUVEK-1001", "--all", "off", "--yes"}).code, 0);

    struct Case { QStringList args; int code; const char *inErr; };
    // ZUVEK-1003 is the demo's free device, so the demo user has no access to it.
    const Case refusals[] = {
        {{"relay", "ZUVEK-1001", "role_9", "on"}, 1, "no relay role_9"},
        {{"relay", "ZUVEK-1003", "role_1", "on"}, 1, "is not in your device list"},   // not the user's device
        {{"relay", "ZUVEK-1001", "role_1", "maybe"}, 2, "on or off"},
        {{"relay", "ZUVEK-1001", "on"}, 2, "--all"},
        {{"relay", "NOPE-1", "role_1", "on"}, 2, "not a device code"},
    };
    for (const Case &c : refusals) {
        const Result res = ctl(c.args);
        EXPECT_EQ(res.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(res.err.contains(QString::fromUtf8(c.inErr))) << res.err.toStdString();
    }
}

TEST_F(UserCli, LinkListShowAndUnlink)
{
    // The code is normalised before lookup, so an unknown lower-case code gets the not-found
    // message.
    Result r = ctl({"link", "zuvek-9999", "--name", "X"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("Cihaz bulunamadı"));
    r = ctl({"link", "ZUVEK-1001", "--name", "X"});
    EXPECT_EQ(r.code, 1);
    // A device that is already linked is refused even for the account that linked it.
    EXPECT_TRUE(r.err.contains("Bu cihaz zaten kayıtlı")) << "also when linked by oneself";
    // The code is trimmed and upper-cased, and the name is trimmed to "Mutfak".
    r = ctl({"link", " zuvek-1003 ", "--name", "  Mutfak "});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Cihaz başarıyla eklendi! 🎉"));
    const QJsonObject linked = device("ZUVEK-1003");
    EXPECT_EQ(linked.value("cihaz_ismi").toString(), "Mutfak");
    EXPECT_EQ(linked.value("kontrol").toObject().size(), 4) << "linking leaves exactly four relays";
    // kontrol is cut to four relays, while all eight relay names stay in role_isimleri.
    EXPECT_EQ(linked.value("role_isimleri").toObject().size(), 8);

    const QStringList lines = ctl({"devices"}).out.split('\n', Qt::SkipEmptyParts);
    // The two demo devices plus the new one; the newly linked device is listed last.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(json(lines[2]).value("isim").toString(), "Mutfak");
    EXPECT_EQ(json(lines[2]).value("erisim").toString(), "tam");

    const QJsonObject shown = json(ctl({"device", "show", "ZUVEK-1003"}).out);
    EXPECT_EQ(shown.value("tip").toString(), "NEP-8R");
    EXPECT_EQ(shown.value("roleler").toArray().size(), 4);

    // Removing asks the card's question first; only yes removes.
    r = ctl({"unlink", "ZUVEK-1003"}, "h\n");
    EXPECT_EQ(r.code, 1);
    // The question text is followed by a "[y/N]" prompt on stderr; any answer other than yes
    // refuses.
    EXPECT_TRUE(r.err.contains("Cihazı Sil\nBu cihazı silmek istediğinize emin misiniz?\nContinue? [y/N]")) << r.err.toStdString();
    EXPECT_EQ(device("ZUVEK-1003").value("cihaz_ismi").toString(), "Mutfak") << "still linked";
    r = ctl({"unlink", "ZUVEK-1003"}, "e\n");
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Cihaz silindi"));
    const QJsonObject freed = device("ZUVEK-1003");
    // Unlinking frees the device: kullanici_id becomes empty and baglanma_tarihi becomes null.
    EXPECT_EQ(freed.value("kullanici_id").toString(), "");
    EXPECT_TRUE(freed.value("baglanma_tarihi").isNull());
    EXPECT_EQ(ctl({"devices"}).out.split('\n', Qt::SkipEmptyParts).size(), 2);
    // A device that is no longer linked cannot be unlinked again.
    EXPECT_EQ(ctl({"unlink", "ZUVEK-1003"}).code, 1);
}

} // namespace

namespace {

// Sharing from two accounts on one data folder: the owner (the demo user) invites, the
// invitee answers, the owner takes the invitee off again. Exit status from the outcomes.
TEST_F(UserCli, SharingCommandsFollowTheScreensRules)
{
    // Two verified accounts with the same display name.
    for (const char *who : {"bob@example.com", "carol@example.com"})
        ASSERT_EQ(ctl({"local", "user", "add", who, "--name", "Bob Kaya", "--verified"}, "secret123\n").code, 0);
    // The invitee address is trimmed and matched without case. --access tam gives full access.
    Result r = ctl({"invite", "zuvek-1001", " Bob@Example.com ", "--access", "tam"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "Davet gönderildi!\n");
    // No --access is given here; Carol's invitation is used later to show what happens after the
    // sender unlinks the device.
    ASSERT_EQ(ctl({"invite", "ZUVEK-1002", "carol@example.com"}).code, 0);

    struct Case { QStringList args; int code; const char *err; };
    // Each refusal exits 1 with exactly this stderr line. It covers the own-address check in
    // another case, the unknown user, a device not in the list, an unknown notification and a user
    // who is not shared yet.
    const Case refusals[] = {
        {{"invite", "ZUVEK-1001", "  "}, 1, "zuvekctl: E-posta girin\n"},
        {{"invite", "ZUVEK-1001", "DEMO@zuvek.local"}, 1, "zuvekctl: Kendinizi ekleyemezsiniz\n"},
        {{"invite", "ZUVEK-1001", "nobody@example.com"}, 1, "zuvekctl: Kullanıcı bulunamadı\n"},
        {{"invite", "ZUVEK-1003", "bob@example.com"}, 1, "zuvekctl: ZUVEK-1003 is not in your device list\n"},
        {{"accept", "no-such-id"}, 1, "zuvekctl: no notification no-such-id\n"},
        {{"unshare", "ZUVEK-1001", "bob@example.com", "--yes"}, 1, "zuvekctl: bob@example.com is not among the shared users of ZUVEK-1001\n"},
    };
    for (const Case &c : refusals) {
        const Result res = ctl(c.args);
        EXPECT_EQ(res.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_EQ(res.err, QString::fromUtf8(c.err)) << c.args.join(' ').toStdString();
    }
    // "admin" is not an accepted access level, which is a usage error with exit 2.
    EXPECT_EQ(ctl({"invite", "ZUVEK-1001", "bob@example.com", "--access", "admin"}).code, 2);

    // Bob: one unread invitation, accepted; a second answer is refused.
    ASSERT_EQ(ctl({"login", "bob@example.com"}, "secret123\n").code, 0);
    r = ctl({"notifications"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // An unread entry starts with "* ", then a 20-character id, its state and the invitation text
    // naming the sender and the device.
    const QRegularExpression line("^\\* (\\S{20}) bekliyor Deniz Yılmaz sizi \"Salon\" cihazına davet etti\\.\n$");
    const auto m = line.match(r.out);
    ASSERT_TRUE(m.hasMatch()) << r.out.toStdString();
    const QString id = m.captured(1);

    // --watch prints the list again after the answer, until it is stopped.
    QProcess watch;
    watch.setProgram(QStringLiteral(ZUVEKCTL_PATH));
    // --watch keeps running and prints the list again when a notification changes.
    watch.setArguments({"--data-dir", dir.path(), "notifications", "--watch"});
    watch.start();
    QString watched;
    auto watchedHas = [&](const QString &text) {
        return zuvek::test::waitUntil([&] {
            watch.waitForReadyRead(20);
            watched += QString::fromUtf8(watch.readAllStandardOutput());
            return watched.contains(text);
        }, 10000);
    };
    ASSERT_TRUE(watchedHas("* " + id + " bekliyor ")) << watched.toStdString();
    r = ctl({"accept", id});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "Davet kabul edildi!\n");
    // After the answer the list is printed again after a blank line. The entry now starts with two
    // spaces, as read, and is in state kabul_edildi.
    EXPECT_TRUE(watchedHas("\n\n  " + id + " kabul_edildi ")) << watched.toStdString();
    watch.terminate();
    ASSERT_TRUE(watch.waitForFinished(10000));
    // A terminated watch exits with 0.
    EXPECT_EQ(watch.exitCode(), 0);
    EXPECT_EQ(ctl({"notifications"}).out, "  " + id + " kabul_edildi Deniz Yılmaz sizi \"Salon\" cihazına davet etti.\n");
    r = ctl({"decline", id});
    EXPECT_EQ(r.code, 1);
    // A second answer is refused and names the state given by the first one.
    EXPECT_EQ(r.err, "zuvekctl: " + id + " was answered before (kabul_edildi)\n");
    // Bob's only device is the shared one, so the whole output is one JSON object.
    const QJsonObject shared = json(ctl({"devices"}).out);
    EXPECT_EQ(shared.value("kod").toString(), "ZUVEK-1001");
    EXPECT_EQ(shared.value("erisim").toString(), "tam");
    // A shared device shows `sahip` as false; the full access is kept in `erisim`.
    EXPECT_FALSE(shared.value("sahip").toBool());
    EXPECT_EQ(ctl({"shares", "ZUVEK-1001"}).code, 0) << "full access manages the shared users";

    // Carol's invitation stops counting once its sender releases the device: accepting says
    // so, declining dismisses it; with nothing accepted she manages nothing.
    ASSERT_EQ(ctl({"login", "demo@zuvek.local"}, demoPassword.toUtf8() + "\n").code, 0);
    // The owner unlinking ZUVEK-1002 leaves Carol's invitation pointing at a device its sender no
    // longer holds.
    ASSERT_EQ(ctl({"unlink", "ZUVEK-1002"}, "e\n").code, 0);
    ASSERT_EQ(ctl({"login", "carol@example.com"}, "secret123\n").code, 0);
    // The id is the 20 characters after the "* " marker on Carol's first line.
    const QString carolId = ctl({"notifications"}).out.mid(2, 20);
    r = ctl({"accept", carolId});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "zuvekctl: " + carolId + " can no longer be accepted: the device is gone or its sender no longer has "
                     "full access to it (decline it to dismiss it)\n");
    // The failed accept gave Carol no device.
    EXPECT_EQ(ctl({"devices"}).out, "");
    r = ctl({"decline", carolId});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "Davet reddedildi\n");
    EXPECT_EQ(ctl({"devices"}).out, "");
    // With nothing accepted, Carol cannot list the shares of ZUVEK-1002.
    EXPECT_EQ(ctl({"shares", "ZUVEK-1002"}).code, 1);

    // The owner lists and removes; the question is asked unless --yes.
    ASSERT_EQ(ctl({"login", "demo@zuvek.local"}, demoPassword.toUtf8() + "\n").code, 0);
    r = ctl({"shares", "ZUVEK-1001"});
    const QJsonObject entry = json(r.out);
    EXPECT_EQ(entry.value("email").toString(), "bob@example.com");
    EXPECT_EQ(entry.value("ad").toString(), "Bob Kaya");
    EXPECT_EQ(entry.value("erisim").toString(), "tam");
    // unshare accepts the address in any case, or the uid as used below; "h" cancels it.
    r = ctl({"unshare", "ZUVEK-1001", "BOB@example.com"}, "h\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("bob@example.com kullanıcısını bu cihazdan çıkarmak istiyor musunuz?")) << r.err.toStdString();
    // One line means Bob's entry is still there.
    EXPECT_EQ(ctl({"shares", "ZUVEK-1001"}).out.count('\n'), 1) << "cancelled: nothing removed";
    // "yes" is accepted as an answer, and the user is given by uid here.
    r = ctl({"unshare", "ZUVEK-1001", entry.value("uid").toString()}, "yes\n");
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(ctl({"shares", "ZUVEK-1001"}).out, "");
    ASSERT_EQ(ctl({"login", "bob@example.com"}, "secret123\n").code, 0);
    // Removing Bob from the shares also removed the device from his list.
    EXPECT_EQ(ctl({"devices"}).out, "") << "the removed user's list lost the device";
    EXPECT_EQ(ctl({"shares", "ZUVEK-1001"}).code, 1) << "and with it the access";
}

} // namespace
