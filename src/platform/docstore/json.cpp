/*
 * Converts store values to and from two JSON forms. The first is the wire form, in which each
 * value is an object with exactly one kind key. The second is a plain form: JSON types map
 * straight onto store types, and single-key "$" objects carry timestamps, bytes and write
 * sentinels. toWire and toPlain recurse through maps and arrays via their field and object
 * helpers, and fromWire and fromPlain do the reverse. Unreadable input throws an invalid-argument
 * StoreError built by malformed. Sentinels have a plain form but no wire form.
 */
#include "json.h"
#include "storeerror.h"

#include <QJsonArray>
#include <cmath>

namespace zuvek::docstore::json {

// Every error thrown in this file shares the "invalid-argument" code; only the message tells the
// cases apart.
static StoreError malformed(const QString &what)
{
    return StoreError(QStringLiteral("invalid-argument"), what);
}

QJsonObject toWire(const Value &v)
{
    switch (v.type()) {
    case Value::Type::Null: return {{QStringLiteral("nullValue"), QJsonValue::Null}};
    case Value::Type::Boolean: return {{QStringLiteral("booleanValue"), v.toBool()}};
    // Integers go out as decimal text, so 64-bit values beyond a double's exact range keep every
    // digit.
    case Value::Type::Integer: return {{QStringLiteral("integerValue"), QString::number(v.toInteger())}};
    case Value::Type::Double: {
        const double d = v.toDouble();
        // JSON has no NaN or infinity, so these are written as the exact strings
        // doubleFromWireText reads back.
        if (std::isnan(d)) return {{QStringLiteral("doubleValue"), QStringLiteral("NaN")}};
        if (std::isinf(d)) return {{QStringLiteral("doubleValue"), d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity")}};
        return {{QStringLiteral("doubleValue"), d}};
    }
    case Value::Type::Timestamp: return {{QStringLiteral("timestampValue"), v.toTimestamp().toRfc3339()}};
    case Value::Type::String: return {{QStringLiteral("stringValue"), v.toString()}};
    case Value::Type::Bytes: return {{QStringLiteral("bytesValue"), QString::fromLatin1(v.toBytes().toBase64())}};
    case Value::Type::Map: return {{QStringLiteral("mapValue"), QJsonObject{{QStringLiteral("fields"), toWireFields(v.toMap())}}}};
    case Value::Type::Array: {
        QJsonArray values;
        for (const Value &e : v.toArray()) values.append(toWire(e));
        return {{QStringLiteral("arrayValue"), QJsonObject{{QStringLiteral("values"), values}}}};
    }
    // ServerTimestamp and Delete leave the switch and reach the throw below, since they describe
    // writes, not stored values.
    case Value::Type::ServerTimestamp:
    case Value::Type::Delete: break;
    }
    throw malformed(QStringLiteral("a write sentinel cannot be stored as a value"));
}

QJsonObject toWireFields(const Map &fields)
{
    QJsonObject o;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        o.insert(it.key(), toWire(it.value()));
    return o;
}

std::optional<double> doubleFromWireText(QStringView text)
{
    // Only these exact, case-sensitive spellings match; "nan" or "inf" give nullopt, and fromWire
    // then throws.
    if (text == QLatin1String("NaN")) return std::nan("");
    if (text == QLatin1String("Infinity")) return INFINITY;
    if (text == QLatin1String("-Infinity")) return -INFINITY;
    return std::nullopt;
}

Value fromWire(const QJsonObject &o)
{
    // Both an empty object and one with several kinds are rejected here, which keeps o.begin()
    // below valid.
    if (o.size() != 1)
        throw malformed(QStringLiteral("a value must have exactly one kind"));
    const QString kind = o.begin().key();
    const QJsonValue j = o.begin().value();
    if (kind == QLatin1String("nullValue")) return Value();
    // A kind whose payload has the wrong JSON type fails every test and ends at the final throw,
    // e.g. {"booleanValue":"true"}.
    if (kind == QLatin1String("booleanValue") && j.isBool()) return Value(j.toBool());
    if (kind == QLatin1String("integerValue")) {
        bool ok = false;
        qint64 i = 0;
        if (j.isString()) {
            // Non-decimal text or a value past 64 bits leaves ok false, so the read falls through
            // to the throw.
            i = j.toString().toLongLong(&ok);
        } else if (j.isDouble()) {
            // A number (as some writers give integers) is truncated; one beyond 64 bits is unreadable.
            const double d = j.toDouble();
            // -2^63 is exact and allowed, while 2^63 is excluded because it exceeds qint64's
            // maximum; inside the range the cast truncates toward zero, so 1.9 gives 1 and -1.9
            // gives -1.
            ok = d >= -9223372036854775808.0 && d < 9223372036854775808.0;
            if (ok) i = qint64(d);
        }
        if (ok) return Value(i);
    }
    if (kind == QLatin1String("doubleValue")) {
        if (j.isDouble()) return Value(j.toDouble());
        if (j.isString()) {
            if (const std::optional<double> d = doubleFromWireText(j.toString())) return Value(*d);
        }
    }
    if (kind == QLatin1String("timestampValue") && j.isString()) {
        if (auto ts = Timestamp::fromRfc3339(j.toString())) return Value(*ts);
    }
    if (kind == QLatin1String("stringValue") && j.isString()) return Value(j.toString());
    if (kind == QLatin1String("bytesValue") && j.isString()) return Value(QByteArray::fromBase64(j.toString().toLatin1()));
    // A missing or non-object "fields" turns into an empty object, so {"mapValue":{}} reads as an
    // empty map; a missing "values" below likewise gives an empty array.
    if (kind == QLatin1String("mapValue") && j.isObject()) return Value(fromWireFields(j.toObject().value(QStringLiteral("fields")).toObject()));
    if (kind == QLatin1String("arrayValue") && j.isObject()) {
        Array a;
        for (const QJsonValue &e : j.toObject().value(QStringLiteral("values")).toArray()) {
            if (!e.isObject()) throw malformed(QStringLiteral("array element is not a value"));
            a.append(fromWire(e.toObject()));
        }
        return Value(a);
    }
    throw malformed(QStringLiteral("unreadable value of kind \"%1\"").arg(kind));
}

Map fromWireFields(const QJsonObject &fields)
{
    Map m;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        // Each field must itself be a wire object; a bare scalar throws with the field's name in
        // the message.
        if (!it.value().isObject())
            throw malformed(QStringLiteral("field \"%1\" is not a value").arg(it.key()));
        m.insert(it.key(), fromWire(it.value().toObject()));
    }
    return m;
}

QJsonValue toPlain(const Value &v)
{
    switch (v.type()) {
    case Value::Type::Null: return QJsonValue::Null;
    case Value::Type::Boolean: return v.toBool();
    case Value::Type::Integer: { // JSON numbers are exact only up to 2^53; larger integers print as text
        const qint64 i = v.toInteger();
        constexpr qint64 kExact = qint64(1) << 53;
        // Both bounds are exclusive: 2^53-1 stays a number, while 2^53 = 9007199254740992 becomes
        // the string "9007199254740992".
        return i > -kExact && i < kExact ? QJsonValue(i) : QJsonValue(QString::number(i));
    }
    case Value::Type::Double: return v.toDouble();
    case Value::Type::Timestamp: return QJsonObject{{QStringLiteral("$timestamp"), v.toTimestamp().toRfc3339()}};
    case Value::Type::String: return v.toString();
    case Value::Type::Bytes: return QJsonObject{{QStringLiteral("$bytes"), QString::fromLatin1(v.toBytes().toBase64())}};
    case Value::Type::Map: return toPlain(v.toMap());
    case Value::Type::Array: {
        QJsonArray a;
        for (const Value &e : v.toArray()) a.append(toPlain(e));
        return a;
    }
    case Value::Type::ServerTimestamp: return QJsonObject{{QStringLiteral("$serverTimestamp"), true}};
    case Value::Type::Delete: return QJsonObject{{QStringLiteral("$delete"), true}};
    }
    return QJsonValue::Null;
}

QJsonObject toPlain(const Map &m)
{
    QJsonObject o;
    for (auto it = m.cbegin(); it != m.cend(); ++it)
        o.insert(it.key(), toPlain(it.value()));
    return o;
}

Value fromPlain(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Null: return Value();
    case QJsonValue::Bool: return Value(v.toBool());
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // 9.007199254740992e15 is 2^53. Whole numbers strictly inside ±2^53 become Integer, so 3.0
        // reads as Integer 3, while 3.5 and larger whole numbers stay Double. An integer that
        // toPlain wrote as text comes back as a String.
        if (std::floor(d) == d && std::abs(d) < 9.007199254740992e15)
            return Value(qint64(d));
        return Value(d);
    }
    case QJsonValue::String: return Value(v.toString());
    case QJsonValue::Array: {
        Array a;
        for (const QJsonValue &e : v.toArray()) a.append(fromPlain(e));
        return Value(a);
    }
    case QJsonValue::Object: {
        const QJsonObject o = v.toObject();
        // Only a single-key object whose key starts with "$" is special. {"$x":1,"y":2} is an
        // ordinary map, while {"$x":1} throws below.
        if (o.size() == 1 && o.begin().key().startsWith(QLatin1Char('$'))) {
            const QString k = o.begin().key();
            const QJsonValue x = o.begin().value();
            // The payload must be exactly true; {"$delete":false} matches nothing and reaches the
            // throw.
            if (k == QLatin1String("$serverTimestamp") && x == QJsonValue(true)) return Value::serverTimestamp();
            if (k == QLatin1String("$delete") && x == QJsonValue(true)) return Value::deleteField();
            if (k == QLatin1String("$timestamp") && x.isString()) {
                if (auto ts = Timestamp::fromRfc3339(x.toString())) return Value(*ts);
                throw malformed(QStringLiteral("\"%1\" is not an RFC 3339 time").arg(x.toString()));
            }
            if (k == QLatin1String("$bytes") && x.isString()) return Value(QByteArray::fromBase64(x.toString().toLatin1()));
            throw malformed(QStringLiteral("unknown special value \"%1\"").arg(k));
        }
        return Value(fromPlainObject(o));
    }
    case QJsonValue::Undefined: break;
    }
    // Undefined, such as the value of a missing key, reads as Null.
    return Value();
}

Map fromPlainObject(const QJsonObject &o)
{
    Map m;
    // Unlike fromPlain, this takes the object as a map even when it has a single "$" key; only the
    // field values go through fromPlain.
    for (auto it = o.begin(); it != o.end(); ++it)
        m.insert(it.key(), fromPlain(it.value()));
    return m;
}

} // namespace zuvek::docstore::json
