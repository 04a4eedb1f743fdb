// The embedded backend's data folder is its user's alone: created 0700 with every file in
// it 0600 whatever the umask, an older folder of the same user made private, and a folder
// of another user refused before anything is written into it.

#include "auth/local/localauth.h"
#include "backend.h"
#include "docstore/local/localstore.h"
#include "support/testsupport.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zuvek::test {
namespace {

int modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Every folder and file under `dir` (itself included) whose mode is not 0700 or 0600, with
// its mode: "zuvek.db 644, mail 755".
std::string notPrivate(const QString &dir)
{
    QStringList out;
    if (modeOf(dir) != 0700)
        out << QStringLiteral(". %1").arg(modeOf(dir), 0, 8);
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const int expected = it.fileInfo().isDir() ? 0700 : 0600;
        if (modeOf(path) != expected)
            out << QStringLiteral("%1 %2").arg(QDir(dir).relativeFilePath(path)).arg(modeOf(path), 0, 8);
    }
    return out.join(QStringLiteral(", ")).toStdString();
}

Backend openLocal(const QString &dir)
{
    BackendOptions options;
    options.dataDir = dir;
    return openBackend(options);
}

class DataDir : public ::testing::Test {
protected:
    // The usual umask of a login session: without care, files come out readable by everyone.
    void SetUp() override { previousUmask_ = ::umask(022); }
    void TearDown() override { ::umask(previousUmask_); }

    QTemporaryDir tmp;
    mode_t previousUmask_ = 0;
};

TEST_F(DataDir, IsCreatedPrivateWithEveryFileInIt)
{
    const QString dir = tmp.filePath(QStringLiteral("home/zuvek"));
    {
        Backend b = openLocal(dir);
        auto *accounts = qobject_cast<auth::LocalAuth *>(b.auth.get());
        ASSERT_NE(accounts, nullptr);
        run(accounts->addAccount(QStringLiteral("a@example.com"), QStringLiteral("Gizli-Sifre-1"), QString(), false));
        run(accounts->sendPasswordResetEmail(QStringLiteral("a@example.com")));
        run(b.store->set(docstore::DocumentPath(QStringLiteral("cihazlar/ZUVEK-1")), docstore::Map{{QStringLiteral("n"), 1}}));
        ASSERT_EQ(accounts->mail().size(), 1);
    }
    for (const char *name : {"zuvek.db", "zuvek.db.notify", "accounts.db", "mail/new"})
        EXPECT_TRUE(QFileInfo::exists(QDir(dir).filePath(QLatin1String(name)))) << name;
    EXPECT_EQ(QDir(dir).entryList({QStringLiteral("*")}, QDir::Files, QDir::Name).size(), 3)
        << QDir(dir).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(notPrivate(dir), "");
}

// A start that shows the sign-in screen opens the accounts first and the documents later:
// the later store is private as well, and a damaged file is refused at that step, untouched.
TEST_F(DataDir, TheStoreOpenedLaterIsPrivateAndRefusesADamagedFile)
{
    const QString dir = tmp.filePath(QStringLiteral("zuvek"));
    BackendOptions options;
    options.dataDir = dir;
    options.storeLater = true;
    {
        Backend b = openBackend(options);
        ASSERT_NE(b.auth, nullptr);
        EXPECT_EQ(b.store, nullptr);
        EXPECT_FALSE(QFileInfo::exists(QDir(dir).filePath(QStringLiteral("zuvek.db"))));
        ::umask(022); // whatever the process did meanwhile
        openStore(b, options);
        ASSERT_NE(b.store, nullptr);
        run(b.store->set(docstore::DocumentPath(QStringLiteral("cihazlar/ZUVEK-1")), docstore::Map{{QStringLiteral("n"), 1}}));
    }
    EXPECT_TRUE(QFileInfo::exists(QDir(dir).filePath(QStringLiteral("zuvek.db"))));
    EXPECT_EQ(notPrivate(dir), "");

    QFile db(QDir(dir).filePath(QStringLiteral("zuvek.db")));
    ASSERT_TRUE(db.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QByteArray damaged("not a database, not at all, whatever the reader hopes for");
    db.write(damaged);
    db.close();
    Backend b = openBackend(options);
    try {
        openStore(b, options);
        ADD_FAILURE() << "a damaged file was opened";
    } catch (const BackendError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("zuvek.db"))) << e.what();
    }
    EXPECT_EQ(b.store, nullptr);
    ASSERT_TRUE(db.open(QIODevice::ReadOnly));
    EXPECT_EQ(db.readAll(), damaged);
}

TEST_F(DataDir, AnOwnFolderFromAnEarlierVersionIsMadePrivate)
{
    const QString dir = tmp.filePath(QStringLiteral("data"));
    ASSERT_EQ(::mkdir(QFile::encodeName(dir).constData(), 0755), 0);
    // As earlier versions left it: the store's files readable by every local user.
    docstore::LocalStore::open(dir).reset();
    ASSERT_EQ(modeOf(dir + QStringLiteral("/zuvek.db")), 0644);
    ASSERT_EQ(modeOf(dir + QStringLiteral("/zuvek.db.notify")), 0644);

    Backend b = openLocal(dir);
    EXPECT_EQ(notPrivate(dir), "");
}

TEST_F(DataDir, AFolderOfAnotherUserIsRefusedUntouched)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    const QString dir = tmp.filePath(QStringLiteral("theirs"));
    ASSERT_EQ(::mkdir(QFile::encodeName(dir).constData(), 0755), 0);
    ASSERT_EQ(::chown(QFile::encodeName(dir).constData(), 65534, 65534), 0);
    const QString message = dir + QStringLiteral(": the data folder belongs to user nobody; the embedded backend keeps "
                                                 "one user's data private; use --data-dir with a folder of your own");

    try {
        openLocal(dir);
        ADD_FAILURE() << "opened a folder of another user";
    } catch (const BackendError &e) {
        EXPECT_EQ(std::string(e.what()), message.toStdString());
    }

    QProcess cli;
    cli.start(QStringLiteral(ZUVEKCTL_PATH),
              {QStringLiteral("--data-dir"), dir, QStringLiteral("doc"), QStringLiteral("get"), QStringLiteral("cihazlar/ZUVEK-1")});
    ASSERT_TRUE(cli.waitForFinished(30000));
    EXPECT_EQ(cli.exitCode(), 1);
    EXPECT_EQ(cli.readAllStandardError().toStdString(), "zuvekctl: " + message.toStdString() + "\n");
    EXPECT_EQ(cli.readAllStandardOutput().toStdString(), "");

    EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(QLatin1Char(' ')).toStdString(), "");
    EXPECT_EQ(modeOf(dir), 0755);
}

} // namespace
} // namespace zuvek::test
