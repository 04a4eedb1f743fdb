#pragma once
// The deployment's cloud configuration: the eight values the cloud console gives for an
// app, read from a JSON file with the console's key names (apiKey, appId,
// messagingSenderId, projectId, authDomain, databaseURL, storageBucket, measurementId).

#include <QString>
#include <stdexcept>

namespace zuvek::auth {

struct FirebaseConfig {
    QString apiKey;
    QString appId;
    QString messagingSenderId;
    QString projectId;
    QString authDomain;
    QString databaseUrl;
    QString storageBucket;
    QString measurementId;

    // Throws std::runtime_error naming the file and the problem (unreadable, not a JSON
    // object, a value that is not a text, apiKey or projectId missing).
    static FirebaseConfig fromFile(const QString &path);
    static FirebaseConfig fromJson(const QByteArray &json, const QString &origin = QStringLiteral("the configuration"));
};

// Where the cloud services are reached: the real endpoints, or the emulators named by
// FIREBASE_AUTH_EMULATOR_HOST and FIRESTORE_EMULATOR_HOST ("host:port"), as the official
// SDKs read them.
struct CloudEndpoints {
    QString authEmulatorHost;      // empty: the real service
    QString firestoreEmulatorHost; // empty: the real service
    static CloudEndpoints fromEnvironment();
};

} // namespace zuvek::auth
