// Signs a user in to the cloud backend as the app does, so that the app's saved session is in
// the data folder (bench/cloud_start.sh starts the app on it). zuvekctl keeps a session of its
// own, apart from the app's.
//
//   bench_app_session CONFIG DATA_DIR EMAIL PASSWORD_FILE
// (the emulators' addresses come from the environment, as for the app)

#include "backend.h"
#include "util/sync.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: bench_app_session CONFIG DATA_DIR EMAIL PASSWORD_FILE\n");
        return 2;
    }
    QFile passwordFile(QString::fromLocal8Bit(argv[4]));
    if (!passwordFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[4]);
        return 1;
    }
    const QString password = QString::fromUtf8(passwordFile.readLine().trimmed());
    zuvek::BackendOptions options;
    options.backend = QStringLiteral("firebase");
    options.configFile = QString::fromLocal8Bit(argv[1]);
    options.dataDir = QString::fromLocal8Bit(argv[2]);
    try {
        zuvek::Backend backend = zuvek::openBackend(options);
        zuvek::runSync(backend.auth->signIn(QString::fromLocal8Bit(argv[3]), password));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "the sign-in failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
