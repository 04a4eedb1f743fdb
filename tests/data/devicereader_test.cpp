// Reading a device document and the device form's fields: the one place every screen, the
// labels and the command line take a device's defaults from.

#include "datatesting.h"

#include "data/device.h"
#include "data/fields.h"

namespace zuvek::test {
namespace {

using namespace zuvek::data;

// A missing document carries no data, even if fields are passed.
DocumentSnapshot deviceSnapshot(const Map &fields, bool exists = true)
{
    DocumentSnapshot s;
    s.path = deviceDoc("ZUVEK-1");
    s.exists = exists;
    if (exists)
        s.data = fields;
    return s;
}

// Defaults: tip is "NEP" when cihazTipi is not text, but an empty text stays empty. isim is
// "İsimsiz Cihaz" when the name is not text or is empty. online holds only for the exact text
// "online". Going by the table, free holds when kullaniciId is missing, null or empty, while the
// number 7 counts as taken. deviceType must always agree with readDevice's tip.
TEST(DeviceReader, FieldsAndTheirDefaults)
{
    const struct {
        const char *what;
        Map fields;
        bool exists;
        const char *tip, *isim;
        bool online, free;
    } cases[] = {
        {"complete", {{f::cihazTipi, "NEP-4R"}, {f::cihazIsmi, "Salon"}, {f::durum, "online"}, {f::kullaniciId, "u1"}},
         true, "NEP-4R", "Salon", true, false},
        {"no fields", {}, true, "NEP", "İsimsiz Cihaz", false, true},
        {"missing document", {}, false, "NEP", "İsimsiz Cihaz", false, true},
        {"values of other types", {{f::cihazTipi, 4}, {f::cihazIsmi, true}, {f::durum, Value()}, {f::kullaniciId, Value()}},
         true, "NEP", "İsimsiz Cihaz", false, true},
        {"empty texts", {{f::cihazTipi, ""}, {f::cihazIsmi, ""}, {f::durum, ""}, {f::kullaniciId, ""}},
         true, "", "İsimsiz Cihaz", false, true},
        {"durum in other letter case", {{f::durum, "Online"}, {f::kullaniciId, 7}}, true, "NEP", "İsimsiz Cihaz", false, false},
    };
    for (const auto &c : cases) {
        const DocumentSnapshot s = deviceSnapshot(c.fields, c.exists);
        const Device d = readDevice(s);
        EXPECT_EQ(d.exists, c.exists) << c.what;
        EXPECT_EQ(d.tip, QString::fromUtf8(c.tip)) << c.what;
        EXPECT_EQ(d.isim, QString::fromUtf8(c.isim)) << c.what;
        EXPECT_EQ(d.online, c.online) << c.what;
        EXPECT_EQ(d.free, c.free) << c.what;
        EXPECT_EQ(deviceType(s), d.tip) << c.what;
    }
}

// foundPanelType falls back to "NEP Cihaz", while readDevice falls back to "NEP"; a type that is
// present is used by both.
TEST(DeviceReader, TheFoundPanelAloneCallsAMissingTypeNepCihaz)
{
    // The add screen's panel and the link written from the same document differ on purpose.
    const DocumentSnapshot untyped = deviceSnapshot({{f::kullaniciId, ""}});
    EXPECT_EQ(foundPanelType(untyped), "NEP Cihaz");
    EXPECT_EQ(readDevice(untyped).tip, "NEP");
    const DocumentSnapshot typed = deviceSnapshot({{f::cihazTipi, "NEP-8R"}});
    EXPECT_EQ(foundPanelType(typed), "NEP-8R");
    EXPECT_EQ(readDevice(typed).tip, "NEP-8R");
}

// Relays come from kontrol's keys, sorted by the number after "role_"; a key without a number
// sorts as 0. A name must be text, and an empty text counts; otherwise the default is "Röle " plus
// the key's suffix. A name whose key is not in kontrol, such as role_7, makes no relay.
TEST(DeviceReader, RelaysAreTheKeysOfKontrolInNumberOrderWithTheirNames)
{
    const Map kontrol{{"role_10", true}, {"role_2", false}, {"role_1", true}, {"role_9", "true"}, {"role_x", 1}};
    const Map names{{"role_1", "Lamba"}, {"role_2", ""}, {"role_10", 5}, {"role_7", "Eski"}};
    const Device d = readDevice(deviceSnapshot({{f::kontrol, kontrol}, {f::roleIsimleri, names}}));
    const QList<Relay> expected{
        {"role_x", "Röle x", false}, // no number: 0, first
        {"role_1", "Lamba", true},
        {"role_2", "", false}, // an empty name is a name
        {"role_9", "Röle 9", false}, // only the boolean true is on
        {"role_10", "Röle 10", true}, // a name that is not a text is no name
    };
    ASSERT_EQ(d.relays.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(d.relays[i], expected[i]) << i;

    // Names alone make no relays; a missing or odd `kontrol` has none.
    EXPECT_TRUE(readDevice(deviceSnapshot({{f::roleIsimleri, names}})).relays.isEmpty());
    EXPECT_TRUE(readDevice(deviceSnapshot({{f::kontrol, "role_1"}})).relays.isEmpty());
}

// The input is trimmed (tabs too) and uppercased before the prefix check, so "zuvek-ab12" is Ok.
// The prefix must open the code, and "ZUVEK-" alone is Ok. normalizeDeviceCode gives a value
// exactly when the kind is Ok.
TEST(DeviceCode, TrimmedUpperCasedAndJudgedByItsPrefix)
{
    const struct { const char *typed; DeviceCode::Kind kind; const char *code; } cases[] = {
        {"ZUVEK-1001", DeviceCode::Ok, "ZUVEK-1001"},
        {"  zuvek-ab12\t", DeviceCode::Ok, "ZUVEK-AB12"},
        {"ZUVEK-", DeviceCode::Ok, "ZUVEK-"},
        {"ZUVEK-A/B", DeviceCode::Ok, "ZUVEK-A/B"}, // whether it names a document is the path rule's
        {"", DeviceCode::Empty, ""},
        {" \t ", DeviceCode::Empty, ""},
        {"AB12", DeviceCode::NoPrefix, "AB12"},
        {"x ZUVEK-1", DeviceCode::NoPrefix, "X ZUVEK-1"},
        {"ZUVEK1", DeviceCode::NoPrefix, "ZUVEK1"},
    };
    for (const auto &c : cases) {
        const DeviceCode read = readDeviceCode(QString::fromUtf8(c.typed));
        EXPECT_EQ(read.kind, c.kind) << '"' << c.typed << '"';
        EXPECT_EQ(read.code, QString::fromUtf8(c.code)) << '"' << c.typed << '"';
        EXPECT_EQ(normalizeDeviceCode(QString::fromUtf8(c.typed)).has_value(), c.kind == DeviceCode::Ok) << c.typed;
    }
}

// A text field is returned as it is, even when empty. Null, a number, a boolean, a map or a
// missing key all give the fallback.
TEST(FieldText, ATextAsItIsAnythingElseAsTheFallback)
{
    const Map fields{{"t", "metin"}, {"e", ""}, {"n", Value()}, {"i", 3}, {"b", false}, {"m", Map{{"a", "b"}}}};
    const struct { const char *field, *expected; } cases[] = {
        {"t", "metin"}, {"e", ""}, {"n", "yedek"}, {"i", "yedek"}, {"b", "yedek"}, {"m", "yedek"}, {"yok", "yedek"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(textOr(fields, c.field, "yedek"), QString::fromUtf8(c.expected)) << c.field;
}

} // namespace
} // namespace zuvek::test
