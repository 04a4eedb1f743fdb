// Removing a device from a user's list, switching relays, the relay editor, and deleting a
// controller from the system.

#include "datatesting.h"

#include "data/device.h"

namespace zuvek::test {
namespace {

using namespace zuvek::data;

// alice owns ZUVEK-1 (relays switched on and off, named, online); bob has it shared.
class DeviceTest : public DataTest {
protected:
    // All set-up writes go to *local, so store.writes is empty when each test starts. After set-up
    // only role_2 is on, role_1 is named "Lamba" and the device is online.
    void SetUp() override
    {
        for (const auth::User &u : {alice(), bob(), carol()})
            signUp(u);
        registerDevice("ZUVEK-1", 4);
        link(alice(), "ZUVEK-1", "Salon");
        run(local->update(deviceDoc("ZUVEK-1"), {{"kontrol.role_2", true}, {"role_isimleri.role_1", "Lamba"},
                                                 {f::durum, val::online}}));
        share(bob(), "ZUVEK-1", "Salon", val::tam);
    }

    // The device's current relay states, read fresh from the local store.
    Map kontrol() { return data(deviceDoc("ZUVEK-1")).value(f::kontrol).toMap(); }
};

// The first two cases leave sahipMi out or store a null. Both, like true, count as owned; false,
// the text "true" and the number 1 do not.
TEST(OwnsLink, MissingOrTrueMeansOwned)
{
    const struct { Value sahipMi; bool present; bool owned; } cases[] = {
        {Value(), false, true}, {Value(), true, true}, {true, true, true},
        {false, true, false}, {"true", true, false}, {1, true, false},
    };
    for (const auto &c : cases) {
        Map link{{f::cihazKod, "ZUVEK-1"}};
        if (c.present)
            link.insert(f::sahipMi, c.sahipMi);
        EXPECT_EQ(ownsLink(link), c.owned) << show(link).toStdString();
    }
}

// The owner's removal makes two writes: the link is deleted, then the device update clears
// kullaniciId and cihazIsmi to "" and baglanmaTarihi to null. kontrol, roleIsimleri and durum stay
// unchanged. bob's link and share entry are untouched.
TEST_F(DeviceTest, RemovingAnOwnedDeviceFreesItAndKeepsRelaysNamesAndShares)
{
    const Map before = data(deviceDoc("ZUVEK-1"));
    const Map bobsLink = data(linkDoc(bob().uid, "ZUVEK-1"));
    run(removeDevice(store, alice().uid, "ZUVEK-1", data(linkDoc(alice().uid, "ZUVEK-1"))));
    EXPECT_EQ(store.writes, QStringList({"remove kullanicilar/alice-uid/cihazlarim/ZUVEK-1", "update cihazlar/ZUVEK-1"}));

    Map freed = before;
    freed.insert(f::kullaniciId, "");
    freed.insert(f::cihazIsmi, "");
    freed.insert(f::baglanmaTarihi, Value());
    EXPECT_TRUE(holds(deviceDoc("ZUVEK-1"), freed));
    EXPECT_FALSE(exists(linkDoc(alice().uid, "ZUVEK-1")));
    EXPECT_EQ(data(linkDoc(bob().uid, "ZUVEK-1")), bobsLink);
    EXPECT_TRUE(exists(shareDoc("ZUVEK-1", bob().uid)));

    // Anyone can link it now; linking resets the relays but keeps their names.
    link(carol(), "ZUVEK-1", "Carol's");
    EXPECT_EQ(data(deviceDoc("ZUVEK-1")).value(f::roleIsimleri), before.value(f::roleIsimleri));
}

// The link is overwritten with cihazKod alone. ownsLink treats the missing flag as owned, so the
// removal frees the device.
TEST_F(DeviceTest, ALinkWithoutOwnershipFlagCountsAsOwned)
{
    run(local->set(linkDoc(alice().uid, "ZUVEK-1"), Map{{f::cihazKod, "ZUVEK-1"}}));
    run(removeDevice(store, alice().uid, "ZUVEK-1", data(linkDoc(alice().uid, "ZUVEK-1"))));
    EXPECT_TRUE(run(lookupDevice(store, "ZUVEK-1")).kind == LookupResult::Free);
}

// A shared user's removal deletes only their link, then their share entry. The device, the owner's
// link and carol's share stay as they were.
TEST_F(DeviceTest, RemovingASharedDeviceDeletesOnlyTheUsersOwnEntries)
{
    share(carol(), "ZUVEK-1", "Salon", val::normal);
    const Map device = data(deviceDoc("ZUVEK-1"));
    const Map ownerLink = data(linkDoc(alice().uid, "ZUVEK-1"));
    run(removeDevice(store, bob().uid, "ZUVEK-1", data(linkDoc(bob().uid, "ZUVEK-1"))));
    EXPECT_EQ(store.writes, QStringList({"remove kullanicilar/bob-uid/cihazlarim/ZUVEK-1",
                                         "remove cihazlar/ZUVEK-1/paylasilan_kullanicilar/bob-uid"}));
    EXPECT_FALSE(exists(linkDoc(bob().uid, "ZUVEK-1")));
    EXPECT_FALSE(exists(shareDoc("ZUVEK-1", bob().uid)));
    EXPECT_TRUE(exists(shareDoc("ZUVEK-1", carol().uid)));
    EXPECT_EQ(data(deviceDoc("ZUVEK-1")), device);
    EXPECT_EQ(data(linkDoc(alice().uid, "ZUVEK-1")), ownerLink);
}

// Nothing is rolled back. The link delete is applied before the refused device update, so the link
// is gone while the device stays linked.
TEST_F(DeviceTest, AFailedReleaseLeavesTheDeviceLinked)
{
    const Map device = data(deviceDoc("ZUVEK-1"));
    store.failPath = deviceDoc("ZUVEK-1").toString();
    EXPECT_THROW(run(removeDevice(store, alice().uid, "ZUVEK-1", data(linkDoc(alice().uid, "ZUVEK-1")))),
                 docstore::StoreError);
    EXPECT_FALSE(exists(linkDoc(alice().uid, "ZUVEK-1"))) << "the link goes first";
    EXPECT_EQ(data(deviceDoc("ZUVEK-1")), device);

    // A refused link delete stops the removal before the shared-user entry.
    store.failPath = linkDoc(bob().uid, "ZUVEK-1").toString();
    EXPECT_THROW(run(removeDevice(store, bob().uid, "ZUVEK-1", data(linkDoc(bob().uid, "ZUVEK-1")))),
                 docstore::StoreError);
    EXPECT_TRUE(exists(linkDoc(bob().uid, "ZUVEK-1")));
    EXPECT_TRUE(exists(shareDoc("ZUVEK-1", bob().uid)));
}

// setRelay writes only kontrol.role_3; holds compares the whole document, so every other field
// must be unchanged.
TEST_F(DeviceTest, SwitchingChangesOnlyTheNamedRelays)
{
    const Map before = data(deviceDoc("ZUVEK-1"));
    run(setRelay(store, "ZUVEK-1", "role_3", true));
    Map expected = before;
    Map relays = before.value(f::kontrol).toMap();
    relays.insert("role_3", true);
    expected.insert(f::kontrol, relays);
    EXPECT_TRUE(holds(deviceDoc("ZUVEK-1"), expected));

    // All on/off writes the keys the screen knew of, in one write; a relay added since stays.
    const Map seen = kontrol();
    // role_9 is added after `seen` was taken. setAllRelays writes only role_1 to role_4, so role_9
    // stays true for both values of on.
    run(local->update(deviceDoc("ZUVEK-1"), {{"kontrol.role_9", true}}));
    for (bool on : {false, true}) {
        store.writes.clear();
        EXPECT_TRUE(run(setAllRelays(store, "ZUVEK-1", seen, on)));
        EXPECT_EQ(store.writes, QStringList{"update cihazlar/ZUVEK-1"});
        Map all;
        for (int i = 1; i <= 4; ++i)
            all.insert(relayKey(i), on);
        all.insert("role_9", true);
        EXPECT_EQ(kontrol(), all) << on;
    }
    // Apart from kontrol, the document equals its state before the switching.
    expected = data(deviceDoc("ZUVEK-1"));
    expected.remove(f::kontrol);
    Map rest = before;
    rest.remove(f::kontrol);
    EXPECT_EQ(expected, rest) << "nothing but kontrol changes";

    store.writes.clear();
    // An empty key map returns false and writes nothing.
    EXPECT_FALSE(run(setAllRelays(store, "ZUVEK-1", Map(), true)));
    EXPECT_TRUE(store.writes.isEmpty());
}

// An update of a missing device fails with "not-found" and does not create it.
TEST_F(DeviceTest, SwitchingAMissingDeviceFails)
{
    try {
        run(setRelay(store, "ZUVEK-NONE", "role_1", true));
        ADD_FAILURE() << "switched a missing device";
    } catch (const docstore::StoreError &e) {
        EXPECT_EQ(e.code(), "not-found");
    }
    EXPECT_FALSE(exists(deviceDoc("ZUVEK-NONE")));
}

// deleteDevice makes a single remove. The links and the share entry survive, and a later lookup
// reports NotFound.
TEST_F(DeviceTest, DeletingAControllerKeepsLinksAndShares)
{
    const Map aliceLink = data(linkDoc(alice().uid, "ZUVEK-1"));
    run(deleteDevice(store, "ZUVEK-1"));
    EXPECT_EQ(store.writes, QStringList{"remove cihazlar/ZUVEK-1"});
    EXPECT_FALSE(exists(deviceDoc("ZUVEK-1")));
    EXPECT_EQ(data(linkDoc(alice().uid, "ZUVEK-1")), aliceLink);
    EXPECT_TRUE(exists(linkDoc(bob().uid, "ZUVEK-1")));
    EXPECT_TRUE(exists(shareDoc("ZUVEK-1", bob().uid)));
    EXPECT_EQ(run(lookupDevice(store, "ZUVEK-1")).kind, LookupResult::NotFound);
}

// Naming the controller sets denetleyiciUid. An empty QString removes the field again, so the
// document equals its first state exactly, and both calls are updates. A missing device throws and
// is not created.
TEST_F(DeviceTest, TheControllerAccountIsNamedAndRemovedAlone)
{
    const Map before = data(deviceDoc("ZUVEK-1"));
    run(setControllerAccount(store, "ZUVEK-1", "controller-uid"));
    Map named = before;
    named.insert(f::denetleyiciUid, "controller-uid");
    EXPECT_EQ(data(deviceDoc("ZUVEK-1")), named);
    run(setControllerAccount(store, "ZUVEK-1", QString()));
    EXPECT_EQ(data(deviceDoc("ZUVEK-1")), before);
    EXPECT_EQ(store.writes, QStringList({"update cihazlar/ZUVEK-1", "update cihazlar/ZUVEK-1"}));

    EXPECT_THROW(run(setControllerAccount(store, "ZUVEK-GONE", "controller-uid")), docstore::StoreError);
    EXPECT_FALSE(exists(deviceDoc("ZUVEK-GONE")));
}

// ---- relay editor ----

Map deviceWith(const Map &kontrol, const Map &names)
{
    // The editor reads kontrol and roleIsimleri; cihazTipi is there only so the map looks like a
    // device.
    return {{f::kontrol, kontrol}, {f::roleIsimleri, names}, {f::cihazTipi, "NEP-4R"}};
}

// The editor keeps keys in plain text order (role_10 before role_2), unlike readDevice's number
// order. Names follow the same rules, and a key that is not a relay has the name "".
TEST(RelayEditor, ListsRelaysInTextOrderWithTheirNames)
{
    const RelayEditor e(deviceWith({{"role_1", true}, {"role_10", false}, {"role_2", false}, {"role_x", false}},
                                   {{"role_1", "Salon"}, {"role_2", ""}, {"role_7", "Eski"}, {"role_10", 5}}));
    EXPECT_EQ(e.keys(), QStringList({"role_1", "role_10", "role_2", "role_x"}));
    EXPECT_EQ(e.name("role_1"), "Salon");
    EXPECT_EQ(e.name("role_2"), "") << "an empty name is a name";
    EXPECT_EQ(e.name("role_10"), "Röle 10") << "not a text: no name";
    EXPECT_EQ(e.name("role_x"), "Röle x");
    EXPECT_EQ(e.name("role_7"), "") << "not a relay";

    const RelayEditor empty(Map{{f::cihazTipi, "NEP"}});
    EXPECT_TRUE(empty.keys().isEmpty());
}

// addRelay starts at the relay count plus one and skips keys already taken. With role_1 and
// role_3, the count is 2, role_3 is taken, so role_4 comes next; then the count is 3, role_4 is
// taken, so role_5. Gaps below the count, like role_2, are never filled.
TEST(RelayEditor, NewRelaysTakeTheFirstFreeKeyFromCountPlusOne)
{
    const struct { QStringList keys; QStringList added; } cases[] = {
        {{"role_1", "role_2", "role_4"}, {"role_5", "role_6"}},
        {{"role_2"}, {"role_3", "role_4"}},
        {{}, {"role_1", "role_2"}},
        {{"role_1", "role_3"}, {"role_4", "role_5"}}, // role_2 is not filled in
        {{"role_1", "role_2", "role_3", "role_4"}, {"role_5", "role_6"}},
    };
    for (const auto &c : cases) {
        Map kontrol;
        for (const QString &k : c.keys)
            kontrol.insert(k, true);
        RelayEditor e(deviceWith(kontrol, {}));
        QStringList added;
        added << e.addRelay() << e.addRelay();
        EXPECT_EQ(added, c.added) << c.keys.join(',').toStdString();
        EXPECT_EQ(e.name(added.last()), "Röle " + added.last().mid(5));
        EXPECT_EQ(e.edit().added, c.added);
        EXPECT_TRUE(e.edit().removed.isEmpty());
    }
}

// After two removals the count is 2, role_3 is taken, so role_4 comes next, then role_5 and
// role_6. role_6 is dropped from both lists, and the re-added role_4 counts only as added. Names
// are trimmed, and a blank name becomes "". A name set on a removed key is ignored. names holds a
// name for every current relay, defaults included, plus a kept name for a non-relay such as
// role_9.
TEST(RelayEditor, EditListsAddedAndRemovedRelaysAndAllNames)
{
    RelayEditor e(deviceWith({{"role_1", true}, {"role_2", false}, {"role_3", true}, {"role_4", true}},
                             {{"role_1", "Lamba"}, {"role_3", "Pompa"}, {"role_9", "Eski isim"}}));
    e.removeRelay("role_2");
    e.removeRelay("role_4");
    EXPECT_EQ(e.addRelay(), "role_4") << "role_3 is taken; the removed role_4 is free again";
    EXPECT_EQ(e.addRelay(), "role_5");
    EXPECT_EQ(e.addRelay(), "role_6");
    e.removeRelay("role_6"); // added and removed again: never written
    e.setName("role_1", "  Salon Işığı ");
    e.setName("role_3", "   ");
    e.setName("role_5", "Fan");
    e.setName("role_2", "gone"); // not a relay any more: ignored
    EXPECT_EQ(e.keys(), QStringList({"role_1", "role_3", "role_4", "role_5"}));

    const RelayEdit edit = e.edit();
    EXPECT_EQ(edit.added, QStringList({"role_4", "role_5"})) << "role_4 is a new relay, written off";
    EXPECT_EQ(edit.removed, QStringList{"role_2"});
    EXPECT_EQ(edit.names, Map({{"role_1", "Salon Işığı"}, {"role_3", ""}, {"role_4", "Röle 4"}, {"role_5", "Fan"},
                               {"role_9", "Eski isim"}}));
}

// The save sends one update. Kept relays keep the states switched after the editor opened, the
// removed role_3 disappears, and new relays are written off. roleIsimleri is replaced by the
// edit's names, so role_4 gets its default name and role_3's name goes.
TEST_F(DeviceTest, SavingAnEditKeepsRelaysSwitchedMeanwhile)
{
    // The editor opens on the document as it was; then other users switch relays.
    RelayEditor editor(data(deviceDoc("ZUVEK-1")));
    run(setRelay(*local, "ZUVEK-1", "role_1", true));
    run(setRelay(*local, "ZUVEK-1", "role_2", false));
    run(setRelay(*local, "ZUVEK-1", "role_3", true));
    const Map before = data(deviceDoc("ZUVEK-1"));

    editor.setName("role_2", " Fan ");
    editor.removeRelay("role_3");
    editor.addRelay(); // role_4 exists: role_5
    run(saveRelayEdit(store, "ZUVEK-1", editor.edit()));
    EXPECT_EQ(store.writes, QStringList{"update cihazlar/ZUVEK-1"});

    Map expected = before;
    expected.insert(f::kontrol, Map{{"role_1", true}, {"role_2", false}, {"role_4", false}, {"role_5", false}});
    expected.insert(f::roleIsimleri, Map{{"role_1", "Lamba"}, {"role_2", "Fan"}, {"role_4", "Röle 4"}, {"role_5", "Röle 5"}});
    EXPECT_TRUE(holds(deviceDoc("ZUVEK-1"), expected));
    // The users' links are not touched.
    EXPECT_EQ(data(linkDoc(alice().uid, "ZUVEK-1")).value(f::cihazIsmi), Value("Salon"));
}

// Removing every relay writes empty maps; it does not remove the kontrol or roleIsimleri fields.
TEST_F(DeviceTest, SavingAnEditRemovingEveryRelayLeavesAnEmptyMap)
{
    RelayEditor editor(data(deviceDoc("ZUVEK-1")));
    for (const QString &key : editor.keys())
        editor.removeRelay(key);
    run(saveRelayEdit(store, "ZUVEK-1", editor.edit()));
    EXPECT_EQ(data(deviceDoc("ZUVEK-1")).value(f::kontrol), Value(Map()));
    EXPECT_EQ(data(deviceDoc("ZUVEK-1")).value(f::roleIsimleri), Value(Map()));
}

// A relay removed and added again is new in the edit, so it is written off, over its earlier on
// state, and gets its default name.
TEST_F(DeviceTest, ARelayRemovedAndAddedAgainStartsOff)
{
    run(setRelay(*local, "ZUVEK-1", "role_4", true));
    RelayEditor editor(data(deviceDoc("ZUVEK-1")));
    editor.removeRelay("role_4");
    ASSERT_EQ(editor.addRelay(), "role_4");
    run(saveRelayEdit(store, "ZUVEK-1", editor.edit()));
    EXPECT_EQ(kontrol(), Map({{"role_1", false}, {"role_2", true}, {"role_3", false}, {"role_4", false}}));
    EXPECT_EQ(data(deviceDoc("ZUVEK-1")).value(f::roleIsimleri).toMap().value("role_4"), Value("Röle 4"));
}

// failNthWrite(1) refuses the save's single update, so the document stays exactly as before. The
// device is then removed on the local store, and the save throws instead of recreating it.
TEST_F(DeviceTest, AFailedSaveWritesNothing)
{
    const Map before = data(deviceDoc("ZUVEK-1"));
    RelayEditor editor(before);
    editor.addRelay();
    editor.removeRelay("role_1");
    store.failNthWrite(1);
    EXPECT_THROW(run(saveRelayEdit(store, "ZUVEK-1", editor.edit())), docstore::StoreError);
    EXPECT_EQ(data(deviceDoc("ZUVEK-1")), before);

    // A device deleted while the editor was open is not brought back.
    run(local->remove(deviceDoc("ZUVEK-1")));
    EXPECT_THROW(run(saveRelayEdit(store, "ZUVEK-1", editor.edit())), docstore::StoreError);
    EXPECT_FALSE(exists(deviceDoc("ZUVEK-1")));
}

} // namespace
} // namespace zuvek::test
