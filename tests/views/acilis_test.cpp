// The program's start without a saved session: the sign-in screen comes up on the accounts
// alone and the document store opens once the window is up, with the program still running.

#include "support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(Acilis, ASignInStartOpensItsStoreOnceTheWindowIsUp)
{
    QTemporaryDir dir;
    const QString db = QDir(dir.path()).filePath(QStringLiteral("zuvek.db"));
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(ZUVEK_APP_PATH), {QStringLiteral("--data-dir"), dir.path()});
    ASSERT_TRUE(app.waitForStarted());
    ASSERT_TRUE(zuvek::test::waitUntil([&] { return QFileInfo::exists(db) || app.state() != QProcess::Running; }, 30000))
        << "no store after 30 s";
    EXPECT_TRUE(QFileInfo::exists(db)) << "exited with " << app.exitCode() << ": "
                                       << app.readAllStandardError().toStdString();
    EXPECT_EQ(app.state(), QProcess::Running) << app.readAllStandardError().toStdString();
    app.kill();
    app.waitForFinished();
}

} // namespace
