#pragma once
// The value model of the document store: the types a document field can hold,
// plus the two write sentinels (server time, delete field).

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <variant>

namespace zuvek::docstore {

// A point in time with microsecond precision (what both backends keep).
struct Timestamp {
    qint64 micros = 0; // since the Unix epoch, UTC

    static Timestamp now();
    static Timestamp fromDateTime(const QDateTime &dt);
    // Parses RFC 3339 ("2026-01-02T03:04:05.123456Z", offsets allowed); invalid -> nullopt.
    static std::optional<Timestamp> fromRfc3339(const QString &text);
    QDateTime toDateTime() const;
    // Always UTC with a "Z" and six fraction digits, as Firestore prints timestamps.
    QString toRfc3339() const;

    auto operator<=>(const Timestamp &) const = default;
};

class Value;
using Map = QMap<QString, Value>;
using Array = QList<Value>;

struct ServerTimestampSentinel { bool operator==(const ServerTimestampSentinel &) const = default; };
struct DeleteSentinel { bool operator==(const DeleteSentinel &) const = default; };

class Value {
public:
    enum class Type { Null, Boolean, Integer, Double, Timestamp, String, Bytes, Map, Array, ServerTimestamp, Delete };

    Value() = default; // null
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(qint64(i)) {}
    Value(qint64 i) : v_(i) {}
    Value(double d) : v_(d) {}
    Value(Timestamp t) : v_(t) {}
    Value(const QString &s) : v_(s) {}
    Value(const char *s) : v_(QString::fromUtf8(s)) {}
    Value(const QByteArray &b) : v_(b) {}
    Value(const Map &m) : v_(m) {}
    Value(const Array &a) : v_(a) {}
    Value(ServerTimestampSentinel s) : v_(s) {}
    Value(DeleteSentinel s) : v_(s) {}

    static Value serverTimestamp() { return Value(ServerTimestampSentinel{}); }
    static Value deleteField() { return Value(DeleteSentinel{}); }

    Type type() const { return Type(v_.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Boolean; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isDouble() const { return type() == Type::Double; }
    bool isNumber() const { return isInteger() || isDouble(); }
    bool isTimestamp() const { return type() == Type::Timestamp; }
    bool isString() const { return type() == Type::String; }
    bool isBytes() const { return type() == Type::Bytes; }
    bool isMap() const { return type() == Type::Map; }
    bool isArray() const { return type() == Type::Array; }
    bool isSentinel() const { return type() == Type::ServerTimestamp || type() == Type::Delete; }

    // Typed reads; a value of another type gives the fallback.
    bool toBool(bool fallback = false) const;
    qint64 toInteger(qint64 fallback = 0) const;
    double toDouble(double fallback = 0) const; // integers convert
    Timestamp toTimestamp(Timestamp fallback = {}) const;
    QString toString(const QString &fallback = {}) const;
    QByteArray toBytes() const;
    Map toMap() const;     // empty for non-maps
    Array toArray() const; // empty for non-arrays
    // Direct access to a map value in place; nullptr for other types.
    const Map *asMap() const { return std::get_if<Map>(&v_); }
    Map *asMap() { return std::get_if<Map>(&v_); }

    // Equality as the database compares values (1 == 1.0; NaN equals NaN for change detection).
    bool operator==(const Value &other) const;
    bool operator!=(const Value &other) const { return !(*this == other); }

    // Total order across types as Firestore orders them:
    // null < bool < number < timestamp < string < bytes < array < map.
    static int compare(const Value &a, const Value &b);

private:
    std::variant<std::monostate, bool, qint64, double, Timestamp, QString, QByteArray, Map, Array,
                 ServerTimestampSentinel, DeleteSentinel>
        v_;
};

// Strings as the database orders them: by their UTF-8 bytes, which is Unicode code point
// order (UTF-16 code unit order differs above U+FFFF: "\u{1F600}" sorts after "\u{FF61}").
int compareStrings(QStringView a, QStringView b);

// A dotted field path split in segments ("kontrol.role_1" -> ["kontrol", "role_1"]).
using FieldPath = QStringList;
FieldPath parseFieldPath(const QString &dotted);

// Reads a (possibly nested) field; nullptr when absent.
const Value *lookup(const Map &data, const FieldPath &path);

} // namespace zuvek::docstore
