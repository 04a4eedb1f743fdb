/*
 * Turns the cloud console's JSON configuration into a FirebaseConfig and reads the emulator hosts
 * from the environment. fromFile opens the file and passes its bytes to fromJson, so problems from
 * both are reported as std::runtime_error prefixed with the path or the given origin. fromJson
 * accepts each key as absent, null or text and trims it. It then requires apiKey and projectId and
 * limits the characters of projectId. fromEnvironment only normalises the two emulator variables.
 */
#include "firebaseconfig.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace zuvek::auth {

FirebaseConfig FirebaseConfig::fromFile(const QString &path)
{
    QFile f(path);
    // The empty path is checked first, so a missing --config gives the usage message instead of an
    // open error for an empty name.
    if (path.isEmpty())
        throw std::runtime_error("the firebase backend needs --config FILE (the cloud configuration as JSON)");
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error((path + QStringLiteral(": cannot be read (") + f.errorString() + QLatin1Char(')')).toStdString());
    return fromJson(f.readAll(), path);
}

FirebaseConfig FirebaseConfig::fromJson(const QByteArray &json, const QString &origin)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw std::runtime_error((origin + QStringLiteral(": not a JSON object (") + error.errorString() + QLatin1Char(')')).toStdString());
    const QJsonObject o = doc.object();
    auto text = [&](const char *key) {
        const QJsonValue v = o.value(QLatin1String(key));
        // Absent and null both become empty text, because toString gives an empty string for them;
        // a number, bool, array or object is refused rather than silently read as empty.
        if (!v.isUndefined() && !v.isNull() && !v.isString())
            throw std::runtime_error((origin + QStringLiteral(": \"%1\" must be a text").arg(QLatin1String(key))).toStdString());
        return v.toString().trimmed();
    };
    FirebaseConfig c;
    c.apiKey = text("apiKey");
    c.appId = text("appId");
    c.messagingSenderId = text("messagingSenderId");
    c.projectId = text("projectId");
    c.authDomain = text("authDomain");
    c.databaseUrl = text("databaseURL");
    c.storageBucket = text("storageBucket");
    c.measurementId = text("measurementId");
    // The check runs after trimming, so a value of only spaces counts as missing.
    for (const auto &[value, key] : {std::pair{&c.apiKey, "apiKey"}, std::pair{&c.projectId, "projectId"}})
        if (value->isEmpty())
            throw std::runtime_error((origin + QStringLiteral(": \"%1\" is missing").arg(QLatin1String(key))).toStdString());
    // The project id goes into every database call's resource name and request headers:
    // anything but these characters would name another resource or make the call invalid.
    static const QRegularExpression projectIdPattern(QStringLiteral("^[A-Za-z0-9._:-]+$"));
    if (!projectIdPattern.match(c.projectId).hasMatch())
        throw std::runtime_error((origin + QStringLiteral(": \"projectId\" is not a project id (letters, digits, \"-\", \".\", \":\" and \"_\" only)")).toStdString());
    return c;
}

CloudEndpoints CloudEndpoints::fromEnvironment()
{
    auto host = [](const char *name) {
        QString h = qEnvironmentVariable(name).trimmed();
        // The SDKs take "host:port"; a scheme in front is tolerated.
        if (h.startsWith(QLatin1String("http://")))
            h = h.mid(7);
        while (h.endsWith(QLatin1Char('/')))
            h.chop(1);
        return h;
    };
    return CloudEndpoints{host("FIREBASE_AUTH_EMULATOR_HOST"), host("FIRESTORE_EMULATOR_HOST")};
}

} // namespace zuvek::auth
