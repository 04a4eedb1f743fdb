/*
 * Converts document store values to QVariant recursively: toVariant and toVariantMap call each
 * other for nested values, so a map holding arrays of maps becomes a QVariantMap of QVariantLists
 * of QVariantMaps.
 */
#include "ui/qvalue.h"

namespace zuvek::ui {

using docstore::Value;

QVariant toVariant(const Value &v)
{
    switch (v.type()) {
    case Value::Type::Boolean: return v.toBool();
    case Value::Type::Integer: return v.toInteger();
    case Value::Type::Double: return v.toDouble();
    // Timestamps are given to QML as QDateTime.
    case Value::Type::Timestamp: return v.toTimestamp().toDateTime();
    case Value::Type::String: return v.toString();
    case Value::Type::Bytes: return v.toBytes();
    case Value::Type::Map: return toVariantMap(v.toMap());
    case Value::Type::Array: {
        QVariantList list;
        for (const Value &e : v.toArray())
            list.append(toVariant(e));
        return list;
    }
    // Every other type, null included, yields an invalid QVariant.
    default: return QVariant();
    }
}

QVariantMap toVariantMap(const docstore::Map &m)
{
    QVariantMap out;
    for (auto it = m.cbegin(); it != m.cend(); ++it)
        out.insert(it.key(), toVariant(it.value()));
    return out;
}

} // namespace zuvek::ui
