/*
 * Reads profile documents into UserProfile, turning any field value into text through fieldText.
 * Absent and null fields give nullopt, which readProfile replaces with its defaults. Fields of
 * other types are printed as text rather than replaced.
 */
#include "profile.h"

#include "docstore/json.h"
#include "schema.h"
#include "sequences.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

namespace zuvek::data {

using docstore::Value;

std::optional<QString> fieldText(const docstore::Map &fields, const QString &field)
{
    const auto it = fields.constFind(field);
    if (it == fields.constEnd())
        return std::nullopt;
    const Value &v = *it;
    switch (v.type()) {
    case Value::Type::Null:
        return std::nullopt;
    case Value::Type::String:
        return v.toString();
    case Value::Type::Boolean:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Value::Type::Integer:
        return QString::number(v.toInteger());
    case Value::Type::Double:
        // Prints the shortest form that reads back to the same value, so 2.5 stays "2.5".
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case Value::Type::Timestamp:
        return v.toTimestamp().toRfc3339();
    default:
        break;
    }
    // Maps, arrays and bytes: their plain JSON form.
    const QByteArray json = QJsonDocument(QJsonArray{docstore::json::toPlain(v)}).toJson(QJsonDocument::Compact);
    // The value is wrapped in a one-element JSON array so that QJsonDocument can serialise any
    // value, and mid then drops the surrounding brackets: [{"a":1}] becomes {"a":1}.
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

QString UserProfile::shownName() const
{
    return ad.value_or(QStringLiteral("İsimsiz"));
}

UserProfile readProfile(const docstore::DocumentSnapshot &profile)
{
    UserProfile p;
    p.uid = profile.id();
    p.ad = fieldText(profile.data, f::ad);
    p.email = fieldText(profile.data, f::email).value_or(QString());
    p.rol = fieldText(profile.data, f::rol).value_or(val::user);
    p.isAdmin = hasAdminFlag(profile.data);
    return p;
}

} // namespace zuvek::data
