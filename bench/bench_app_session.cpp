// A user of the app for bench/cloud_start.sh: a verified account with `DEVICES` linked
// devices (every third online; none with 0), signed in to the cloud backend as the app signs
// in, so that the app's saved session is in DATA_DIR, and with the profile sign-up writes.
// Prints the account's address.
//
//   bench_app_session FIRESTORE_HOST:PORT AUTH_HOST:PORT CONFIG DATA_DIR PASSWORD_FILE DEVICES
// (the app reaches the emulators through the environment, as the script sets it)

#include "backend.h"
#include "cloudbench.h"
#include "data/sequences.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

using namespace zuvek;
using namespace zuvek::bench;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 7) {
        std::fprintf(stderr, "usage: bench_app_session FIRESTORE_HOST:PORT AUTH_HOST:PORT CONFIG DATA_DIR PASSWORD_FILE DEVICES\n");
        return 2;
    }
    firestoreHost = QString::fromLocal8Bit(argv[1]);
    authHost = QString::fromLocal8Bit(argv[2]);
    QFile passwordFile(QString::fromLocal8Bit(argv[5]));
    if (!passwordFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[5]);
        return 1;
    }
    const QString password = QString::fromUtf8(passwordFile.readLine().trimmed());
    const QString email = QStringLiteral("bench-%1@example.com").arg(docstore::DocumentStore::generateId().toLower());
    QTemporaryDir setup;
    const QString uid = verifiedAccount(email, password, setup.path());
    seedHousehold(uid, std::atoi(argv[6]), QStringLiteral("ZUVEK-S") + docstore::DocumentStore::generateId().left(5).toUpper());

    BackendOptions options;
    options.backend = QStringLiteral("firebase");
    options.configFile = QString::fromLocal8Bit(argv[3]);
    options.dataDir = QString::fromLocal8Bit(argv[4]);
    try {
        Backend backend = openBackend(options);
        runSync(backend.auth->signIn(email, password));
        runSync(data::writeSignUpProfile(*backend.store, uid, QStringLiteral("Bench User"), email));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "the sign-in failed: %s\n", e.what());
        return 1;
    }
    std::printf("%s\n", qPrintable(email));
    return 0;
}
