// zuvekctl on the cloud backend against the emulators: sign-in, sign-up, verification,
// account settings, the document commands and the relay-controller simulator, as child
// processes.

#include "cloudtesting.h"
#include "docstore/firestore/localcache.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <csignal>

namespace zuvek::test {
namespace {

using namespace zuvek::docstore;

// Fixture for driving zuvekctl as a child process against the auth and Firestore emulators. Each
// test gets its own QTemporaryDir, so the config file, the sign-in and the local cache carry over
// between ctl() calls within one test but never leak into the next test.
class CloudCli : public ::testing::Test {
protected:
    // Runs before every test. A failed open of the config file aborts the test here, because every
    // later ctl() call passes that file through --config.
    void SetUp() override
    {
        loadDeploymentRules();
        config = dir.filePath(QStringLiteral("firebase.json"));
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The single arg() call fills both %1 placeholders, so projectId and authDomain both name
        // kProject. The empty databaseURL, storageBucket and measurementId only make the object
        // complete.
        f.write(QStringLiteral(R"({"apiKey":"test-api-key","appId":"1:1:web:1","messagingSenderId":"1","projectId":"%1",
            "authDomain":"%1.example","databaseURL":"","storageBucket":"","measurementId":""})")
                    .arg(kProject)
                    .toUtf8());
    }

    // Starts from the runner's own environment and adds the two emulator host variables, so every
    // child process started with it talks to the emulators.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FIREBASE_AUTH_EMULATOR_HOST"), AuthEmulator::instance().host());
        env.insert(QStringLiteral("FIRESTORE_EMULATOR_HOST"), FirestoreEmulator::instance().host());
        return env;
    }

    // Prepended to every command's own arguments. Because --data-dir lies inside the temporary
    // dir, whatever one run stores there, such as its sign-in and cache, is seen by the next run.
    QStringList globalArgs() const
    {
        return {QStringLiteral("--backend"), QStringLiteral("firebase"), QStringLiteral("--config"), config,
                QStringLiteral("--data-dir"), dir.filePath(QStringLiteral("data"))};
    }

    // status stays -1 only when ctl() does not fill it; ctl() always sets all three fields from
    // the finished process.
    struct Result {
        int status = -1;
        QString out, err;
    };
    // Runs one command to completion and returns its exit code together with stdout and stderr,
    // both decoded as UTF-8. Commands that prompt for a password get it through input.
    Result ctl(const QStringList &args, const QByteArray &input = {})
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(QStringLiteral(ZUVEKCTL_PATH), globalArgs() + args);
        p.write(input);
        // Closing stdin right after the given bytes means a command that reads a password sees end
        // of input instead of waiting forever; an empty input closes it at once.
        p.closeWriteChannel();
        // A timeout only fails the expectation, tagged with the command line, and the call still
        // returns whatever the process left behind.
        EXPECT_TRUE(p.waitForFinished(60000)) << args.join(' ').toStdString();
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

    QTemporaryDir dir;
    QString config;
};

TEST_F(CloudCli, SignInWhoamiAndDocumentCommands)
{
    CloudClient account = newAccount(QStringLiteral("cli"));
    const QString password = QStringLiteral("secret-123");

    // Exit status 1 is the CLI's failure code throughout these tests, here for whoami with no
    // stored sign-in.
    EXPECT_EQ(ctl({QStringLiteral("whoami")}).status, 1) << "nobody signed in yet";
    // The password is read from stdin, followed by a newline. A wrong one must fail with the
    // service's invalid-credential code on stderr.
    const Result wrong = ctl({QStringLiteral("login"), account.email}, "not-the-password\n");
    EXPECT_EQ(wrong.status, 1);
    EXPECT_TRUE(wrong.err.contains(QStringLiteral("invalid-credential"))) << wrong.err.toStdString();
    const Result login = ctl({QStringLiteral("login"), account.email}, password.toUtf8() + "\n");
    ASSERT_EQ(login.status, 0) << login.err.toStdString();
    // The password typed on stdin must not be echoed back on stdout.
    EXPECT_FALSE(login.out.contains(password));

    // A later run is still signed in.
    const Result who = ctl({QStringLiteral("whoami")});
    ASSERT_EQ(who.status, 0) << who.err.toStdString();
    // whoami prints a JSON object carrying at least uid and email.
    const QJsonObject me = QJsonDocument::fromJson(who.out.toUtf8()).object();
    EXPECT_EQ(me.value(QStringLiteral("uid")).toString(), account.uid);
    EXPECT_EQ(me.value(QStringLiteral("email")).toString(), account.email);

    // The documents this user may write: the own profile, a device the user owns, its link
    // and invitations for it.
    const QString own = QStringLiteral("kullanicilar/") + account.uid;
    // A fresh random suffix per run keeps each run's device document separate from others in the
    // shared emulator, e.g. "ZUVEK-CLI" + "AB12CD".
    const QString code = QStringLiteral("ZUVEK-CLI") + DocumentStore::generateId().left(6).toUpper();
    const Map registered{{"kullanici_id", account.uid}, {"durum", "offline"}, {"kontrol", Map{{"role_1", false}, {"role_2", false}}}};
    // The device is written through ownerStore(), not through the CLI, and is registered to this
    // account so the rules let the CLI user change it.
    run(ownerStore()->set(DocumentPath(QStringLiteral("cihazlar/") + code), registered));
    // doc set takes the whole document as JSON; {"$serverTimestamp":true} asks for the server's
    // time, and it is read back below as an object holding "$timestamp".
    const Result set = ctl({QStringLiteral("doc"), QStringLiteral("set"), own,
                            QStringLiteral(R"({"ad":"Cli","email":"%1","rol":"user","olusturma_tarihi":{"$serverTimestamp":true}})").arg(account.email)});
    ASSERT_EQ(set.status, 0) << set.err.toStdString();
    // Dotted field=value syntax changes one nested field only; role_1 must still be false
    // afterwards, as the get below checks.
    const Result update = ctl({QStringLiteral("doc"), QStringLiteral("update"), QStringLiteral("cihazlar/") + code, QStringLiteral("kontrol.role_2=true")});
    ASSERT_EQ(update.status, 0) << update.err.toStdString();
    const Result got = ctl({QStringLiteral("doc"), QStringLiteral("get"), QStringLiteral("cihazlar/") + code});
    ASSERT_EQ(got.status, 0) << got.err.toStdString();
    // doc get prints a JSON object whose "data" member holds the document's fields.
    const QJsonObject data = QJsonDocument::fromJson(got.out.toUtf8()).object().value(QStringLiteral("data")).toObject();
    EXPECT_EQ(data.value(QStringLiteral("kontrol")).toObject(), (QJsonObject{{"role_1", false}, {"role_2", true}}));
    const Result profile = ctl({QStringLiteral("doc"), QStringLiteral("get"), own});
    ASSERT_EQ(profile.status, 0) << profile.err.toStdString();
    const QJsonObject mine = QJsonDocument::fromJson(profile.out.toUtf8()).object().value(QStringLiteral("data")).toObject();
    EXPECT_EQ(mine.value(QStringLiteral("ad")).toString(), QStringLiteral("Cli"));
    EXPECT_TRUE(mine.value(QStringLiteral("olusturma_tarihi")).toObject().contains(QStringLiteral("$timestamp")));

    // An invitation for the owned device goes to someone else's notifications; one to the
    // sender's own account is refused (below).
    const CloudClient invitee = newAccount(QStringLiteral("cliinvitee"));
    const QString invitation = QStringLiteral(
        R"({"tip":"cihaz_daveti","baslik":"Cihaz Daveti","mesaj":"Cli sizi \"Salon\" cihazına davet etti.","cihaz_kod":"%1",)"
        R"("cihaz_ismi":"Salon","cihaz_tipi":"NEP","erisim":"normal","gonderen_uid":"%2","gonderen_email":"%3",)"
        R"("okundu":false,"durum":"bekliyor","tarih":{"$serverTimestamp":true}})").arg(code, account.uid, account.email);
    const QString theirs = QStringLiteral("kullanicilar/") + invitee.uid + QStringLiteral("/bildirimler");
    // doc add on a collection prints where the new document went. Its id is the last '/' section
    // of the trimmed output, e.g. ".../bildirimler/x7Q" gives "x7Q", and it is appended to the
    // collection path.
    const Result added = ctl({QStringLiteral("doc"), QStringLiteral("add"), theirs, invitation});
    ASSERT_EQ(added.status, 0) << added.err.toStdString();
    const QString addedPath = theirs + QLatin1Char('/') + added.out.trimmed().section(QLatin1Char('/'), -1);
    EXPECT_EQ(run(ownerStore()->get(DocumentPath(addedPath))).get(QStringLiteral("cihaz_kod")), Value(code));
    // Seeds a document with id "gelen" in the user's own notifications through ownerStore(), so
    // that the filtered list below has exactly this match to find.
    run(ownerStore()->set(DocumentPath(own + QStringLiteral("/bildirimler/gelen")), {{"tip", "cihaz_daveti"}, {"cihaz_kod", code}}));
    // --where takes field=="value", with the string value in double quotes.
    const Result listed = ctl({QStringLiteral("doc"), QStringLiteral("list"), own + QStringLiteral("/bildirimler"), QStringLiteral("--where"),
                               QStringLiteral(R"(cihaz_kod=="%1")").arg(code)});
    ASSERT_EQ(listed.status, 0) << listed.err.toStdString();
    EXPECT_TRUE(listed.out.contains(QStringLiteral("gelen"))) << listed.out.toStdString();
    // The same invitation JSON that went into the invitee's notifications is refused when the
    // target is the sender's own collection.
    const Result toSelf = ctl({QStringLiteral("doc"), QStringLiteral("add"), own + QStringLiteral("/bildirimler"), invitation});
    EXPECT_EQ(toSelf.status, 1);
    EXPECT_TRUE(toSelf.err.contains(QStringLiteral("permission-denied"))) << toSelf.err.toStdString();

    // The link document sits under the user's own cihazlarim, keyed by the device code.
    const QString link = own + QStringLiteral("/cihazlarim/") + code;
    const Result linked = ctl({QStringLiteral("doc"), QStringLiteral("set"), link,
                               QStringLiteral(R"({"cihaz_kod":"%1","cihaz_ismi":"Salon","cihaz_tipi":"NEP","sahip_mi":true,"erisim":"tam",)"
                                              R"("baglanma_tarihi":{"$serverTimestamp":true}})").arg(code)});
    ASSERT_EQ(linked.status, 0) << linked.err.toStdString();

    // The rules apply to the command line's user as to the app's.
    const Result refused = ctl({QStringLiteral("doc"), QStringLiteral("update"), own, QStringLiteral(R"(rol="admin")")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("permission-denied"))) << refused.err.toStdString();

    // Deletes the link, then after logout whoami fails again, showing the stored sign-in is gone.
    ASSERT_EQ(ctl({QStringLiteral("doc"), QStringLiteral("delete"), link}).status, 0);
    EXPECT_EQ(ctl({QStringLiteral("logout")}).status, 0);
    EXPECT_EQ(ctl({QStringLiteral("whoami")}).status, 1);
}

TEST_F(CloudCli, SignUpVerificationAndAccountSettings)
{
    const QString email = uniqueEmail(QStringLiteral("clisignup"));
    // signup reads the password from stdin and takes the name and surname as options.
    const Result signup = ctl({QStringLiteral("signup"), email, QStringLiteral("--name"), QStringLiteral("Ali"),
                               QStringLiteral("--surname"), QStringLiteral("Veli")},
                              "secret-123\n");
    ASSERT_EQ(signup.status, 0) << signup.err.toStdString();
    // signup prints JSON with the new uid; an empty uid means that output was not what the test
    // expects.
    const QString uid = QJsonDocument::fromJson(signup.out.toUtf8()).object().value(QStringLiteral("uid")).toString();
    ASSERT_FALSE(uid.isEmpty()) << signup.out.toStdString();
    const DocumentSnapshot profile = run(ownerStore()->get(DocumentPath(QStringLiteral("kullanicilar/") + uid)));
    // The profile's ad field joins --name and --surname with one space: "Ali" + "Veli" gives "Ali
    // Veli".
    EXPECT_EQ(profile.get(QStringLiteral("ad")), Value("Ali Veli"));
    EXPECT_EQ(profile.get(QStringLiteral("rol")), Value("user"));

    // A later run is the new user; the address is verified only once the mailed code is used.
    EXPECT_EQ(ctl({QStringLiteral("verification"), QStringLiteral("status")}).out, QStringLiteral("not verified\n"));
    // Marks the address verified directly in the auth emulator, standing in for following the
    // mailed code; the next status run must see it.
    AuthEmulator::instance().verifyEmail(kProject, email);
    const Result verified = ctl({QStringLiteral("verification"), QStringLiteral("status")});
    EXPECT_EQ(verified.status, 0) << verified.err.toStdString();
    EXPECT_EQ(verified.out, QStringLiteral("verified\n"));

    // Sets the icon and the display name in one command; the CLI confirms with the single line
    // "Kaydedildi!".
    const Result set = ctl({QStringLiteral("account"), QStringLiteral("set"), QStringLiteral("--emoji"), QStringLiteral("🦊"),
                            QStringLiteral("--name"), QStringLiteral("Ayşe Kaya")});
    ASSERT_EQ(set.status, 0) << set.err.toStdString();
    EXPECT_EQ(set.out, QStringLiteral("Kaydedildi!\n"));
    const Result show = ctl({QStringLiteral("account"), QStringLiteral("show")});
    ASSERT_EQ(show.status, 0) << show.err.toStdString();
    const QJsonObject me = QJsonDocument::fromJson(show.out.toUtf8()).object();
    EXPECT_EQ(me.value(QStringLiteral("uid")).toString(), uid);
    EXPECT_EQ(me.value(QStringLiteral("icon")).toString(), QStringLiteral("🦊"));
    // The chosen emoji is kept in photoUrl with an "emoji:" prefix, and show also reports it bare
    // as icon.
    EXPECT_EQ(me.value(QStringLiteral("photoUrl")).toString(), QStringLiteral("emoji:🦊"));
    EXPECT_EQ(me.value(QStringLiteral("displayName")).toString(), QStringLiteral("Ayşe Kaya"));
    EXPECT_TRUE(me.value(QStringLiteral("emailVerified")).toBool());

    // An icon chosen in the app meanwhile is the current one: a name change keeps it.
    CloudClient app = openClient({});
    // A second client, outside the CLI, signs in as the same user and changes the photo. The CLI's
    // own last write had set 🦊, so seeing 🐯 after a name-only change shows the name change did not
    // write back an older icon.
    run(app.auth->signIn(email, QStringLiteral("secret-123")));
    run(app.auth->updatePhotoUrl(QStringLiteral("emoji:🐯")));
    ASSERT_EQ(ctl({QStringLiteral("account"), QStringLiteral("set"), QStringLiteral("--name"), QStringLiteral("Ali Veli")}).status, 0);
    const QJsonObject after = QJsonDocument::fromJson(ctl({QStringLiteral("account"), QStringLiteral("show")}).out.toUtf8()).object();
    EXPECT_EQ(after.value(QStringLiteral("icon")).toString(), QStringLiteral("🐯"));
    EXPECT_EQ(after.value(QStringLiteral("displayName")).toString(), QStringLiteral("Ali Veli"));
}

TEST_F(CloudCli, SimulatorActsAsTheControllerAccountItsDeviceNames)
{
    CloudClient owner = newAccount(QStringLiteral("simowner"));
    CloudClient admin = newAccount(QStringLiteral("simadmin"));
    // The controller's own account has an address nobody reads: it stays unverified.
    CloudClientOptions unverified;
    // Passed to newAccount() so this account's address is left unverified.
    unverified.verified = false;
    CloudClient controller = newAccount(QStringLiteral("controller"), unverified);
    auto root = ownerStore();
    // Writing rol "admin" into the profile through ownerStore() is what makes this account an
    // administrator for the rules and for the CLI's check.
    run(root->set(DocumentPath(QStringLiteral("kullanicilar/") + admin.uid), Map{{"rol", "admin"}}));
    const QString code = QStringLiteral("ZUVEK-SIM") + DocumentStore::generateId().left(6).toUpper();
    const DocumentPath device(QStringLiteral("cihazlar/") + code);
    // The device belongs to owner, not admin; only role_1 exists under kontrol.
    const Map registered{{"kullanici_id", owner.uid}, {"durum", "offline"}, {"kontrol", Map{{"role_1", false}}}};
    run(root->set(device, registered));

    // Only an administrator names the controller's account.
    ASSERT_EQ(ctl({QStringLiteral("login"), owner.email}, "secret-123\n").status, 0);
    // The owner of the device is signed in here, and the command is still refused with the
    // administrator-only message on stderr.
    const Result refused = ctl({QStringLiteral("device"), QStringLiteral("controller-account"), code, controller.uid});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("Bu işlem için yönetici yetkisi gerekli"))) << refused.err.toStdString();
    // Signing in as admin replaces the owner's stored sign-in.
    ASSERT_EQ(ctl({QStringLiteral("login"), admin.email}, "secret-123\n").status, 0);
    // The code is given in lower case; the command accepts it and prints it back in upper case, as
    // the next check shows.
    const Result named = ctl({QStringLiteral("device"), QStringLiteral("controller-account"), code.toLower(), controller.uid});
    ASSERT_EQ(named.status, 0) << named.err.toStdString();
    EXPECT_EQ(named.out, code + QStringLiteral(": controller account ") + controller.uid + QStringLiteral("\n"));
    // The controller's uid ends up in the device document's denetleyici_uid field.
    EXPECT_EQ(run(root->get(device)).get(QStringLiteral("denetleyici_uid")), Value(controller.uid));

    // The simulator keeps running until it is stopped, so it is started by hand here instead of
    // through ctl(), which waits for exit.
    QProcess sim;
    sim.setProcessEnvironment(environment());
    // --account makes the simulator sign in as the controller, not as the CLI's stored admin. The
    // password is written once the process has started, and stdin is left open.
    sim.start(QStringLiteral(ZUVEKCTL_PATH), globalArgs() + QStringList{QStringLiteral("device"), QStringLiteral("simulate"), code,
                                                                        QStringLiteral("--account"), controller.email});
    ASSERT_TRUE(sim.waitForStarted());
    sim.write("secret-123\n");
    QString output;
    // Polls for up to 30 s, adding each new piece of stdout to output. Because output only grows,
    // a later call also matches text that was seen earlier.
    auto saw = [&](const QString &text) {
        return waitUntil([&] {
            output += QString::fromUtf8(sim.readAllStandardOutput());
            return output.contains(text);
        }, 30000);
    };
    ASSERT_TRUE(saw(QStringLiteral("online"))) << output.toStdString() << sim.readAllStandardError().toStdString();
    // "could not" in the output would mean the simulator ran into an error on its way online.
    EXPECT_FALSE(output.contains(QStringLiteral("could not"))) << output.toStdString();
    // Besides printing "online", the simulator must set the device's durum field to "online"
    // within 10 s.
    ASSERT_TRUE(waitUntil([&] { return run(root->get(device)).get(QStringLiteral("durum")) == Value("online"); }, 10000));

    // The owner switches role_1 through its own client; the simulator, watching the device, must
    // report "role_1 on".
    run(owner.store->update(device, {{"kontrol.role_1", true}}));
    EXPECT_TRUE(saw(QStringLiteral("role_1 on"))) << output.toStdString();

    ::kill(pid_t(sim.processId()), SIGTERM);
    // After SIGTERM the simulator is expected to mark itself offline before exiting: it prints "
    // offline" and sets durum back to "offline", as the lines below check.
    ASSERT_TRUE(sim.waitForFinished(30000));
    output += QString::fromUtf8(sim.readAllStandardOutput());
    EXPECT_TRUE(output.contains(QStringLiteral(" offline"))) << output.toStdString();
    EXPECT_EQ(run(root->get(device)).get(QStringLiteral("durum")), Value("offline"));

    // The command line's own sign-in is still the administrator's.
    const Result who = ctl({QStringLiteral("whoami")});
    // The simulator's sign-in as the controller has not replaced the admin sign-in stored in the
    // data dir.
    EXPECT_EQ(QJsonDocument::fromJson(who.out.toUtf8()).object().value(QStringLiteral("uid")).toString(), admin.uid) << who.err.toStdString();
}

TEST_F(CloudCli, WritesQueuedWhileTheServiceIsAwayAreKeptAndSyncReportsEach)
{
    CloudClient account = newAccount(QStringLiteral("cliqueue"));
    // Signing in gives the user a cache file under the data dir, whose path is built below.
    ASSERT_EQ(ctl({QStringLiteral("login"), account.email}, "secret-123\n").status, 0);
    const QString code = QStringLiteral("ZUVEK-Q") + DocumentStore::generateId().left(6).toUpper();
    const QString device = QStringLiteral("cihazlar/") + code;
    auto admin = ownerStore();
    // Seeded through ownerStore() with both relays off; the later writes turn them on one at a
    // time.
    run(admin->set(DocumentPath(device), {{"kullanici_id", account.uid}, {"durum", "online"},
                                         {"kontrol", Map{{"role_1", false}, {"role_2", false}}}}));
    // This read happens while the service answers, so stderr does not mention the cache; it also
    // fills the cache that the frozen-service read relies on.
    const Result seen = ctl({QStringLiteral("doc"), QStringLiteral("get"), device});
    ASSERT_EQ(seen.status, 0) << seen.err.toStdString();
    EXPECT_FALSE(seen.err.contains(QStringLiteral("cache"))) << seen.err.toStdString();
    // The cache file lives per project and per user, e.g.
    // data/firebase/cache/<kProject>/<uid>.sqlite.
    const QString cacheFile = dir.filePath(QStringLiteral("data/firebase/cache/%1/%2.sqlite").arg(kProject, account.uid));
    ASSERT_TRUE(QFileInfo::exists(cacheFile));
    // Opens a new LocalCache on each call, so the count reflects whatever the child processes have
    // written to the file by then.
    auto queued = [&] { return firestore::LocalCache(cacheFile, qint64(1) << 40).queued().size(); };

    // Its destructor unfreezes the emulator, so the service is back even if an ASSERT ends the
    // test early.
    struct Thaw {
        ~Thaw() { FirestoreEmulator::instance().freeze(false); }
    } thaw;
    FirestoreEmulator::instance().freeze(true);
    // A read the service does not answer comes from the cache, and says so.
    const Result cached = ctl({QStringLiteral("doc"), QStringLiteral("get"), device});
    // With the service frozen, the read still succeeds with the cached data (role_1 still false)
    // and says "local cache" on stderr.
    ASSERT_EQ(cached.status, 0) << cached.err.toStdString();
    EXPECT_TRUE(cached.err.contains(QStringLiteral("local cache"))) << cached.err.toStdString();
    EXPECT_TRUE(cached.out.contains(QStringLiteral("\"role_1\":false"))) << cached.out.toStdString();

    // --no-wait returns once the write is queued, and says so; a refused one is queued alike.
    const Result noWait = ctl({QStringLiteral("--no-wait"), QStringLiteral("doc"), QStringLiteral("update"), device,
                               QStringLiteral("kontrol.role_1=true")});
    // With --no-wait the command exits 0 as soon as the write is queued, and reports "queued" on
    // stderr.
    ASSERT_EQ(noWait.status, 0) << noWait.err.toStdString();
    EXPECT_TRUE(noWait.err.contains(QStringLiteral("queued"))) << noWait.err.toStdString();
    // This change to rol will be refused once sent, but while the service is frozen it is queued
    // and reported like any other write.
    ASSERT_EQ(ctl({QStringLiteral("--no-wait"), QStringLiteral("doc"), QStringLiteral("update"),
                   QStringLiteral("kullanicilar/") + account.uid, QStringLiteral(R"(rol="admin")")}).status, 0);
    // A run killed while it waits for its write keeps the write.
    QProcess waiting;
    waiting.setProcessEnvironment(environment());
    // Started without --no-wait, so this run keeps waiting for its write to be sent.
    waiting.start(QStringLiteral(ZUVEKCTL_PATH), globalArgs() + QStringList{QStringLiteral("doc"), QStringLiteral("update"), device,
                                                                            QStringLiteral("kontrol.role_2=true")});
    // Three queued writes (the two --no-wait ones plus this one) means this write is already on
    // disk, so SIGKILL comes only after that point.
    ASSERT_TRUE(waitUntil([&] { return queued() == 3; }, 20000)) << queued();
    ::kill(pid_t(waiting.processId()), SIGKILL);
    ASSERT_TRUE(waiting.waitForFinished(10000));

    // With the service still frozen, sync gives up after its 2 s timeout. It exits 1, prints one
    // "not sent: " line per queued write, and all three stay queued.
    const Result away = ctl({QStringLiteral("sync"), QStringLiteral("--timeout"), QStringLiteral("2")});
    EXPECT_EQ(away.status, 1) << "nothing could be sent";
    EXPECT_EQ(away.out.count(QStringLiteral("not sent: ")), 3) << away.out.toStdString();
    EXPECT_EQ(queued(), 3u);

    // The Thaw destructor will unfreeze again at the end of the test, which changes nothing.
    FirestoreEmulator::instance().freeze(false);
    const Result sync = ctl({QStringLiteral("sync")});
    // Exit status 1 here is caused by the single refused write, even though two writes went
    // through.
    EXPECT_EQ(sync.status, 1) << "one write was refused";
    // sync reports in queue order: role_1 sent, the rol change refused with a reason after ": ",
    // then role_2 sent.
    const QStringList lines = sync.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << sync.out.toStdString() << sync.err.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("sent: update ") + device);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("refused: update kullanicilar/") + account.uid + QStringLiteral(": ")))
        << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("sent: update ") + device);
    const DocumentSnapshot after = run(admin->get(DocumentPath(device)));
    // Both queued updates reached the device, including the one from the run killed while waiting.
    EXPECT_EQ(after.get(QStringLiteral("kontrol")), Value(Map{{"role_1", true}, {"role_2", true}}));
    // Sent and refused writes alike leave the queue; a second sync then finds nothing and exits 0.
    EXPECT_EQ(queued(), 0u);
    const Result empty = ctl({QStringLiteral("sync")});
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out.trimmed(), QStringLiteral("nothing queued"));

    // Signing out removes the user's cache.
    ASSERT_EQ(ctl({QStringLiteral("logout")}).status, 0);
    // After logout the user's cache file no longer exists.
    EXPECT_FALSE(QFileInfo::exists(cacheFile));
}

} // namespace
} // namespace zuvek::test
