#include "storedform.h"

#include "docstore/json.h"
#include "docstore/storeerror.h"
#include "docstore/mutations.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace zuvek::docstore {

namespace {

StoreError dataLoss(const QString &path, const QString &reason)
{
    return StoreError(QStringLiteral("data-loss"), path + QStringLiteral(": the stored document is unreadable (") + reason + QLatin1Char(')'));
}

} // namespace

QByteArray storedForm(const Map &fields)
{
    return QJsonDocument(json::toWireFields(fields)).toJson(QJsonDocument::Compact);
}

Map parseStored(const QString &path, const QByteArray &text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        throw dataLoss(path, error.errorString());
    if (!doc.isObject())
        throw dataLoss(path, QStringLiteral("not a JSON object"));
    try {
        Map fields = json::fromWireFields(doc.object());
        mutation::checkLimits(fields, false); // e.g. written by a version that did not check
        return fields;
    } catch (const StoreError &e) {
        throw dataLoss(path, e.message());
    }
}

} // namespace zuvek::docstore
