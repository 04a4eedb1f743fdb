// The text a document's row holds, read back: every text reads as the general reading of its
// JSON and wire form (then the store's limits) gives it, whether the quick reader of the
// compact form takes it or leaves it to the general one.

#include "docstore/json.h"
#include "docstore/mutations.h"
#include "docstore/storedform.h"
#include "docstore/storeerror.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <bit>
#include <functional>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>

namespace zuvek::test {
namespace {

using namespace zuvek::docstore;

// The written form with each double's bits after it: the written form alone does not tell
// 0 from -0.
QByteArray fingerprint(const Map &fields)
{
    // Collects each double's bits as lowercase hex with no leading zeros, in walk order (depth
    // first, in each map's and array's own order). For example, -0.0 adds "8000000000000000 " and
    // 0.0 adds "0 ". Other kinds add nothing.
    QByteArray bits;
    // A std::function rather than a plain lambda, so that walk can call itself for nested maps and
    // arrays.
    const std::function<void(const Value &)> walk = [&](const Value &v) {
        if (v.type() == Value::Type::Double)
            bits += QByteArray::number(std::bit_cast<quint64>(v.toDouble()), 16) + ' ';
        else if (v.type() == Value::Type::Map)
            for (const Value &e : v.toMap())
                walk(e);
        else if (v.type() == Value::Type::Array)
            for (const Value &e : v.toArray())
                walk(e);
    };
    for (const Value &v : fields)
        walk(v);
    // Two maps give the same fingerprint only if their written forms match and every double
    // matches bit for bit.
    return storedForm(fields) + " | " + bits;
}

// What the row reads as; nothing when it is refused.
std::optional<QByteArray> read(const QByteArray &text)
{
    // Reads with the store's own reader under the path "t/1", which refused rows must name in
    // their message.
    try {
        return fingerprint(parseStored(QStringLiteral("t/1"), text));
    } catch (const StoreError &e) {
        // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions that
        // return void. A refusal of any other kind, or one without the "t/1: " prefix, fails the
        // test but still reads as nothing.
        EXPECT_EQ(e.code(), QStringLiteral("data-loss")) << e.what();
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("t/1: "))) << e.what();
        return std::nullopt;
    }
}

// The same by the general reading alone.
std::optional<QByteArray> readGenerally(const QByteArray &text)
{
    // Zero-initialised so that the error field is valid before fromJson fills it in.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    // Empty text fails to parse. Texts such as "[]" or "null" parse but are not objects, so both
    // are refused here.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    // Errors from wire decoding and from the limits check both come as StoreError, and either one
    // means the row is refused.
    try {
        const Map fields = json::fromWireFields(doc.object());
        mutation::checkLimits(fields, false);
        return fingerprint(fields);
    } catch (const StoreError &) {
        return std::nullopt;
    }
}

// The trace prints the text with any failure, so a failing case among the thousands below can be
// found.
void expectReadAsGenerally(const QByteArray &text)
{
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(read(text), readGenerally(text));
}

// Holds each value kind together with its edge values: both qint64 extremes, -0, NaN, negative
// infinity, bytes with a NUL and 0xff, every JSON escape and control characters, characters
// outside the BMP, null and empty strings, empty maps and arrays, and a key that needs escaping.
Map everyKind()
{
    return Map{
        {"yok", Value()},
        {"acik", true},
        {"kapali", false},
        {"sayi", qint64(-42)},
        {"en_buyuk", std::numeric_limits<qint64>::max()},
        {"en_kucuk", std::numeric_limits<qint64>::min()},
        {"oran", 0.1},
        {"eksi_sifir", -0.0},
        {"nan", std::nan("")},
        {"sonsuz", -INFINITY},
        {"zaman", Timestamp{1765000000123456}},
        {"bayt", QByteArray("\x00\xff ab", 5)},
        {"isim", QStringLiteral("Çalışma Odası Işığı ğüşöç İ")},
        {"kacis", QStringLiteral("\"tırnak\" \\ / \b\f\n\r\t \x01\x1f\x7f end")},
        {"emoji", QStringLiteral("👋 \U0001F600 \uE000 \uFFFD")},
        {"bos", QString()},
        {"kontrol", Map{{"role_1", true}, {"role_2", false}, {"ic", Map{{"x", Array{1, "a", Map{}}}}}}},
        {"bos_harita", Map{}},
        {"liste", Array{Value(), true, 3, 2.5, "x", Array{}, Map{{"k", "v"}}}},
        {"bos_liste", Array{}},
        {QStringLiteral("anahtar \"ğ\" \U0001F600"), "tuhaf anahtar"},
    };
}

TEST(StoredForm, EveryKindOfValueReadsBackAsWritten)
{
    const Map fields = everyKind();
    const QByteArray text = storedForm(fields);
    const Map back = parseStored(QStringLiteral("t/1"), text);
    // Writing out what was read back must give the same text byte for byte.
    EXPECT_EQ(storedForm(back), text);
    EXPECT_EQ(read(text), readGenerally(text));
    // Only these fields are compared as values. The doubles, NaN included, are checked through the
    // fingerprints above, which compare bits.
    EXPECT_EQ(back.value("isim"), fields.value("isim"));
    EXPECT_EQ(back.value("kontrol"), fields.value("kontrol"));
    EXPECT_EQ(back.value("en_kucuk"), fields.value("en_kucuk"));
    expectReadAsGenerally(text);
    // Each field is also written as a one-field document, so the quick reader meets each kind
    // without neighbours around it.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) // each alone, as a document of one field
        expectReadAsGenerally(storedForm(Map{{it.key(), it.value()}}));
}

TEST(StoredForm, OddAndDamagedTextsReadAsTheGeneralReadingReadsThem)
{
    // Each text must read the same both ways: the same fingerprint, or both refused. The cases
    // include trailing bytes after the object, top-level non-objects, repeated keys, integers one
    // past the qint64 range (9223372036854775808 is 2^63), doubles beyond range or below the
    // smallest subnormal, lone surrogates, and malformed UTF-8.
    const std::vector<QByteArray> texts = {
        "{}", "", " {}", "{} ", "[]", "null", "{\"a\":{\"stringValue\":\"x\"}}x",
        // whitespace, order, repeated keys
        "{ \"a\" : { \"stringValue\" : \"x\" } }",
        "{\"b\":{\"integerValue\":\"1\"},\"a\":{\"integerValue\":\"2\"}}",
        "{\"a\":{\"integerValue\":\"1\"},\"a\":{\"integerValue\":\"2\"}}",
        "{\"a\":{\"mapValue\":{\"fields\":{\"y\":{\"nullValue\":null},\"x\":{\"nullValue\":null}}}}}",
        // integers
        "{\"a\":{\"integerValue\":\"007\"}}", "{\"a\":{\"integerValue\":\"-0\"}}", "{\"a\":{\"integerValue\":\"+5\"}}",
        "{\"a\":{\"integerValue\":\" 5\"}}", "{\"a\":{\"integerValue\":\"\"}}", "{\"a\":{\"integerValue\":\"-\"}}",
        "{\"a\":{\"integerValue\":\"999999999999999999\"}}", "{\"a\":{\"integerValue\":\"9223372036854775807\"}}",
        "{\"a\":{\"integerValue\":\"9223372036854775808\"}}", "{\"a\":{\"integerValue\":\"-9223372036854775808\"}}",
        "{\"a\":{\"integerValue\":5}}", "{\"a\":{\"integerValue\":5.7}}", "{\"a\":{\"integerValue\":1e30}}",
        "{\"a\":{\"integerValue\":\"1.5\"}}",
        // doubles
        "{\"a\":{\"doubleValue\":0.1}}", "{\"a\":{\"doubleValue\":-0.0}}", "{\"a\":{\"doubleValue\":-0}}", "{\"a\":{\"doubleValue\":2.000}}",
        "{\"a\":{\"doubleValue\":1e5}}", "{\"a\":{\"doubleValue\":1E+2}}", "{\"a\":{\"doubleValue\":0.1e-2}}",
        "{\"a\":{\"doubleValue\":9007199254740993}}", "{\"a\":{\"doubleValue\":-9223372036854775808}}",
        "{\"a\":{\"doubleValue\":9223372036854775808}}", "{\"a\":{\"doubleValue\":123456789012345678901234}}",
        "{\"a\":{\"doubleValue\":1.7976931348623157e308}}", "{\"a\":{\"doubleValue\":1e-400}}",
        "{\"a\":{\"doubleValue\":4.9e-324}}", "{\"a\":{\"doubleValue\":1.}}", "{\"a\":{\"doubleValue\":.5}}",
        "{\"a\":{\"doubleValue\":01}}", "{\"a\":{\"doubleValue\":+1}}", "{\"a\":{\"doubleValue\":1e}}",
        "{\"a\":{\"doubleValue\":-}}", "{\"a\":{\"doubleValue\":\"Infinity\"}}", "{\"a\":{\"doubleValue\":\"-Infinity\"}}",
        "{\"a\":{\"doubleValue\":\"inf\"}}", "{\"a\":{\"doubleValue\":\"1.5\"}}", "{\"a\":{\"doubleValue\":true}}",
        // timestamps
        "{\"a\":{\"timestampValue\":\"2026-12-16T18:30:00.123456Z\"}}", "{\"a\":{\"timestampValue\":\"2026-12-16T18:30:00+03:00\"}}",
        "{\"a\":{\"timestampValue\":\"0001-01-01T00:00:00Z\"}}", "{\"a\":{\"timestampValue\":\"2026-02-30T00:00:00Z\"}}",
        "{\"a\":{\"timestampValue\":\"9999-12-31T23:59:59.999999-01:00\"}}", "{\"a\":{\"timestampValue\":5}}",
        // other kinds and malformed values
        "{\"a\":{\"nullValue\":5}}", "{\"a\":{\"nullValue\":\"x\"}}", "{\"a\":{\"booleanValue\":\"true\"}}",
        "{\"a\":{\"booleanValue\":tru}}", "{\"a\":{\"doubleValue\":-0}}", "{\"a\":{\"doubleValue\":1e400}}",
        "{\"a\":{\"doubleValue\":\"NaN\"}}", "{\"a\":{\"timestampValue\":\"2026-01-02T03:04:05Z\"}}",
        "{\"a\":{\"timestampValue\":\"gestern\"}}", "{\"a\":{\"bytesValue\":\"AP8=\"}}", "{\"a\":{\"unknownValue\":1}}",
        "{\"a\":{}}", "{\"a\":{\"stringValue\":\"x\",\"integerValue\":\"1\"}}", "{\"a\":\"x\"}", "{\"a\":null}",
        "{\"a\":{\"mapValue\":{}}}", "{\"a\":{\"mapValue\":{\"fields\":{}}}}", "{\"a\":{\"mapValue\":{\"fields\":5}}}",
        "{\"a\":{\"mapValue\":{\"other\":1}}}", "{\"a\":{\"mapValue\":{\"fields\":{},\"other\":1}}}",
        "{\"a\":{\"arrayValue\":{}}}", "{\"a\":{\"arrayValue\":{\"values\":[]}}}", "{\"a\":{\"arrayValue\":{\"values\":[1]}}}",
        "{\"a\":{\"arrayValue\":{\"values\":[{\"arrayValue\":{\"values\":[{\"nullValue\":null}]}}]}}}",
        "{\"a\":{\"arrayValue\":{\"values\":[{\"nullValue\":null},]}}}", "{\"a\":{\"arrayValue\":{\"values\":5}}}",
        // strings: escapes, surrogates, control characters, UTF-8
        "{\"a\":{\"stringValue\":\"\\u0000\\u001F\\u00e7\\u011F\\uFFFD\\/\"}}",
        "{\"a\":{\"stringValue\":\"\\ud83d\\ude00\"}}", "{\"a\":{\"stringValue\":\"\\ud83d\"}}",
        "{\"a\":{\"stringValue\":\"\\ude00x\"}}", "{\"a\":{\"stringValue\":\"\\uFFFE\\uFDD0\"}}",
        "{\"a\":{\"stringValue\":\"\\x\"}}", "{\"a\":{\"stringValue\":\"\\u12\"}}", "{\"a\":{\"stringValue\":\"\\u12g4\"}}",
        "{\"a\":{\"stringValue\":\"a\tb\"}}", "{\"a\":{\"stringValue\":\"a\nb\"}}", "{\"a\":{\"stringValue\":\"\x7f\"}}",
        "{\"a\":{\"stringValue\":\"\xc3\xa7\xc4\x9f\xf0\x9f\x98\x80\"}}", // ç ğ 😀
        "{\"a\":{\"stringValue\":\"\xc0\x80\"}}",                         // an overlong NUL
        "{\"a\":{\"stringValue\":\"\xe0\x80\xaf\"}}",                     // an overlong "/"
        "{\"a\":{\"stringValue\":\"\xed\xa0\x80\"}}",                     // a surrogate in UTF-8
        "{\"a\":{\"stringValue\":\"\xf4\x90\x80\x80\"}}",                 // above U+10FFFF
        "{\"a\":{\"stringValue\":\"\xef\xbf\xbe\xef\xb7\x90\"}}",         // noncharacters
        "{\"a\":{\"stringValue\":\"\xc3\"}}", "{\"a\":{\"stringValue\":\"\xff\"}}", "{\"a\":{\"stringValue\":\"\x80\"}}",
        "{\"\xc3\xa7\":{\"stringValue\":\"x\"},\"\xf0\x9f\x98\x80\":{\"stringValue\":\"y\"},\"\xee\x80\x80\":{\"stringValue\":\"z\"}}",
        QByteArray("{\"a\":{\"stringValue\":\"x\0y\"}}", 27),
    };
    // Failures do not stop the loop, and each is traced with its text.
    for (const QByteArray &text : texts)
        expectReadAsGenerally(text);
}

TEST(StoredForm, ATextCutShortOrWithAByteChangedReadsAsTheGeneralReadingReadsIt)
{
    // The richest document there is, so that cuts and changed bytes land inside every kind of
    // value.
    const QByteArray text = storedForm(everyKind());
    // Every prefix, from the empty text up to one byte short of the whole, so a cut falls at every
    // point inside the text.
    for (qsizetype n = 0; n < text.size(); ++n)
        expectReadAsGenerally(text.left(n));
    for (qsizetype i = 0; i < text.size(); ++i)
        for (const char c : {'"', '\\', '{', '}', '[', ']', ',', ':', ' ', '0', 'x', '\x01', '\x80', '\xc3', '\xff'}) {
            QByteArray changed = text;
            changed[i] = c;
            expectReadAsGenerally(changed);
        }
}

TEST(StoredForm, NestingFarBeyondTheLimitIsRefusedWithoutExhaustingTheStack)
{
    for (const int depth : {20, 21, 30, 100000}) {
        SCOPED_TRACE(depth);
        // Each level opens three braces and the closing run shuts three, so the text is balanced
        // and its nesting equals depth.
        const QByteArray text = QByteArray("{\"x\":{\"mapValue\":{\"fields\":").repeated(depth)
                                + "{\"x\":{\"integerValue\":\"1\"}}" + QByteArray("}}}").repeated(depth);
        // The small depths are compared with the general reading. At 100000 only the store's
        // reader runs, and it must refuse with data-loss. A stack overflow would crash the test
        // rather than fail it.
        if (depth < 1000)
            expectReadAsGenerally(text);
        else
            EXPECT_EQ(read(text), std::nullopt);
    }
}

// Random documents of every kind and of every character, written and read back.
Value randomValue(QRandomGenerator &rng, int depth);

QString randomText(QRandomGenerator &rng)
{
    // Holds characters that need escaping, control characters, Turkish letters with their dotted
    // and dotless i, U+2028, a private-use point, U+FFFD, and two points outside the BMP.
    static const char32_t pool[] = {U'a', U'Z', U'0', U' ', U'"', U'\\', U'/', U'\n', U'\x01', U'\x7f', U'ç', U'ğ', U'ı', U'İ',
                                    U'\u00a0', U'\u2028', U'\uE000', U'\uFFFD', U'\U0001F600', U'\U0010FFFD'};
    QString s;
    // Length 0 to 11, so empty strings, and therefore empty keys, occur.
    const int length = rng.bounded(12);
    for (int i = 0; i < length; ++i) {
        const char32_t c = pool[rng.bounded(int(std::size(pool)))];
        // fromUcs4 turns points outside the BMP into surrogate pairs.
        s += QString::fromUcs4(&c, 1);
    }
    return s;
}

Map randomMap(QRandomGenerator &rng, int depth)
{
    Map m;
    // Up to 5 entries at depth 2 or less, up to 2 deeper. A repeated random key is replaced by
    // insert, so a map can hold fewer entries.
    const int size = rng.bounded(depth > 2 ? 3 : 6);
    for (int i = 0; i < size; ++i)
        m.insert(randomText(rng), randomValue(rng, depth + 1));
    return m;
}

Value randomValue(QRandomGenerator &rng, int depth)
{
    // Above depth 3 only cases 0 to 6 can come up, so no map or array is made there and the
    // recursion ends.
    switch (rng.bounded(depth > 3 ? 7 : 9)) {
    case 0: return Value();
    case 1: return Value(rng.bounded(2) == 1);
    // An arithmetic shift by 0 to 63 spreads the magnitudes. A shift of 63 leaves only 0 or -1.
    case 2: return Value(qint64(rng.generate64()) >> rng.bounded(64));
    case 3: {
        // The five shapes are: within ±5e5; ldexp over exponents -1074 to 1023, from subnormals up
        // to near the largest finite double; whole numbers in [-1000, 1000); negative zero; and up
        // to ±5e299. None is NaN or infinite.
        const double doubles[] = {rng.generateDouble() * 1e6 - 5e5, std::ldexp(rng.generateDouble(), rng.bounded(-1074, 1024)),
                                  double(rng.bounded(-1000, 1000)), -0.0, 1e300 * (rng.generateDouble() - 0.5)};
        return Value(doubles[rng.bounded(int(std::size(doubles)))]);
    }
    // A whole count in [-2e9, 2e9) times 1000000, plus a remainder under 1000000.
    case 4: return Value(Timestamp{rng.bounded(qint64(-2000000000), qint64(2000000000)) * 1000000 + rng.bounded(1000000)});
    // Bytes taken from the UTF-8 form of random text, so byte values above 0x7f occur.
    case 5: return Value(randomText(rng).toUtf8());
    case 6: return Value(randomText(rng));
    case 7: return Value(randomMap(rng, depth));
    // Reached only for 8, giving an array of 0 to 3 elements.
    default: {
        Array a;
        const int size = rng.bounded(4);
        for (int i = 0; i < size; ++i)
            a.append(randomValue(rng, depth + 1));
        return Value(a);
    }
    }
}

TEST(StoredForm, RandomDocumentsReadBackAsWritten)
{
    // A fixed seed makes the same 2000 documents on every run, so a failure can be reproduced.
    QRandomGenerator rng(20261216);
    for (int i = 0; i < 2000; ++i) {
        const Map fields = randomMap(rng, 0);
        const QByteArray text = storedForm(fields);
        SCOPED_TRACE(text.toStdString());
        // Whole maps can be compared here because no NaN is generated. ASSERT stops at the first
        // mismatch, and its trace shows that document's text.
        ASSERT_EQ(parseStored(QStringLiteral("t/1"), text), fields);
        ASSERT_EQ(read(text), readGenerally(text));
    }
}

} // namespace
} // namespace zuvek::test
