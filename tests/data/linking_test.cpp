// Sign-up profile, controller registration, code look-up and linking.

#include "datatesting.h"

#include "data/device.h"

#include <limits>

namespace zuvek::test {
namespace {

using namespace zuvek::data;

// Builds the expected kontrol map with keys relayKey(1) to relayKey(count), each set to `on`; a
// count of 0 or less gives an empty map, and relays(2) gives two keys, both false.
Map relays(int count, bool on = false)
{
    Map m;
    for (int i = 1; i <= count; ++i)
        m.insert(relayKey(i), on);
    return m;
}

// Builds the expected roleIsimleri map, naming relay i "Röle i"; for example, defaultNames(2)
// holds "Röle 1" and "Röle 2" under relayKey(1) and relayKey(2).
Map defaultNames(int count)
{
    Map m;
    for (int i = 1; i <= count; ++i)
        m.insert(relayKey(i), QStringLiteral("Röle %1").arg(i));
    return m;
}

using SignUpTest = DataTest;

// Sign-up writes with a merge, not a whole set, so fields it does not name survive, and it stores
// the address exactly as typed.
TEST_F(SignUpTest, WritesTheProfileAndMergesIntoAnExistingOne)
{
    run(writeSignUpProfile(store, "u1", "Ayşe Yılmaz", "Ayse@Example.com"));
    EXPECT_TRUE(holds(userDoc("u1"), {{f::ad, "Ayşe Yılmaz"}, {f::email, "Ayse@Example.com"}, {f::rol, val::user},
                                      {f::olusturmaTarihi, Value::serverTimestamp()}}))
        << "letter case of the address kept";

    // A profile that a device link wrote first keeps what the sign-up does not name.
    run(local->set(userDoc("u2"), Map{{f::ad, "Old"}, {f::isAdmin, true}}));
    // The merge overwrites ad with "New Name" and adds email, rol and the creation time, while
    // isAdmin from the earlier set stays true.
    run(writeSignUpProfile(store, "u2", "New Name", "new@example.com"));
    EXPECT_TRUE(holds(userDoc("u2"), {{f::ad, "New Name"}, {f::email, "new@example.com"}, {f::rol, val::user},
                                      {f::isAdmin, true}, {f::olusturmaTarihi, Value::serverTimestamp()}}));
    // Only the two sign-up calls appear, because the write made straight on local to seed u2 is
    // not logged by store.
    EXPECT_EQ(store.writes, QStringList({"merge kullanicilar/u1", "merge kullanicilar/u2"}));
}

TEST(RelayCount, AWholeNumberFromOneTo64OrFourForOtherText)
{
    // The form, the bulk file and the command line read the count here: "0" and negative
    // numbers are too few (never taken as 1), and a count too large is too many however
    // many digits it has (never wrapped round or read as 4).
    const auto ok = RelayCount::Ok, few = RelayCount::TooFew, many = RelayCount::TooMany;
    // Each row gives the typed text, the expected kind and the count. Text that is not a plain
    // optionally signed whole number, such as "2.5", "4 röle" or "--1", is read as Ok with 4,
    // surrounding spaces are trimmed, and a single leading "+" is accepted.
    const struct { const char *typed; RelayCount::Kind kind; int count; } cases[] = {
        {"8", ok, 8}, {" 3 ", ok, 3}, {"1", ok, 1}, {"+2", ok, 2}, {"12", ok, 12}, {"64", ok, 64},
        {"", ok, 4}, {"  ", ok, 4}, {"abc", ok, 4}, {"2.5", ok, 4}, {"4 röle", ok, 4}, {"--1", ok, 4},
        {"0", few, 0}, {"-0", few, 0}, {"-2", few, 0}, {" -2 ", few, 0}, {"-99999999999999999999999", few, 0},
        {"65", many, 0}, {"2147483648", many, 0}, {"99999999999999999999999", many, 0},
        {"+99999999999999999999999", many, 0},
    };
    for (const auto &c : cases) {
        const RelayCount read = parseRelayCount(QString::fromUtf8(c.typed));
        EXPECT_EQ(read.kind, c.kind) << '"' << c.typed << '"';
        // The count is compared only for Ok rows, because TooFew and TooMany rows leave 0 in the
        // table and the parser's count is not checked for them.
        if (c.kind == ok)
            EXPECT_EQ(read.count, c.count) << '"' << c.typed << '"';
    }
}

using RegisterTest = DataTest;

// For 1, 2 and 8 relays, registration trims the type ("  NEP-8R " becomes "NEP-8R") and writes an
// offline status, an empty owner and name, a null link time, and the given number of relays, all
// off and with default names.
TEST_F(RegisterTest, CreatesAFreeDeviceWithItsRelaysOffAndNamed)
{
    for (int count : {1, 2, 8}) {
        const QString code = QStringLiteral("ZUVEK-R%1").arg(count);
        EXPECT_EQ(run(data::registerDevice(store, code, "  NEP-8R ", count)), RegisterResult::Created);
        EXPECT_TRUE(holds(deviceDoc(code), {{f::cihazTipi, "NEP-8R"}, {f::durum, val::offline}, {f::kullaniciId, ""},
                                            {f::cihazIsmi, ""}, {f::baglanmaTarihi, Value()},
                                            {f::olusturmaTarihi, Value::serverTimestamp()},
                                            {f::kontrol, relays(count)}, {f::roleIsimleri, defaultNames(count)}}))
            << count << " relays";
    }
}

TEST_F(RegisterTest, RelayCountsOutside1To64AreRefusedBeforeAnything)
{
    // 64 is the top of the range and is still accepted, with all 64 relays written.
    EXPECT_EQ(run(data::registerDevice(store, "ZUVEK-64", "NEP", 64)), RegisterResult::Created);
    EXPECT_EQ(data(deviceDoc("ZUVEK-64"))[f::kontrol].toMap().size(), 64);
    // Clears the write log so the final check covers only the refused calls.
    store.writes.clear();
    // Every count above 64, up to the largest int, is refused as TooManyRelays.
    for (const int count : {65, 1000000, std::numeric_limits<int>::max()}) {
        EXPECT_EQ(run(data::registerDevice(store, "ZUVEK-BIG", "NEP", count)), RegisterResult::TooManyRelays) << count;
    }
    // Never one relay in place of none.
    for (const int count : {0, -1, std::numeric_limits<int>::min()}) {
        // Zero and every negative count, down to the smallest int, are refused as TooFewRelays
        // rather than clamped to 1.
        EXPECT_EQ(run(data::registerDevice(store, "ZUVEK-BIG", "NEP", count)), RegisterResult::TooFewRelays) << count;
    }
    // Refusal happens before any store access, so nothing is logged and no document is created.
    EXPECT_TRUE(store.writes.isEmpty());
    EXPECT_FALSE(exists(deviceDoc("ZUVEK-BIG")));
}

// An existing code is reported as AlreadyExists with no write, so a linked device keeps its owner,
// name and relays.
TEST_F(RegisterTest, AnExistingCodeIsLeftAlone)
{
    registerDevice("ZUVEK-1");
    link(alice(), "ZUVEK-1", "Salon");
    const Map before = data(deviceDoc("ZUVEK-1"));
    EXPECT_EQ(run(data::registerDevice(store, "ZUVEK-1", "OTHER", 2)), RegisterResult::AlreadyExists);
    EXPECT_TRUE(store.writes.isEmpty());
    EXPECT_EQ(data(deviceDoc("ZUVEK-1")), before);
}

using LookupTest = DataTest;

// A device is Free when kullaniciId is empty text, null or absent, and any other value makes it
// AlreadyLinked; in every case the look-up returns the stored data unchanged.
TEST_F(LookupTest, FreeUnlessAnOwnerIsNamed)
{
    const struct { const char *code; Value owner; bool hasOwnerField; LookupResult::Kind kind; } cases[] = {
        {"ZUVEK-EMPTY", QString(), true, LookupResult::Free},
        {"ZUVEK-NULL", Value(), true, LookupResult::Free},
        {"ZUVEK-ABSENT", Value(), false, LookupResult::Free},
        {"ZUVEK-OWNED", "someone", true, LookupResult::AlreadyLinked},
    };
    for (const auto &c : cases) {
        Map device{{f::cihazTipi, "NEP-2R"}};
        if (c.hasOwnerField)
            device.insert(f::kullaniciId, c.owner);
        run(local->set(deviceDoc(c.code), device));
        const LookupResult r = run(lookupDevice(store, c.code));
        EXPECT_EQ(r.kind, c.kind) << c.code;
        EXPECT_EQ(r.device.data, device) << c.code;
    }
    // A code with no document gives NotFound.
    EXPECT_EQ(run(lookupDevice(store, "ZUVEK-NONE")).kind, LookupResult::NotFound);
}

using LinkTest = DataTest;

// Linking always leaves exactly four relays, all off, whatever count was registered, and sets the
// type to NEP-4R. It keeps the creation time and the names for the registered count, so for 8
// relays kontrol has 4 keys but roleIsimleri still has 8.
TEST_F(LinkTest, TakesTheDeviceWithExactlyFourRelaysOffAndKeepsTheNames)
{
    for (int count : {2, 8}) {
        const QString code = QStringLiteral("ZUVEK-L%1").arg(count);
        registerDevice(code, count);
        run(setAllRelays(*local, code, relays(count), true)); // whatever the relays were, they are replaced
        // Marking the device online lets the offline expectation show that linking resets the
        // status.
        run(local->update(deviceDoc(code), {{f::durum, val::online}}));
        const Map before = data(deviceDoc(code));

        // linkDevice is given the device snapshot from the look-up, which must first report the
        // device as Free.
        const LookupResult found = run(lookupDevice(store, code));
        ASSERT_EQ(found.kind, LookupResult::Free);
        run(linkDevice(store, alice(), code, "  Salon Işıkları ", found.device));

        EXPECT_TRUE(holds(deviceDoc(code), {{f::cihazTipi, "NEP-4R"}, {f::durum, val::offline},
                                            {f::kullaniciId, alice().uid}, {f::cihazIsmi, "Salon Işıkları"},
                                            {f::baglanmaTarihi, Value::serverTimestamp()},
                                            {f::olusturmaTarihi, before.value(f::olusturmaTarihi)},
                                            {f::kontrol, relays(4)}, {f::roleIsimleri, defaultNames(count)}}))
            << count << " relays";
        // The owner's link document under alice records the code, trimmed name, type, sahipMi true
        // and full (tam) access.
        EXPECT_TRUE(holds(linkDoc(alice().uid, code), {{f::cihazKod, code}, {f::cihazIsmi, "Salon Işıkları"},
                                                       {f::cihazTipi, "NEP-4R"}, {f::sahipMi, true}, {f::erisim, val::tam},
                                                       {f::baglanmaTarihi, Value::serverTimestamp()}}));
        // The owner field is now set, so the same look-up reports AlreadyLinked.
        EXPECT_EQ(run(lookupDevice(store, code)).kind, LookupResult::AlreadyLinked);
    }
}

// Linking overwrites the profile's ad and email with the account's display name and lower-case
// address, replacing what was typed at sign-up, while rol and the creation time stay.
TEST_F(LinkTest, ReplacesNameAndAddressOfTheProfileFromTheAccount)
{
    run(writeSignUpProfile(*local, alice().uid, "Alice Typed", "Alice@Example.com"));
    const Map signedUp = data(userDoc(alice().uid));
    registerDevice("ZUVEK-1");
    link(alice(), "ZUVEK-1", "Salon");
    EXPECT_TRUE(holds(userDoc(alice().uid), {{f::ad, "Alice Demir"}, {f::email, "alice@example.com"},
                                             {f::rol, val::user}, {f::olusturmaTarihi, signedUp.value(f::olusturmaTarihi)}}));

    // Without a display name the name becomes the empty text; a profile is created if missing.
    registerDevice("ZUVEK-2");
    link(carol(), "ZUVEK-2", "Mutfak");
    EXPECT_TRUE(holds(userDoc(carol().uid), {{f::ad, ""}, {f::email, "carol@example.com"}}));
    // Such a profile, without a creation time, is not in the administrators' list.
    docstore::Query listed(usersCol());
    // Ordering by olusturmaTarihi leaves out documents that lack the field, so carol's profile,
    // created by the link, is not returned and only alice's is.
    listed.orderDescending(f::olusturmaTarihi);
    const auto ids = run(local->query(listed)).documents;
    ASSERT_EQ(ids.size(), 1);
    EXPECT_EQ(ids.first().id(), alice().uid);
}

// A stored device without cihazTipi gives the link document the type val::nep.
TEST_F(LinkTest, TypeFallsBackToNep)
{
    run(local->set(deviceDoc("ZUVEK-OLD"), Map{{f::kullaniciId, ""}, {f::kontrol, relays(1)}}));
    link(bob(), "ZUVEK-OLD", "Garaj");
    EXPECT_EQ(data(linkDoc(bob().uid, "ZUVEK-OLD")).value(f::cihazTipi), Value(val::nep));
}

TEST_F(LinkTest, ACodeTypedInLowerCaseWithSpacesIsUsedInUpperCase)
{
    // normalizeDeviceCode trims whitespace, including a tab, and upper-cases the text; the test
    // expects no code for "AB12" or for text before the prefix, as in "x ZUVEK-1".
    const auto registered = normalizeDeviceCode("  zuvek-ab12\t");
    ASSERT_TRUE(registered);
    EXPECT_EQ(*registered, "ZUVEK-AB12");
    registerDevice(*registered);
    const auto typed = normalizeDeviceCode(" Zuvek-aB12 ");
    ASSERT_TRUE(typed);
    link(alice(), *typed, "Bahçe");
    EXPECT_EQ(data(linkDoc(alice().uid, "ZUVEK-AB12")).value(f::cihazKod), Value("ZUVEK-AB12"));
    EXPECT_EQ(data(deviceDoc("ZUVEK-AB12")).value(f::kullaniciId), Value(alice().uid));
    // Both spellings reach the same document, so exactly one device exists.
    EXPECT_EQ(all(devicesCol()).size(), 1);
    EXPECT_FALSE(normalizeDeviceCode("AB12"));
    EXPECT_FALSE(normalizeDeviceCode("x ZUVEK-1"));
}

// Linking runs three separate writes in order: the device update, the link set, then the profile.
// A failing write throws StoreError, the writes before it stay, and no later write runs.
TEST_F(LinkTest, AFailedStepLeavesTheEarlierOnesAndRunsNoLaterOne)
{
    run(writeSignUpProfile(*local, alice().uid, "Alice Typed", "Alice@Example.com"));
    const Map profile = data(userDoc(alice().uid));
    registerDevice("ZUVEK-1");
    const LookupResult found = run(lookupDevice(store, "ZUVEK-1"));

    // The link document is refused: the device is taken, the link and the profile are not written.
    store.failPath = linkDoc(alice().uid, "ZUVEK-1").toString();
    EXPECT_THROW(run(linkDevice(store, alice(), "ZUVEK-1", "Salon", found.device)), docstore::StoreError);
    // The device update already succeeded before the link write failed, so the device stays taken
    // by alice with no link document.
    EXPECT_EQ(store.writes, QStringList{"update cihazlar/ZUVEK-1"});
    EXPECT_EQ(data(deviceDoc("ZUVEK-1")).value(f::kullaniciId), Value(alice().uid));
    EXPECT_FALSE(exists(linkDoc(alice().uid, "ZUVEK-1")));
    EXPECT_EQ(data(userDoc(alice().uid)), profile);

    // The profile is refused: device and link stay.
    store.failPath = userDoc(alice().uid).toString();
    store.writes.clear();
    EXPECT_THROW(run(linkDevice(store, alice(), "ZUVEK-1", "Salon", found.device)), docstore::StoreError);
    // On the second attempt the device update and the link set both succeed, and only the profile
    // write fails.
    EXPECT_EQ(store.writes, QStringList({"update cihazlar/ZUVEK-1", "set kullanicilar/alice-uid/cihazlarim/ZUVEK-1"}));
    EXPECT_TRUE(exists(linkDoc(alice().uid, "ZUVEK-1")));
    EXPECT_EQ(data(userDoc(alice().uid)), profile);

    // A device deleted between look-up and link: nothing is written.
    registerDevice("ZUVEK-2");
    // The snapshot is taken while the device exists; after the deletion, linkDevice throws
    // not-found without logging a write and without recreating the device.
    const LookupResult gone = run(lookupDevice(store, "ZUVEK-2"));
    run(local->remove(deviceDoc("ZUVEK-2")));
    // Clearing failPath makes the error come from the missing document, not from the injected
    // failure.
    store.failPath.clear();
    store.writes.clear();
    try {
        run(linkDevice(store, bob(), "ZUVEK-2", "X", gone.device));
        ADD_FAILURE() << "linked a deleted device";
    } catch (const docstore::StoreError &e) {
        EXPECT_EQ(e.code(), "not-found");
    }
    EXPECT_TRUE(store.writes.isEmpty());
    EXPECT_FALSE(exists(deviceDoc("ZUVEK-2")));
    EXPECT_FALSE(exists(linkDoc(bob().uid, "ZUVEK-2")));
}

} // namespace
} // namespace zuvek::test
