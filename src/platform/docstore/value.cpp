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
    return Timestamp{dt.toMSecsSinceEpoch() * 1000};
}

std::optional<Timestamp> Timestamp::fromRfc3339(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})[Tt](\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,9}))?(Z|z|[+-]\d{2}:\d{2})$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    int offsetSecs = 0;
    const QString zone = m.captured(8);
    if (zone.size() == 6) {
        offsetSecs = zone.mid(1, 2).toInt() * 3600 + zone.mid(4, 2).toInt() * 60;
        if (zone.startsWith(QLatin1Char('-')))
            offsetSecs = -offsetSecs;
    }
    const QDateTime dt(date, time, Qt::UTC);
    qint64 micros = (dt.toSecsSinceEpoch() - offsetSecs) * 1000000;
    QString frac = m.captured(7);
    if (!frac.isEmpty())
        micros += frac.leftJustified(6, QLatin1Char('0')).left(6).toLongLong();
    return Timestamp{micros};
}

QDateTime Timestamp::toDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(micros / 1000 - (micros % 1000 < 0 ? 1 : 0), Qt::UTC);
}

QString Timestamp::toRfc3339() const
{
    qint64 secs = micros / 1000000;
    qint64 frac = micros % 1000000;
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

bool Value::operator==(const Value &o) const
{
    if (isNumber() && o.isNumber()) {
        if (isInteger() && o.isInteger())
            return std::get<qint64>(v_) == std::get<qint64>(o.v_);
        const double a = toDouble(), b = o.toDouble();
        return a == b || (std::isnan(a) && std::isnan(b));
    }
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
        const double x = a.toDouble(), y = b.toDouble();
        if (std::isnan(x)) return std::isnan(y) ? 0 : -1; // NaN sorts first among numbers
        if (std::isnan(y)) return 1;
        return cmp3(x, y);
    }
    case Type::Timestamp: return cmp3(a.toTimestamp(), b.toTimestamp());
    case Type::String: return cmp3(a.toString().toUtf8(), b.toString().toUtf8()); // UTF-8 byte order
    case Type::Bytes: return cmp3(a.toBytes(), b.toBytes());
    case Type::Array: {
        const Array x = a.toArray(), y = b.toArray();
        for (qsizetype i = 0; i < std::min(x.size(), y.size()); ++i)
            if (int c = compare(x[i], y[i])) return c;
        return cmp3(x.size(), y.size());
    }
    case Type::Map: {
        const Map x = a.toMap(), y = b.toMap();
        auto i = x.cbegin(), j = y.cbegin();
        for (; i != x.cend() && j != y.cend(); ++i, ++j) {
            if (int c = cmp3(i.key().toUtf8(), j.key().toUtf8())) return c;
            if (int c = compare(i.value(), j.value())) return c;
        }
        return cmp3(x.size(), y.size());
    }
    default: return 0;
    }
}

FieldPath parseFieldPath(const QString &dotted)
{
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
            if (!found->isMap())
                return nullptr;
            current = found->asMap();
        }
    }
    return found;
}

} // namespace zuvek::docstore
