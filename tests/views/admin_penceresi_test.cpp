// The administrator's device work in the real window on the embedded backend: another
// process (zuvekctl, as a person or a controller would run it) writes meanwhile.

#include "auth/local/localauth.h"
#include "backend.h"
#include "data/demo.h"
#include "support/adminjourney.h"
#include "support/testsupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// `zuvekctl --data-dir DIR doc update PATH FIELD=VALUE` in a process of its own.
void updateFromAnotherProcess(const QString &dataDir, const QString &path, const QString &assignment)
{
    QProcess p;
    p.start(QStringLiteral(ZUVEKCTL_PATH), {QStringLiteral("--data-dir"), dataDir, QStringLiteral("doc"), QStringLiteral("update"), path, assignment});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

} // namespace

TEST(AdminPenceresi, RegisterEditAndDeleteADeviceOnTheEmbeddedBackend)
{
    QTemporaryDir dir;
    zuvek::BackendOptions options;
    options.dataDir = dir.path();
    zuvek::Backend backend = zuvek::openBackend(options);
    auto *accounts = qobject_cast<zuvek::auth::LocalAuth *>(backend.auth.get());
    ASSERT_TRUE(accounts);
    zuvek::test::run(zuvek::data::createLocalUser(*backend.store, *accounts, QStringLiteral("yonetici@ornek.test"),
                                                  QStringLiteral("sifre-123"), QStringLiteral("Yönetici"), true, true));
    zuvek::test::run(accounts->signIn(QStringLiteral("yonetici@ornek.test"), QStringLiteral("sifre-123")));

    zuvek::test::AdminJourneyBackend b;
    b.store = backend.store.get();
    b.auth = accounts;
    b.code = QStringLiteral("ZUVEK-P1");
    b.switchOnElsewhere = [&](const QString &code, const QString &key) {
        updateFromAnotherProcess(dir.path(), QStringLiteral("cihazlar/") + code, QStringLiteral("kontrol.") + key + QStringLiteral("=true"));
    };
    b.goOnlineElsewhere = [&](const QString &code) {
        updateFromAnotherProcess(dir.path(), QStringLiteral("cihazlar/") + code, QStringLiteral("durum=\"online\""));
    };
    zuvek::test::adminJourney(b);
}
