#include "storedform.h"

#include "docstore/json.h"
#include "docstore/storeerror.h"
#include "docstore/mutations.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

namespace zuvek::docstore {

namespace {

StoreError dataLoss(const QString &path, const QString &reason)
{
    return StoreError(QStringLiteral("data-loss"), path + QStringLiteral(": the stored document is unreadable (") + reason + QLatin1Char(')'));
}

// Reads the compact text storedForm writes in one pass, without a JSON document in between:
// a start from the cloud store's cache and every read of the embedded store go through here,
// and the two-step reading took most of their time. It reads only what it is sure of: no
// whitespace, the kinds of value a document usually holds (null, boolean, integer, double,
// timestamp, string, map, array), the JSON escapes outside the surrogates, valid UTF-8
// without noncharacters, keys in ascending order, nesting well beyond the store's limit. On
// anything else it gives up, and the general reader reads or refuses the text as it always
// has: the two never disagree on a text this one accepts.
class CompactReader
{
public:
    explicit CompactReader(const QByteArray &text) : p_(text.constData()), end_(p_ + text.size()) {}

    std::optional<Map> fields()
    {
        Map m;
        if (!readFields(m, 0) || p_ != end_)
            return std::nullopt;
        return m;
    }

private:
    static constexpr int kMaxDepth = 2 * mutation::kMaxNesting + 8;
    const char *p_;
    const char *end_;

    bool eat(char c)
    {
        if (p_ == end_ || *p_ != c)
            return false;
        ++p_;
        return true;
    }
    bool eat(std::string_view literal)
    {
        if (size_t(end_ - p_) < literal.size() || std::memcmp(p_, literal.data(), literal.size()) != 0)
            return false;
        p_ += literal.size();
        return true;
    }

    // One UTF-8 sequence of two to four bytes at p_, strictly: no overlong forms, no
    // surrogates, nothing above U+10FFFF, no noncharacters.
    bool skipUtf8()
    {
        const auto *s = reinterpret_cast<const unsigned char *>(p_);
        const size_t left = size_t(end_ - p_);
        const unsigned char b = s[0];
        int length = 0;
        char32_t cp = 0;
        unsigned char low = 0x80, high = 0xBF; // the second byte's range
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            cp = b & 0x0F;
            low = b == 0xE0 ? 0xA0 : 0x80;
            high = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            cp = b & 0x07;
            low = b == 0xF0 ? 0x90 : 0x80;
            high = b == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (left < size_t(length) || s[1] < low || s[1] > high)
            return false;
        for (int i = 1; i < length; ++i) {
            if ((s[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (s[i] & 0x3F);
        }
        if ((cp & 0xFFFE) == 0xFFFE || (cp >= 0xFDD0 && cp <= 0xFDEF))
            return false;
        p_ += length;
        return true;
    }

    bool readString(QString &out)
    {
        if (!eat('"'))
            return false;
        const char *chunk = p_;
        bool escaped = false;
        while (p_ != end_) {
            const unsigned char c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                if (escaped)
                    out += QString::fromUtf8(chunk, p_ - chunk);
                else
                    out = QString::fromUtf8(chunk, p_ - chunk);
                ++p_;
                return true;
            }
            if (c < 0x20)
                return false;
            if (c < 0x80) {
                if (c != '\\') {
                    ++p_;
                    continue;
                }
            } else {
                if (!skipUtf8())
                    return false;
                continue;
            }
            // An escape: what came before it, then the character it stands for.
            if (!escaped)
                out.clear();
            escaped = true;
            out += QString::fromUtf8(chunk, p_ - chunk);
            if (end_ - p_ < 2)
                return false;
            const char e = p_[1];
            p_ += 2;
            switch (e) {
            case '"': out += QLatin1Char('"'); break;
            case '\\': out += QLatin1Char('\\'); break;
            case '/': out += QLatin1Char('/'); break;
            case 'b': out += QLatin1Char('\b'); break;
            case 'f': out += QLatin1Char('\f'); break;
            case 'n': out += QLatin1Char('\n'); break;
            case 'r': out += QLatin1Char('\r'); break;
            case 't': out += QLatin1Char('\t'); break;
            case 'u': {
                if (end_ - p_ < 4)
                    return false;
                char16_t u = 0;
                for (int i = 0; i < 4; ++i) {
                    const char h = p_[i];
                    const int digit = h >= '0' && h <= '9' ? h - '0'
                                      : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                      : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                             : -1;
                    if (digit < 0)
                        return false;
                    u = char16_t(u << 4 | digit);
                }
                if (QChar::isSurrogate(u) || QChar::isNonCharacter(u))
                    return false;
                out += QChar(u);
                p_ += 4;
                break;
            }
            default: return false;
            }
            chunk = p_;
        }
        return false;
    }

    bool readInteger(qint64 &out)
    {
        // As a string, at most 18 digits: it cannot overflow.
        if (!eat('"'))
            return false;
        const bool negative = eat('-');
        const char *first = p_;
        qint64 n = 0;
        while (p_ != end_ && *p_ >= '0' && *p_ <= '9' && p_ - first < 18)
            n = n * 10 + (*p_++ - '0');
        if (p_ == first || !eat('"'))
            return false;
        out = negative ? -n : n;
        return true;
    }

    // A JSON number as the general reader takes it: the nearest double, with zero always
    // positive (the general reader keeps a whole number as an integer). Gives up on a number
    // beyond a double's range.
    bool readDouble(double &out)
    {
        const char *first = p_;
        eat('-');
        const char *digits = p_;
        while (p_ != end_ && *p_ >= '0' && *p_ <= '9')
            ++p_;
        if (p_ == digits || (*digits == '0' && p_ - digits > 1))
            return false;
        if (eat('.')) {
            const char *fraction = p_;
            while (p_ != end_ && *p_ >= '0' && *p_ <= '9')
                ++p_;
            if (p_ == fraction)
                return false;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (!eat('-'))
                eat('+');
            const char *exponent = p_;
            while (p_ != end_ && *p_ >= '0' && *p_ <= '9')
                ++p_;
            if (p_ == exponent)
                return false;
        }
        const auto [at, error] = std::from_chars(first, p_, out);
        if (error != std::errc() || at != p_ || !std::isfinite(out))
            return false;
        if (out == 0)
            out = 0.0;
        return true;
    }

    // {"<kind>": <what>}
    bool readValue(Value &v, int depth)
    {
        if (depth > kMaxDepth || !eat('{'))
            return false;
        if (eat(std::string_view("\"stringValue\":"))) {
            QString s;
            if (!readString(s))
                return false;
            v = Value(s);
        } else if (eat(std::string_view("\"booleanValue\":"))) {
            if (eat(std::string_view("true")))
                v = Value(true);
            else if (eat(std::string_view("false")))
                v = Value(false);
            else
                return false;
        } else if (eat(std::string_view("\"integerValue\":"))) {
            qint64 i = 0;
            if (!readInteger(i))
                return false;
            v = Value(i);
        } else if (eat(std::string_view("\"timestampValue\":"))) {
            QString text;
            std::optional<Timestamp> t;
            if (!readString(text) || !(t = Timestamp::fromRfc3339(text)))
                return false;
            v = Value(*t);
        } else if (eat(std::string_view("\"doubleValue\":"))) {
            double d = 0;
            if (p_ != end_ && *p_ == '"') {
                QString text;
                std::optional<double> special;
                if (!readString(text) || !(special = json::doubleFromWireText(text)))
                    return false;
                d = *special;
            } else if (!readDouble(d)) {
                return false;
            }
            v = Value(d);
        } else if (eat(std::string_view("\"nullValue\":null"))) {
            v = Value();
        } else if (eat(std::string_view("\"mapValue\":{"))) {
            Map m;
            if (!eat('}')) {
                if (!eat(std::string_view("\"fields\":")) || !readFields(m, depth + 1) || !eat('}'))
                    return false;
            }
            v = Value(m);
        } else if (eat(std::string_view("\"arrayValue\":{"))) {
            Array a;
            if (!eat('}')) {
                if (!eat(std::string_view("\"values\":[")))
                    return false;
                if (!eat(']')) {
                    do {
                        Value e;
                        if (!readValue(e, depth + 1))
                            return false;
                        a.append(std::move(e));
                    } while (eat(','));
                    if (!eat(']'))
                        return false;
                }
                if (!eat('}'))
                    return false;
            }
            v = Value(a);
        } else {
            return false;
        }
        return eat('}');
    }

    // {"<name>": <value>, ...}
    bool readFields(Map &m, int depth)
    {
        if (depth > kMaxDepth || !eat('{'))
            return false;
        if (eat('}'))
            return true;
        do {
            QString key;
            Value v;
            if (!readString(key) || !eat(':') || !readValue(v, depth + 1))
                return false;
            if (!m.isEmpty() && !(m.lastKey() < key))
                return false; // a repeated key, or not in the order this program writes
            m.insert(m.cend(), key, std::move(v));
        } while (eat(','));
        return eat('}');
    }
};

// Any text: as JSON, then from the wire form.
Map readGeneral(const QString &path, const QByteArray &text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        throw dataLoss(path, error.errorString());
    if (!doc.isObject())
        throw dataLoss(path, QStringLiteral("not a JSON object"));
    try {
        return json::fromWireFields(doc.object());
    } catch (const StoreError &e) {
        throw dataLoss(path, e.message());
    }
}

} // namespace

QByteArray storedForm(const Map &fields)
{
    return QJsonDocument(json::toWireFields(fields)).toJson(QJsonDocument::Compact);
}

Map parseStored(const QString &path, const QByteArray &text)
{
    std::optional<Map> fields = CompactReader(text).fields();
    if (!fields)
        fields = readGeneral(path, text);
    try {
        mutation::checkLimits(*fields, false); // e.g. written by a version that did not check
    } catch (const StoreError &e) {
        throw dataLoss(path, e.message());
    }
    return std::move(*fields);
}

} // namespace zuvek::docstore
