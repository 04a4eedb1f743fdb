// Paths built from ids: an id is one segment, never a way to reach another path.

#include "docstore/path.h"
#include "docstore/storeerror.h"

#include <gtest/gtest.h>

namespace zuvek::test {
namespace {

using namespace zuvek::docstore;

// Each id is tried twice, as a document of a collection and as a subcollection of a document. A
// refusal must be a StoreError with code "invalid-argument", and attempt turns it into an empty
// string, so one EXPECT_EQ covers both outcomes. Any other exception escapes attempt and fails the
// test.
TEST(Paths, AnIdIsExactlyOneSegment)
{
    const CollectionPath devices(QStringLiteral("cihazlar"));
    const DocumentPath user(QStringLiteral("kullanicilar/U1"));
    struct Case {
        QString id;
        QString document;   // devices.document(id); empty: refused
        QString collection; // user.collection(id); empty: refused
    };
    const std::vector<Case> cases = {
        {"ZUVEK-1001", "cihazlar/ZUVEK-1001", "kullanicilar/U1/ZUVEK-1001"},
        {QStringLiteral("Çay odası \U0001F600"), QStringLiteral("cihazlar/Çay odası \U0001F600"),
         QStringLiteral("kullanicilar/U1/Çay odası \U0001F600")},
        {"a.b", "cihazlar/a.b", "kullanicilar/U1/a.b"},
        {"", "", ""},
        {"a/b", "", ""},
        {"a/b/c", "", ""},
        {"x/", "", ""},
        {"/x", "", ""},
        {"/", "", ""},
        {".", "", ""},
        {"..", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        auto attempt = [](auto make) -> QString {
            try {
                return make().toString();
            } catch (const StoreError &e) {
                EXPECT_EQ(e.code(), QStringLiteral("invalid-argument"));
                return QString();
            }
        };
        EXPECT_EQ(attempt([&] { return devices.document(c.id); }), c.document);
        EXPECT_EQ(attempt([&] { return user.collection(c.id); }), c.collection);
    }
}

// Segments are compared one at a time, so '/' never meets the characters inside a segment. In the
// second pair the segment "a" is a prefix of "a-b" and so sorts first. A whole-string comparison
// would put '-' (0x2D) before '/' (0x2F) and give the opposite order.
TEST(Paths, DocumentPathsOrderSegmentBySegmentInUtf8Order)
{
    const std::vector<std::pair<const char *, const char *>> ordered = {
        {"c/a", "c/b"},
        {"c/a/x/1", "c/a-b"},                    // "a" before "a-b", although "/" follows "-"
        {"c/\xee\x80\x80", "c/\xf0\x9f\x98\x80"}, // U+E000 before U+1F600 (UTF-16 says otherwise)
        {"c/a", "c/a/x/1"},
    };
    for (const auto &[a, b] : ordered) {
        const DocumentPath first(QString::fromUtf8(a)), second(QString::fromUtf8(b));
        // Both directions are checked, so each pair must be strictly ordered and not merely
        // unequal.
        EXPECT_TRUE(first < second) << a << " < " << b;
        EXPECT_FALSE(second < first) << b << " < " << a;
    }
    EXPECT_FALSE(DocumentPath(QStringLiteral("c/a")) < DocumentPath(QStringLiteral("c/a")));
}

} // namespace
} // namespace zuvek::test
