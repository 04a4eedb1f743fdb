// The typed values of the command line: JSON values for documents and the device codes
// people type. Kept apart from the command table so that the fuzzing harnesses and their
// replay tests run exactly this code without the rest of zuvekctl.

#include "cli.h"

#include "data/device.h"
#include "data/paths.h"
#include "docstore/json.h"
#include "docstore/storeerror.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zuvek::cli {

QString toJsonLine(const QJsonValue &v)
{
    if (v.isObject())
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    if (v.isArray())
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    // Scalars: wrap in an array and strip the brackets.
    const QString s = QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact));
    return s.mid(1, s.size() - 2);
}

docstore::Value parseJsonValue(const QString &text, const QString &what)
{
    QJsonParseError error{};
    // Scalars are accepted too: parse inside an array.
    const QJsonDocument doc = QJsonDocument::fromJson(("[" + text + "]").toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1)
        throw UsageError{QStringLiteral("%1 is not valid JSON: %2 (texts need quotes, e.g. '\"online\"')").arg(what, text)};
    try {
        return docstore::json::fromPlain(doc.array().first());
    } catch (const docstore::StoreError &e) {
        throw UsageError{QStringLiteral("%1: %2").arg(what, e.message())};
    }
}

QString deviceCodeArgument(const QString &typed)
{
    const auto code = data::normalizeDeviceCode(typed);
    if (!code || !data::isDocumentId(*code))
        throw UsageError{QStringLiteral("\"%1\" is not a device code (ZUVEK-...)").arg(typed)};
    return *code;
}

} // namespace zuvek::cli
