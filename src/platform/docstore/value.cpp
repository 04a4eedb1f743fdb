/*
 * Implements the value model: timestamps kept as microseconds and converted to and from QDateTime
 * and RFC 3339 text, typed reads that give a fallback on a type mismatch, and the database's
 * equality and total order. compare ranks the types first and only then compares within a type.
 * Integers and doubles meet through compareMixed, so their exact values decide, and strings and
 * map keys go through compareStrings. lookup walks a split field path down through nested maps.
 */
#include "value.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <chrono>
#include <cmath>

namespace zuvek::docstore {

Timestamp Timestamp::now()
{
    using namespace std::chrono;
    return Timestamp{duration_cast<microseconds>(system_clock::now().time_since_epoch()).count()};
}

Timestamp Timestamp::fromDateTime(const QDateTime &dt)
{
    // Milliseconds times 1000, so a time made this way never has sub-millisecond digits.
    return Timestamp{dt.toMSecsSinceEpoch() * 1000};
}

std::optional<Timestamp> Timestamp::fromRfc3339(const QString &text)
{
    // Static, so it is compiled once. A zone is required, and the fraction may have up to nine
    // digits.
    static const QRegularExpression re(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})[Tt](\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,9}))?(Z|z|[+-]\d{2}:\d{2})$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // QDate rejects a day such as February 30, and QTime rejects second 60, so a leap second is
    // refused.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    int offsetSecs = 0;
    const QString zone = m.captured(8);
    if (zone.size() == 6) {
        // "+05:30" gives 5*3600 + 30*60 = 19800 seconds; a "-" zone makes it negative.
        offsetSecs = zone.mid(1, 2).toInt() * 3600 + zone.mid(4, 2).toInt() * 60;
        if (zone.startsWith(QLatin1Char('-')))
            offsetSecs = -offsetSecs;
    }
    const QDateTime dt(date, time, Qt::UTC);
    // The clock time is read as UTC and the offset is then taken off: "1970-01-01T05:30:00+05:30"
    // gives 19800 - 19800 = 0.
    qint64 micros = (dt.toSecsSinceEpoch() - offsetSecs) * 1000000;
    QString frac = m.captured(7);
    if (!frac.isEmpty())
        micros += frac.leftJustified(6, QLatin1Char('0')).left(6).toLongLong();
    // An offset can move a time at the ends of the calendar out of years 1 to 9999, which
    // the database cannot hold and toRfc3339() cannot write back.
    constexpr qint64 kMinMicros = -62135596800LL * 1000000;
    // These bounds are 0001-01-01T00:00:00Z and the last microsecond of 9999-12-31.
    constexpr qint64 kMaxMicros = 253402300800LL * 1000000 - 1;
    if (micros < kMinMicros || micros > kMaxMicros)
        return std::nullopt;
    return Timestamp{micros};
}

QDateTime Timestamp::toDateTime() const
{
    // Floors toward earlier times: micros -1 gives 0 - 1 = -1 ms, not 0.
    return QDateTime::fromMSecsSinceEpoch(micros / 1000 - (micros % 1000 < 0 ? 1 : 0), Qt::UTC);
}

QString Timestamp::toRfc3339() const
{
    qint64 secs = micros / 1000000;
    qint64 frac = micros % 1000000;
    // For micros -1, secs becomes -1 and frac 999999, giving "1969-12-31T23:59:59.999999Z".
    if (frac < 0) { frac += 1000000; --secs; }
    const QDateTime dt = QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
    return dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('.')
        + QString::number(frac).rightJustified(6, QLatin1Char('0')) + QLatin1Char('Z');
}

bool Value::toBool(bool fallback) const
{
    return isBool() ? std::get<bool>(v_) : fallback;
}

qint64 Value::toInteger(qint64 fallback) const
{
    if (isInteger()) return std::get<qint64>(v_);
    // Truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (isDouble()) return qint64(std::get<double>(v_));
    return fallback;
}

double Value::toDouble(double fallback) const
{
    if (isDouble()) return std::get<double>(v_);
    if (isInteger()) return double(std::get<qint64>(v_));
    return fallback;
}

Timestamp Value::toTimestamp(Timestamp fallback) const
{
    return isTimestamp() ? std::get<Timestamp>(v_) : fallback;
}

QString Value::toString(const QString &fallback) const
{
    return isString() ? std::get<QString>(v_) : fallback;
}

QByteArray Value::toBytes() const
{
    return isBytes() ? std::get<QByteArray>(v_) : QByteArray();
}

Map Value::toMap() const
{
    return isMap() ? std::get<Map>(v_) : Map();
}

Array Value::toArray() const
{
    return isArray() ? std::get<Array>(v_) : Array();
}

int compareStrings(QStringView a, QStringView b)
{
    // UTF-16 code units in code point order: surrogates (U+D800..U+DFFF, the halves of code
    // points above U+FFFF) go after every other unit, U+E000..U+FFFF move down below them.
    auto rank = [](char16_t u) -> int {
        // Surrogates move up to E800..FFFF, and U+E000..U+FFFF move down to D800..F7FF. For
        // example, U+FF61 ranks F761, below the high surrogate D83D of U+1F600, which ranks F83D.
        if (u >= 0xD800 && u < 0xE000)
            return u + 0x2000;
        if (u >= 0xE000)
            return u - 0x800;
        return u;
    };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x != y)
            return rank(x) < rank(y) ? -1 : 1;
    }
    // Only the first differing unit decides; when one string is a prefix of the other, the shorter
    // sorts first.
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// An integer against a double by their exact values (a double cannot hold every 64-bit
// integer: 2^53 + 1 is not 2^53). NaN is below every number.
static int compareMixed(qint64 i, double d)
{
    if (std::isnan(d))
        return 1;
    // 2^63 is above every qint64. -2^63 itself is exactly representable and falls through to the
    // exact path.
    if (d >= 9223372036854775808.0)
        return -1;
    if (d < -9223372036854775808.0)
        return 1;
    const double whole = std::trunc(d);
    const qint64 w = qint64(whole); // exact: |whole| < 2^63
    if (i != w)
        return i < w ? -1 : 1;
    const double fraction = d - whole;
    // With i=2 and d=2.5, both whole parts are 2 and the fraction is positive, so the integer is
    // lower (-1). With i=-2 and d=-2.5, the fraction is negative, so the integer is higher (1).
    return fraction > 0 ? -1 : (fraction < 0 ? 1 : 0);
}

bool Value::operator==(const Value &o) const
{
    if (isNumber() && o.isNumber()) {
        if (isInteger() && o.isInteger())
            return std::get<qint64>(v_) == std::get<qint64>(o.v_);
        if (isInteger())
            return compareMixed(std::get<qint64>(v_), std::get<double>(o.v_)) == 0;
        if (o.isInteger())
            return compareMixed(std::get<qint64>(o.v_), std::get<double>(v_)) == 0;
        const double a = std::get<double>(v_), b = std::get<double>(o.v_);
        return a == b || (std::isnan(a) && std::isnan(b));
    }
    // All other types use the variant's own equality. Maps and arrays reach Value::operator==
    // again for their elements.
    return v_ == o.v_;
}

static int typeRank(Value::Type t)
{
    switch (t) {
    case Value::Type::Null: return 0;
    case Value::Type::Boolean: return 1;
    case Value::Type::Integer:
    case Value::Type::Double: return 2;
    case Value::Type::Timestamp: return 3;
    case Value::Type::String: return 4;
    case Value::Type::Bytes: return 5;
    case Value::Type::Array: return 7;
    case Value::Type::Map: return 8;
    // Sentinels fall here and sort after maps.
    default: return 9;
    }
}

template<typename T>
static int cmp3(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int Value::compare(const Value &a, const Value &b)
{
    const int ra = typeRank(a.type()), rb = typeRank(b.type());
    if (ra != rb)
        return cmp3(ra, rb);
    switch (a.type()) {
    case Type::Null: return 0;
    case Type::Boolean: return cmp3(a.toBool(), b.toBool());
    case Type::Integer:
    case Type::Double: {
        if (a.isInteger() && b.isInteger())
            return cmp3(a.toInteger(), b.toInteger());
        if (a.isInteger())
            return compareMixed(a.toInteger(), b.toDouble());
        // Negated because compareMixed always puts the integer first.
        if (b.isInteger())
            return -compareMixed(b.toInteger(), a.toDouble());
        const double x = a.toDouble(), y = b.toDouble();
        if (std::isnan(x)) return std::isnan(y) ? 0 : -1; // NaN sorts first among numbers
        if (std::isnan(y)) return 1;
        return cmp3(x, y);
    }
    case Type::Timestamp: return cmp3(a.toTimestamp(), b.toTimestamp());
    case Type::String: return compareStrings(*std::get_if<QString>(&a.v_), *std::get_if<QString>(&b.v_));
    case Type::Bytes: return cmp3(a.toBytes(), b.toBytes());
    case Type::Array: {
        // Elements are compared in order until one differs; otherwise the shorter array sorts
        // first.
        const Array x = a.toArray(), y = b.toArray();
        for (qsizetype i = 0; i < std::min(x.size(), y.size()); ++i)
            if (int c = compare(x[i], y[i])) return c;
        return cmp3(x.size(), y.size());
    }
    case Type::Map: {
        // Entry by entry in key order (the database's string order, not QMap's).
        const Map &x = *a.asMap(), &y = *b.asMap();
        auto keys = [](const Map &m) {
            QStringList k = m.keys();
            std::sort(k.begin(), k.end(), [](const QString &p, const QString &q) { return compareStrings(p, q) < 0; });
            return k;
        };
        const QStringList kx = keys(x), ky = keys(y);
        for (qsizetype i = 0; i < std::min(kx.size(), ky.size()); ++i) {
            if (int c = compareStrings(kx[i], ky[i])) return c;
            if (int c = compare(x[kx[i]], y[ky[i]])) return c;
        }
        return cmp3(kx.size(), ky.size());
    }
    default: return 0;
    }
}

FieldPath parseFieldPath(const QString &dotted)
{
    // Empty segments are kept: "a..b" gives ["a", "", "b"].
    return dotted.split(QLatin1Char('.'));
}

const Value *lookup(const Map &data, const FieldPath &path)
{
    const Map *current = &data;
    const Value *found = nullptr;
    for (qsizetype i = 0; i < path.size(); ++i) {
        auto it = current->constFind(path[i]);
        if (it == current->cend())
            return nullptr;
        found = &it.value();
        if (i + 1 < path.size()) {
            // Every segment but the last must name a map; a scalar in the middle ends the walk.
            if (!found->isMap())
                return nullptr;
            current = found->asMap();
        }
    }
    // An empty path leaves found as nullptr.
    return found;
}

} // namespace zuvek::docstore
