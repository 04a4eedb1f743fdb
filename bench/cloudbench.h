#pragma once
// What the cloud benchmarks share: the emulators' addresses, the account client as the
// benches make it, accounts with a verified address (the rules let only verified users
// read devices), and a household of linked devices written past the rules.

#include "auth/firebase/firebaseauth.h"
#include "data/paths.h"
#include "docstore/firestore/firestorestore.h"
#include "util/sync.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace zuvek::bench {

inline QString firestoreHost, authHost;
inline const QString kProject = QStringLiteral("demo-zuvek");

inline std::unique_ptr<auth::FirebaseAuth> authClient(const QString &sessionDir)
{
    auth::FirebaseAuthOptions o;
    o.apiKey = QStringLiteral("bench-api-key");
    o.projectId = kProject;
    o.emulatorHost = authHost;
    o.sessionDir = sessionDir;
    o.useKeychain = false;
    return std::make_unique<auth::FirebaseAuth>(o);
}

inline QByteArray http(const QByteArray &verb, const QString &url, const QByteArray &body = {})
{
    static QNetworkAccessManager network;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply = network.sendCustomRequest(request, verb, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    return reply->readAll();
}

// A new account with a verified address (the rules let only verified users read devices).
inline QString verifiedAccount(const QString &email, const QString &password, const QString &sessionDir)
{
    auto a = authClient(sessionDir);
    const QString uid = runSync(a->createAccount(email, password)).uid;
    runSync(a->sendEmailVerification());
    const QJsonArray codes = QJsonDocument::fromJson(http("GET", QStringLiteral("http://%1/emulator/v1/projects/%2/oobCodes")
                                                                     .arg(authHost, kProject)))
                                 .object()
                                 .value(QStringLiteral("oobCodes"))
                                 .toArray();
    bool done = false;
    for (const QJsonValue &v : codes) {
        const QJsonObject c = v.toObject();
        if (c.value(QStringLiteral("email")).toString().compare(email, Qt::CaseInsensitive) == 0
            && c.value(QStringLiteral("requestType")).toString() == QLatin1String("VERIFY_EMAIL")) {
            http("POST", QStringLiteral("http://%1/identitytoolkit.googleapis.com/v1/accounts:update?key=bench-api-key").arg(authHost),
                 QJsonDocument(QJsonObject{{QStringLiteral("oobCode"), c.value(QStringLiteral("oobCode"))}}).toJson());
            done = true;
        }
    }
    if (!done) {
        std::fprintf(stderr, "no verification code for %s\n", qPrintable(email));
        std::exit(1);
    }
    return uid;
}

// The emulator's owner token: its calls pass no rules.
inline QCoro::Task<QString> ownerToken(bool)
{
    co_return QStringLiteral("owner");
}

// A store on the Firestore emulator that calls with `token`'s tokens.
inline docstore::FirestoreOptions storeOptions(std::function<QCoro::Task<QString>(bool)> token)
{
    docstore::FirestoreOptions o;
    o.projectId = kProject;
    o.host = firestoreHost;
    o.tls = false;
    o.token = std::move(token);
    return o;
}

// `count` devices of `uid` (every third online) and the user's links to them, in one commit
// with the emulator's owner token (no rules evaluated). The codes start with `prefix`.
inline void seedHousehold(const QString &uid, int count, const QString &prefix)
{
    docstore::FirestoreStore owner(storeOptions(ownerToken));
    using docstore::Map;
    using docstore::Write;
    QList<Write> writes;
    for (int i = 0; i < count; ++i) {
        const QString code = prefix + QString::number(i);
        writes.append(Write::set(data::deviceDoc(code),
                                 {{"kullanici_id", uid}, {"durum", i % 3 == 0 ? "online" : "offline"}, {"cihaz_tipi", "NEP"},
                                  {"kontrol", Map{{"role_1", false}, {"role_2", false}, {"role_3", false}, {"role_4", false}}}}));
        writes.append(Write::set(data::linkDoc(uid, code), {{"cihaz_kod", code}, {"cihaz_ismi", QStringLiteral("Cihaz %1").arg(i)},
                                                            {"cihaz_tipi", "NEP"}, {"sahip_mi", true}, {"erisim", "tam"}}));
    }
    runSync(owner.commit(writes));
}

} // namespace zuvek::bench
