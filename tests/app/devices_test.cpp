// The device screens' operations: relay order and names, relay writes and the offline lock,
// removal from the user's list, and the lookup and linking of a device code.

#include "storefixture.h"

#include "devices/cihazdetaykontrol.h"
#include "devices/cihazeklekontrol.h"
#include "devices/cihazizleyici.h"
#include "devices/cihazkartikontrol.h"
#include "data/link.h"
#include "data/sequences.h"

#include "ui/appayarlari.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace zuvek;
using namespace zuvek::test;
using data::deviceDoc;
using data::linkDoc;
using data::shareDoc;
using data::userDoc;
using devices::CihazDetayKontrol;
using devices::CihazEkleKontrol;
using devices::CihazIzleyici;
using devices::CihazKartiKontrol;
using devices::CihazSonuc;

namespace {

// ---- relays as shown ------------------------------------------------------------------

// "<key> <name> on|off" for each relay in the order the detail screen lists them.
QStringList shown(const CihazIzleyici &device)
{
    // Appends one entry per relay in the order roleler() returns them, so the result also checks
    // the detail screen's sort order; for example, an enabled role_2 with no name gives "role_2
    // Röle 2 on".
    QStringList out;
    for (const devices::Role &r : device.roleler())
        out.append(r.anahtar + QLatin1Char(' ') + r.ad + (r.acik ? QStringLiteral(" on") : QStringLiteral(" off")));
    return out;
}

using Devices = StoreFixture;

// Sorting is numeric: role_2, role_10, role_1 is listed as 1, 2, 10. Plain text order would put
// role_10 before role_2.
TEST_F(Devices, RelaysListedByNumberWithDefaultNames)
{
    struct Case {
        const char *name;
        Map kontrol, names;
        QStringList expected;
    };
    // A name from role_isimleri is used only for a key that also appears in kontrol and only when
    // the name is text. So role_99 is dropped, and role_11's number 7 falls back to "Röle 11". A
    // relay counts as on only when its value is the boolean true.
    const Case cases[] = {
        {"by number, not by text",
         {{"role_2", true}, {"role_10", false}, {"role_1", false}},
         {},
         {"role_1 Röle 1 off", "role_2 Röle 2 on", "role_10 Röle 10 off"}},
        {"names from role_isimleri, only for keys of kontrol",
         {{"role_9", false}, {"role_10", true}, {"role_11", false}},
         {{"role_10", "Salon Lambası"}, {"role_99", "Silinmiş"}, {"role_11", 7}},
         {"role_9 Röle 9 off", "role_10 Salon Lambası on", "role_11 Röle 11 off"}},
        {"a key without a number sorts as 0",
         {{"role_3", true}, {"role_x", true}, {"role_1", false}},
         {},
         {"role_x Röle x on", "role_1 Röle 1 off", "role_3 Röle 3 on"}},
        {"only exactly true is on",
         {{"role_1", "true"}, {"role_2", 1}, {"role_3", true}, {"role_4", Value()}},
         {},
         {"role_1 Röle 1 off", "role_2 Röle 2 off", "role_3 Röle 3 on", "role_4 Röle 4 off"}},
        {"no relays", {}, {{"role_1", "Yalnız isim"}}, {}},
    };
    // Each case gets its own code (ZUVEK-R1 to ZUVEK-R5), so no case's document or watcher affects
    // another case.
    int n = 0;
    for (const Case &c : cases) {
        const QString code = QStringLiteral("ZUVEK-R%1").arg(++n);
        put(deviceDoc(code), {{"durum", "online"}, {"kontrol", c.kontrol}, {"role_isimleri", c.names}});
        CihazIzleyici device;
        device.setStore(&store);
        device.setKod(code);
        // Loading is asynchronous, so the test polls yuklendi. ASSERT stops the test if a case
        // never loads, because comparing against a half-loaded list would be meaningless.
        ASSERT_TRUE(waitUntil([&] { return device.yuklendi(); })) << c.name;
        EXPECT_EQ(txt(shown(device)), txt(c.expected)) << c.name;
    }

    // A code with no document still finishes loading. It reports mevcut and online as false, an
    // empty relay list, and the default type.
    CihazIzleyici missing; // no document: offline, no relays, type "NEP"
    missing.setStore(&store);
    missing.setKod(QStringLiteral("ZUVEK-YOK"));
    ASSERT_TRUE(waitUntil([&] { return missing.yuklendi(); }));
    EXPECT_FALSE(missing.mevcut());
    EXPECT_FALSE(missing.online());
    EXPECT_TRUE(missing.roleler().isEmpty());
    EXPECT_EQ(txt(missing.cihazTipi()), "NEP");
}

// Checks that the relay model reports edits as row-level changes and never resets, so views keep
// their rows and scroll position.
TEST_F(Devices, RelayRowsAreUpdatedInPlace)
{
    const QString code = QStringLiteral("ZUVEK-ROWS");
    put(deviceDoc(code), {{"durum", "online"}, {"kontrol", Map{{"role_1", false}, {"role_2", false}, {"role_3", true}}}});
    CihazIzleyici device;
    device.setStore(&store);
    device.setKod(code);
    devices::RoleListesi &rows = *device.roleListesi();
    // In Fatal mode, the tester checks the model's consistency rules after every signal and aborts
    // the test on the first violation.
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The test waits for the three initial rows before creating the spies below, so the signals
    // from the first load are not counted.
    ASSERT_TRUE(waitUntil([&] { return rows.count() == 3; }));

    QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);

    // One relay switched: one row changes, the others are left alone.
    run(local->update(deviceDoc(code), {{"kontrol.role_2", true}}));
    // Row 1 is role_2 because rows are in numeric order.
    ASSERT_TRUE(waitUntil([&] { return rows.roller().at(1).acik; }));
    // Exactly one dataChanged is expected, and both its top-left and bottom-right indexes must be
    // row 1. A signal covering all rows would fail here.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 1);
    EXPECT_EQ(changed.first().at(1).toModelIndex().row(), 1);
    // A rename and a new relay: the new one is inserted, the renamed one changes.
    run(local->update(deviceDoc(code), {{"kontrol.role_4", false}, {"role_isimleri.role_1", "Lamba"}}));
    // role_4 sorts after role_3, so it is inserted as a new row. Only role_1's name changes, so
    // its row is updated rather than replaced.
    ASSERT_TRUE(waitUntil([&] { return rows.count() == 4; }));
    EXPECT_EQ(rows.roller().at(0).ad, QStringLiteral("Lamba"));
    EXPECT_EQ(inserted.size(), 1);
    // A removed relay leaves; nothing was ever reset.
    run(local->update(deviceDoc(code), {{"kontrol.role_3", Value::deleteField()}}));
    ASSERT_TRUE(waitUntil([&] { return rows.count() == 3; }));
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(txt(shown(device)), txt(QStringList{"role_1 Lamba off", "role_2 Röle 2 on", "role_4 Röle 4 off"}));
    // Across the switch, the rename, the insert and the removal, the model never emitted
    // modelReset.
    EXPECT_TRUE(reset.isEmpty());
}

// ---- relay writes -----------------------------------------------------------------------

class RelayWrites : public StoreFixture {
protected:
    const QString code = QStringLiteral("ZUVEK-1001");
    // Three named relays with role_3 on. deviceWith() builds every expected document from this
    // baseline.
    const Map device{
        {"durum", "online"},
        {"kullanici_id", "owner-uid"},
        {"cihaz_ismi", "Salon"},
        {"cihaz_tipi", "NEP-4R"},
        {"kontrol", Map{{"role_1", false}, {"role_2", false}, {"role_3", true}}},
        {"role_isimleri", Map{{"role_1", "Lamba"}, {"role_2", "Priz"}, {"role_3", "Fan"}}},
    };
    CihazDetayKontrol screen;
    // These services have a store and auth but no message route, so refusals in these tests
    // produce no messages. Only the test that calls wire(screen) records them.
    ui::Services withoutMessages{&store, &auth};

    // SetUp waits until the screen sees durum "online", because otherwise the offline lock would
    // refuse every write in these tests.
    void SetUp() override
    {
        put(deviceDoc(code), device);
        screen.setServisler(&withoutMessages);
        screen.setKod(code);
        ASSERT_TRUE(waitUntil([&] { return screen.cihaz()->online(); }));
    }
    // `device` with these `kontrol` entries changed.
    Map deviceWith(const Map &relays) const
    {
        Map expected = device;
        Map kontrol = expected["kontrol"].toMap();
        for (auto it = relays.cbegin(); it != relays.cend(); ++it)
            kontrol[it.key()] = it.value();
        expected["kontrol"] = kontrol;
        return expected;
    }
};

TEST_F(RelayWrites, OneRelayWritesOnlyItsOwnEntry)
{
    // Another user switches relay 2 on; this screen has not necessarily seen it yet.
    run(local->update(deviceDoc(code), {{"kontrol.role_2", true}}));
    // The screen may still hold role_2 as off. Because the write is a single-field update of
    // kontrol.role_1, the other user's role_2 change survives. Rewriting the whole kontrol map
    // from a stale view would overwrite it.
    EXPECT_EQ(CihazSonuc::Role::Yazildi, run(screen.roleDegistirAsync(QStringLiteral("role_1"), true)));

    // The store records one entry per accepted write, and each updates entry lists field paths
    // with their values.
    EXPECT_EQ(txt(store.writes), txt(QStringList{"update cihazlar/ZUVEK-1001"}));
    EXPECT_EQ(txt(store.updates), txt(QList<QStringList>{{"kontrol.role_1=true"}}));
    EXPECT_EQ(data(deviceDoc(code)), deviceWith({{"role_1", true}, {"role_2", true}}))
        << "the other switch and every other field are kept";

    EXPECT_EQ(CihazSonuc::Role::Yazildi, run(screen.roleDegistirAsync(QStringLiteral("role_3"), false)));
    EXPECT_EQ(data(deviceDoc(code)), deviceWith({{"role_1", true}, {"role_2", true}, {"role_3", false}}));

    // failNthWrite(1) makes the next write fail. The screen then returns Hata, and the document
    // keeps the state from the previous step.
    store.failNthWrite(1);
    EXPECT_EQ(CihazSonuc::Role::Hata, run(screen.roleDegistirAsync(QStringLiteral("role_1"), false))) << "a refused write";
    EXPECT_EQ(data(deviceDoc(code)), deviceWith({{"role_1", true}, {"role_2", true}, {"role_3", false}}));
}

TEST_F(RelayWrites, RowsAreMarkedUntilTheWriteIsConfirmedAndARefusalIsSaid)
{
    // wire() adds the message route, so the refusal cases at the end of this test record their red
    // messages.
    wire(screen); // the same store, now with the message route
    // Returns the keys of rows whose bekliyor flag is set, comma-joined in display order, or ""
    // when no row is marked.
    auto pending = [&] {
        QStringList keys;
        for (const devices::Role &r : screen.cihaz()->roleler())
            if (r.bekliyor)
                keys.append(r.anahtar);
        return keys.join(',');
    };
    // The store holds every write back until the test lets it go on, as the cloud database
    // does until it confirms: only the written relay's row is marked meanwhile, and nothing is said.
    store.hold(GatedStore::Writes);
    // The task is started but not awaited, so its write stops at the gate while the test inspects
    // the rows.
    QCoro::Task<CihazSonuc::Role> one = screen.roleDegistirAsync(QStringLiteral("role_2"), true);
    // Once a write has reached the gate, the row mark must already be set, so checking pending()
    // right after this is meaningful.
    ASSERT_TRUE(store.waitForHeld());
    EXPECT_EQ(pending().toStdString(), "role_2");
    store.releaseOne();
    EXPECT_EQ(CihazSonuc::Role::Yazildi, run(std::move(one)));
    EXPECT_EQ(pending().toStdString(), "");
    EXPECT_TRUE(messages.isEmpty());

    // Two writes of the same relay overlap: the mark stays until both are confirmed.
    QCoro::Task<CihazSonuc::Role> first = screen.roleDegistirAsync(QStringLiteral("role_1"), true);
    // Both writes of role_1 are held before either is released. The mark is kept per relay until
    // every write for that relay is confirmed, not just the first one.
    ASSERT_TRUE(store.waitForHeld(1));
    QCoro::Task<CihazSonuc::Role> second = screen.roleDegistirAsync(QStringLiteral("role_1"), false);
    ASSERT_TRUE(store.waitForHeld(2));
    store.releaseOne();
    EXPECT_EQ(CihazSonuc::Role::Yazildi, run(std::move(first)));
    // The first confirmation must not clear the mark while a second write for the same relay is
    // still pending.
    EXPECT_EQ(pending().toStdString(), "role_1") << "the second write is still on its way";
    store.releaseOne();
    EXPECT_EQ(CihazSonuc::Role::Yazildi, run(std::move(second)));
    EXPECT_EQ(pending().toStdString(), "");

    // A single all-relays update marks every known relay while it is held, and clears all the
    // marks once it is confirmed.
    QCoro::Task<CihazSonuc::Role> all = screen.tumunuDegistirAsync(false);
    ASSERT_TRUE(store.waitForHeld());
    EXPECT_EQ(pending().toStdString(), "role_1,role_2,role_3");
    // release() lets every held write through, while releaseOne() lets through only one.
    store.release();
    EXPECT_EQ(CihazSonuc::Role::Yazildi, run(std::move(all)));
    EXPECT_EQ(pending().toStdString(), "");

    // A refused write clears the mark, leaves the document and says why, in red.
    for (const bool allRelays : {false, true}) {
        messages.clear();
        store.failNthWrite(1);
        const Map before = data(deviceDoc(code));
        EXPECT_EQ(CihazSonuc::Role::Hata, allRelays ? run(screen.tumunuDegistirAsync(true))
                                               : run(screen.roleDegistirAsync(QStringLiteral("role_3"), true)));
        EXPECT_EQ(pending().toStdString(), "");
        EXPECT_EQ(data(deviceDoc(code)), before);
        // The message is red and reads "Hata oluştu: " followed by the store's refusal text.
        // sonHata keeps the bare refusal text.
        EXPECT_EQ(txt(snacks(messages)), txt(QStringList{"red: Hata oluştu: " + RecordingStore::refusal()})) << allRelays;
        EXPECT_EQ(screen.sonHata(), RecordingStore::refusal());
    }
}

// One all-relays switch is a single update that names every kontrol key the screen knows, not one
// write per relay.
TEST_F(RelayWrites, AllOnOffWritesEveryKnownKeyInOneUpdate)
{
    EXPECT_EQ(CihazSonuc::Role::Yazildi, run(screen.tumunuDegistirAsync(true)));
    EXPECT_EQ(txt(store.writes), txt(QStringList{"update cihazlar/ZUVEK-1001"}));
    EXPECT_EQ(txt(store.updates), txt(QList<QStringList>{{"kontrol.role_1=true", "kontrol.role_2=true", "kontrol.role_3=true"}}));
    EXPECT_EQ(data(deviceDoc(code)), deviceWith({{"role_1", true}, {"role_2", true}, {"role_3", true}}));

    // Waits until the watcher shows all three relays on before switching everything off, so the
    // second call works from the updated state.
    ASSERT_TRUE(waitUntil([&] { return shown(*screen.cihaz()).join(',').count(" on") == 3; }));
    EXPECT_EQ(CihazSonuc::Role::Yazildi, run(screen.tumunuDegistirAsync(false)));
    EXPECT_EQ(store.writes.size(), 2);
    // updates.last() is the second call's field list: all three relays set to false, in key order.
    EXPECT_EQ(txt(store.updates.last()), txt(QStringList{"kontrol.role_1=false", "kontrol.role_2=false", "kontrol.role_3=false"}));
    EXPECT_EQ(data(deviceDoc(code)), deviceWith({{"role_1", false}, {"role_2", false}, {"role_3", false}}));
}

// Covers two shapes: an empty kontrol map and a missing kontrol field. Both return RoleYok,
// whether switching on or off, and neither writes anything.
TEST_F(RelayWrites, AllOnOffWithoutRelaysWritesNothing)
{
    for (const Map &fields : {Map{{"durum", "online"}, {"kontrol", Map{}}}, Map{{"durum", "online"}}}) {
        put(deviceDoc(QStringLiteral("ZUVEK-BOS")), fields);
        CihazDetayKontrol empty;
        empty.setServisler(&withoutMessages);
        empty.setKod(QStringLiteral("ZUVEK-BOS"));
        ASSERT_TRUE(waitUntil([&] { return empty.cihaz()->online(); }));
        EXPECT_EQ(CihazSonuc::Role::RoleYok, run(empty.tumunuDegistirAsync(true)));
        EXPECT_EQ(CihazSonuc::Role::RoleYok, run(empty.tumunuDegistirAsync(false)));
        EXPECT_TRUE(store.writes.isEmpty());
    }
}

// online is true only when durum is exactly the text "online". Different case, extra spaces, a
// boolean, a missing field or a missing document all lock the relays.
TEST_F(RelayWrites, NothingIsWrittenWhileOffline)
{
    struct Case {
        const char *name;
        std::optional<Value> durum; // nullopt: field absent
        bool document = true;
    };
    const Case cases[] = {
        {"offline", Value("offline")},
        {"capital O", Value("Online")},
        {"upper case", Value("ONLINE")},
        {"surrounding space", Value(" online")},
        {"not a text", Value(true)},
        {"durum missing", std::nullopt},
        {"no document", std::nullopt, false},
    };
    for (const Case &c : cases) {
        Map fields = device;
        if (c.durum)
            fields["durum"] = *c.durum;
        else
            fields.remove("durum");
        if (c.document)
            put(deviceDoc(code), fields);
        else
            run(local->remove(deviceDoc(code)));
        // Waits for the screen to see the change to offline before trying to write, so the refusal
        // comes from the lock itself.
        ASSERT_TRUE(waitUntil([&] { return !screen.cihaz()->online(); })) << c.name;

        // The synchronous call returns false. The three async calls return Cevrimdisi and write
        // nothing.
        EXPECT_FALSE(screen.roleDegistir(QStringLiteral("role_1"), true)) << c.name;
        EXPECT_EQ(CihazSonuc::Role::Cevrimdisi, run(screen.roleDegistirAsync(QStringLiteral("role_1"), true))) << c.name;
        EXPECT_EQ(CihazSonuc::Role::Cevrimdisi, run(screen.tumunuDegistirAsync(true))) << c.name;
        EXPECT_EQ(CihazSonuc::Role::Cevrimdisi, run(screen.tumunuDegistirAsync(false))) << c.name;
        EXPECT_TRUE(store.writes.isEmpty()) << c.name;
        // The document, when present, must still hold exactly the fields the case stored.
        EXPECT_EQ(read(deviceDoc(code)).exists, c.document) << c.name;
        if (c.document) {
            EXPECT_EQ(data(deviceDoc(code)), fields) << c.name;
        }

        // Each case puts the device back online before the next one, so the next wait for offline
        // observes a real change from online.
        put(deviceDoc(code), device); // back online: writable again
        ASSERT_TRUE(waitUntil([&] { return screen.cihaz()->online(); })) << c.name;
    }
    // After seven locked cases, one write goes through and it is the only write recorded. This
    // shows that none of the refused attempts wrote.
    EXPECT_EQ(CihazSonuc::Role::Yazildi, run(screen.roleDegistirAsync(QStringLiteral("role_2"), true)));
    EXPECT_EQ(store.writes.size(), 1);
}

// ---- removal from the user's list ---------------------------------------------------------

class Removal : public StoreFixture {
protected:
    const QString code = QStringLiteral("ZUVEK-2001");
    CihazKartiKontrol card;

    void SetUp() override
    {
        // The card needs a signed-in user, because entries are read and removed under me.uid.
        signIn();
        wire(card);
    }
    // A device document owned by the given uid, with a connection time. The expectations compare
    // against it field by field.
    Map device(const QString &owner) const
    {
        return {
            {"durum", "online"},
            {"kullanici_id", owner},
            {"cihaz_ismi", "Salon"},
            {"cihaz_tipi", "NEP-4R"},
            {"baglanma_tarihi", docstore::Timestamp::now()},
            {"kontrol", Map{{"role_1", true}, {"role_2", false}}},
            {"role_isimleri", Map{{"role_1", "Lamba"}, {"role_2", "Priz"}}},
        };
    }
    // Removes the entry as the card does, with what the list shows of it.
    CihazSonuc::Silme remove(CihazKartiKontrol &k)
    {
        // Passes the sahip flag exactly as readLink derives it from the user's entry, the same
        // value the list would hand to the card.
        return run(k.cihazSilAsync(code, data::readLink(read(linkDoc(me.uid, code))).sahip));
    }
};

// sahip_mi set to true, missing, or null all lead to the owner path below. In each case the device
// is freed rather than only a share removed.
TEST_F(Removal, OwnerFreesTheDeviceAndKeepsItsShares)
{
    struct Case {
        const char *name;
        std::optional<Value> sahipMi; // nullopt: field absent
    };
    const Case cases[] = {{"sahip_mi true", Value(true)}, {"sahip_mi missing", std::nullopt}, {"sahip_mi null", Value()}};
    for (const Case &c : cases) {
        // The fixture lives across cases, so messages and the write log are cleared before each
        // case.
        messages.clear();
        store.writes.clear();
        const Map before = device(me.uid);
        put(deviceDoc(code), before);
        Map link{{"cihaz_kod", code}, {"cihaz_ismi", "Salon"}, {"erisim", "tam"}};
        if (c.sahipMi)
            link["sahip_mi"] = *c.sahipMi;
        put(linkDoc(me.uid, code), link);
        // Another user's share and entry are set up so the test can show that the owner's removal
        // leaves them in place.
        put(shareDoc(code, "bob-uid"), {{"uid", "bob-uid"}, {"erisim", "normal"}});
        put(linkDoc("bob-uid", code), {{"cihaz_kod", code}, {"sahip_mi", false}});

        EXPECT_EQ(remove(card), CihazSonuc::Silme::Silindi) << c.name;

        // Freeing empties kullanici_id and cihaz_ismi and sets baglanma_tarihi to null. durum,
        // type, relays and names stay as they were.
        Map freed = before;
        freed["kullanici_id"] = "";
        freed["cihaz_ismi"] = "";
        freed["baglanma_tarihi"] = Value();
        EXPECT_EQ(data(deviceDoc(code)), freed) << c.name;
        EXPECT_FALSE(exists(linkDoc(me.uid, code))) << c.name;
        EXPECT_TRUE(exists(shareDoc(code, "bob-uid"))) << c.name << ": shared users keep the device";
        EXPECT_TRUE(exists(linkDoc("bob-uid", code))) << c.name;
        // Two writes, in this order: the user's entry is removed first, then the device document
        // is updated.
        EXPECT_EQ(txt(store.writes), txt(QStringList{"remove kullanicilar/" + me.uid + "/cihazlarim/ZUVEK-2001",
                                             "update cihazlar/ZUVEK-2001"}))
            << c.name;
        EXPECT_EQ(txt(snacks(messages)), txt(QStringList{"green: Cihaz silindi"})) << c.name;
    }

    // A freed device can be looked up and linked again.
    CihazEkleKontrol add;
    wire(add);
    add.setProperty("kod", code);
    run(add.koduAraAsync());
    EXPECT_TRUE(add.bulundu());
}

TEST_F(Removal, TheMessageOutlivesTheCardItRemoves)
{
    // The list drops the card (and its controller) as soon as the link is gone, which on the
    // cloud is usually before the removal's last write is confirmed.
    put(deviceDoc(code), device(me.uid));
    put(linkDoc(me.uid, code), {{"cihaz_kod", code}, {"sahip_mi", true}});
    store.hold(GatedStore::Writes);
    // Allocated on the heap so it can be deleted while its removal is still waiting at the gate.
    auto *dying = new CihazKartiKontrol;
    wire(*dying);
    QCoro::Task<CihazSonuc::Silme> removal = dying->cihazSilAsync(code, true);
    ASSERT_TRUE(store.waitForHeld());
    // The card is destroyed while the first write is held. The task must still finish both steps
    // and show its message, which must not depend on the card still existing.
    delete dying;
    store.release();
    EXPECT_EQ(run(std::move(removal)), CihazSonuc::Silme::Silindi);
    EXPECT_FALSE(exists(linkDoc(me.uid, code)));
    EXPECT_EQ(txt(snacks(messages)), txt(QStringList{"green: Cihaz silindi"}));
}

// sahip_mi false and the non-boolean text "hayır" both take the shared-user path.
TEST_F(Removal, SharedUserRemovesOnlyOwnEntries)
{
    for (const Value &sahipMi : {Value(false), Value("hayır")}) {
        messages.clear();
        store.writes.clear();
        const Map owned = device("owner-uid");
        put(deviceDoc(code), owned);
        put(linkDoc("owner-uid", code), {{"cihaz_kod", code}, {"sahip_mi", true}});
        put(linkDoc(me.uid, code), {{"cihaz_kod", code}, {"cihaz_ismi", "Ofis"}, {"erisim", "normal"}, {"sahip_mi", sahipMi}});
        put(shareDoc(code, me.uid), {{"uid", me.uid}, {"erisim", "normal"}});
        put(shareDoc(code, "carol-uid"), {{"uid", "carol-uid"}, {"erisim", "tam"}});

        EXPECT_EQ(remove(card), CihazSonuc::Silme::Silindi);

        EXPECT_FALSE(exists(linkDoc(me.uid, code)));
        EXPECT_FALSE(exists(shareDoc(code, me.uid)));
        // A shared user's removal writes nothing to the device document and leaves the owner's
        // entry and other users' shares alone.
        EXPECT_EQ(data(deviceDoc(code)), owned) << "the device document is not touched";
        EXPECT_TRUE(exists(linkDoc("owner-uid", code)));
        EXPECT_TRUE(exists(shareDoc(code, "carol-uid")));
        // Two removals, in this order: the user's entry first, then their share under the device.
        EXPECT_EQ(txt(store.writes), txt(QStringList{"remove kullanicilar/" + me.uid + "/cihazlarim/ZUVEK-2001",
                                             "remove cihazlar/ZUVEK-2001/paylasilan_kullanicilar/" + me.uid}));
        EXPECT_EQ(txt(snacks(messages)), txt(QStringList{"green: Cihaz silindi"}));
    }
}

// Fails the first or the second write, on both paths. No message is shown, and the steps already
// done are not undone.
TEST_F(Removal, FailedWriteStopsWithoutMessage)
{
    for (const bool owner : {true, false}) {
        for (const int failing : {1, 2}) {
            messages.clear();
            const Map before = device(owner ? me.uid : QStringLiteral("owner-uid"));
            put(deviceDoc(code), before);
            put(linkDoc(me.uid, code), {{"cihaz_kod", code}, {"sahip_mi", owner}});
            put(shareDoc(code, me.uid), {{"uid", me.uid}});
            const bool sahip = data::readLink(read(linkDoc(me.uid, code))).sahip;

            store.failNthWrite(failing);
            EXPECT_EQ(run(card.cihazSilAsync(code, sahip)), CihazSonuc::Silme::Hata) << owner << failing;
            EXPECT_TRUE(messages.isEmpty()) << owner << failing;
            // If the first write fails, the entry is still there. If the second write fails, the
            // entry was already removed and stays removed. In both cases the device document and
            // the share are untouched.
            EXPECT_EQ(exists(linkDoc(me.uid, code)), failing == 1) << "steps before the failure stay done";
            EXPECT_EQ(data(deviceDoc(code)), before) << owner << failing;
            EXPECT_TRUE(exists(shareDoc(code, me.uid))) << owner << failing;
        }
    }
}

// ---- lookup and linking -----------------------------------------------------------------

class Linking : public StoreFixture {
protected:
    CihazEkleKontrol add;
    // Counts kapat emissions, which the linking tests use to check that a successful link ends
    // with exactly one kapat.
    QSignalSpy closes{&add, &CihazEkleKontrol::kapat};

    void SetUp() override
    {
        signIn();
        wire(add);
        // The tests run until cihaziBaglaAsync returns and then expect kapat to have fired
        // already, so this value is kept small.
        add.kapatmaGecikmesiMs = 20;
    }
    void registerDevice(const QString &code, int relays = 4, const QString &type = QStringLiteral("NEP-4R"))
    {
        // Registers the device through the data layer and fails the test unless a new document was
        // created.
        ASSERT_EQ(run(data::registerDevice(*local, code, type, relays)), data::RegisterResult::Created);
    }
    // "busy found search link" flags, e.g. "-found -search link".
    QString state() const
    {
        // The flags always come in the order yukleniyor, bulundu, araEtkin, baglaEtkin, each
        // prefixed with "-" when false.
        return QStringList{add.yukleniyor() ? "busy" : "-busy", add.bulundu() ? "found" : "-found",
                           add.araEtkin() ? "search" : "-search", add.baglaEtkin() ? "link" : "-link"}
            .join(' ');
    }
};

// The typed code is trimmed and upper-cased, and must start with "ZUVEK-". Blank or malformed
// input gets a red message and causes no read. A code owned by anyone, including me, gets an
// orange message. A missing or null owner counts as free.
TEST_F(Linking, LookupFollowsTheCodeRule)
{
    registerDevice(QStringLiteral("ZUVEK-1001"));
    put(deviceDoc(QStringLiteral("ZUVEK-1002")), {{"durum", "offline"}});                      // no owner field, no type
    put(deviceDoc(QStringLiteral("ZUVEK-1003")), {{"kullanici_id", Value()}, {"cihaz_tipi", "X"}}); // null owner
    // Owned by another user and owned by me: both get the same orange "already registered"
    // message.
    put(deviceDoc(QStringLiteral("ZUVEK-2001")), {{"kullanici_id", "other-uid"}});
    put(deviceDoc(QStringLiteral("ZUVEK-2002")), {{"kullanici_id", me.uid}});

    struct Case {
        QString typed;
        QString message;
        QStringList reads;
        // An empty found value means the lookup should fail. In that case bulunanKod stays empty
        // and the type is not checked.
        QString found = {}, type = {};
    };
    const Case cases[] = {
        {"", "red: Lütfen cihaz kodunu girin", {}},
        {"   ", "red: Lütfen cihaz kodunu girin", {}},
        {"ABC-1001", "red: Geçersiz kod formatı! (ZUVEK-XXXX)", {}},
        {"ZUVEK1001", "red: Geçersiz kod formatı! (ZUVEK-XXXX)", {}},
        {"x ZUVEK-1001", "red: Geçersiz kod formatı! (ZUVEK-XXXX)", {}},
        {"  zuvek-1001 ", "green: Cihaz bulundu! ✓", {"cihazlar/ZUVEK-1001"}, "ZUVEK-1001", "NEP-4R"},
        {"ZUVEK-1002", "green: Cihaz bulundu! ✓", {"cihazlar/ZUVEK-1002"}, "ZUVEK-1002", "NEP Cihaz"},
        {"zuvek-1003", "green: Cihaz bulundu! ✓", {"cihazlar/ZUVEK-1003"}, "ZUVEK-1003", "X"},
        {"ZUVEK-", "red: Cihaz bulunamadı", {"cihazlar/ZUVEK-"}},
        {"ZUVEK-9999", "red: Cihaz bulunamadı", {"cihazlar/ZUVEK-9999"}},
        {"ZUVEK-2001", "orange: Bu cihaz zaten kayıtlı", {"cihazlar/ZUVEK-2001"}},
        {"ZUVEK-2002", "orange: Bu cihaz zaten kayıtlı", {"cihazlar/ZUVEK-2002"}},
    };
    for (const Case &c : cases) {
        CihazEkleKontrol k;
        wire(k);
        // A fresh spy and a cleared read log for each case keep one case's message and read paths
        // out of the next case.
        QSignalSpy spy(&mesajlar, &ui::MesajYolu::goster);
        store.reads.clear();
        k.setProperty("kod", c.typed);
        run(k.koduAraAsync());
        const std::string name = c.typed.toStdString();
        EXPECT_EQ(txt(snacks(spy)), txt(QStringList{c.message})) << name;
        EXPECT_EQ(txt(store.readPaths()), txt(c.reads)) << name;
        EXPECT_EQ(k.bulundu(), !c.found.isEmpty()) << name;
        EXPECT_EQ(txt(k.bulunanKod()), txt(c.found)) << name;
        if (!c.found.isEmpty()) {
            EXPECT_EQ(txt(k.bulunanTip()), txt(c.type)) << name;
        }
        EXPECT_FALSE(k.yukleniyor()) << name;
        // Search and link are mutually exclusive: a found code disables search and enables link,
        // and any failure does the reverse.
        EXPECT_EQ(k.araEtkin(), c.found.isEmpty()) << name;
        EXPECT_EQ(k.baglaEtkin(), !c.found.isEmpty()) << name;
    }
    EXPECT_TRUE(store.writes.isEmpty()) << "a lookup writes nothing";

    // When the read fails, the user sees a red connection error and can search again. Nothing is
    // marked found.
    store.failReads = true;
    messages.clear();
    add.setProperty("kod", QStringLiteral("ZUVEK-1001"));
    run(add.koduAraAsync());
    EXPECT_EQ(txt(snacks(messages)), txt(QStringList{"red: Bağlantı hatası"}));
    EXPECT_EQ(txt(state()), "-busy -found search -link");
}

TEST_F(Linking, BusyWhileLookingUpAndLockedOnceFound)
{
    registerDevice(QStringLiteral("ZUVEK-1001"));
    EXPECT_EQ(txt(state()), "-busy -found search -link");
    add.setProperty("kod", QStringLiteral("ZUVEK-1001"));
    // Reads are held at the gate, so the lookup stays in progress and the test can observe the
    // busy state.
    store.hold(GatedStore::Get);
    QCoro::Task<CihazSonuc::Arama> lookup = add.koduAraAsync();
    EXPECT_EQ(txt(state()), "busy -found -search -link");
    // A second tap while the first lookup is busy returns without reading, so the log shows only
    // one read.
    run(add.koduAraAsync()); // a second tap while busy
    store.release();
    run(std::move(lookup));
    EXPECT_EQ(txt(store.readPaths()), txt(QStringList{"cihazlar/ZUVEK-1001"})) << "one lookup";
    EXPECT_EQ(txt(state()), "-busy found -search link");

    // Found is final: another lookup does nothing, and the typed code no longer matters.
    add.setProperty("kod", QStringLiteral("ZUVEK-9999"));
    run(add.koduAraAsync());
    EXPECT_EQ(store.readPaths().size(), 1);
    add.setProperty("isim", QStringLiteral("Salon"));
    run(add.cihaziBaglaAsync());
    EXPECT_EQ(data(deviceDoc(QStringLiteral("ZUVEK-1001")))["kullanici_id"], me.uid);
    EXPECT_FALSE(exists(deviceDoc(QStringLiteral("ZUVEK-9999"))));
    EXPECT_EQ(txt(snacks(messages)), txt(QStringList{"green: Cihaz bulundu! ✓", "green: Cihaz başarıyla eklendi! 🎉"}));
}

TEST_F(Linking, LinkReplacesRelaysWithFourAndKeepsNames)
{
    const QString code = QStringLiteral("ZUVEK-1008");
    registerDevice(code, 8, QStringLiteral("NEP-8R"));
    // role_7 and durum "online" are set before linking, so the expectations below can show that
    // linking overwrites both.
    run(local->update(deviceDoc(code), {{"kontrol.role_7", true}, {"durum", "online"}}));
    const Map names = data(deviceDoc(code))["role_isimleri"].toMap();
    ASSERT_EQ(names.size(), 8);

    add.setProperty("kod", QStringLiteral(" zuvek-1008 "));
    run(add.koduAraAsync());
    ASSERT_TRUE(add.bulundu());
    messages.clear();

    // The state when the success message shows: still busy, not yet closed.
    QStringList atMessage;
    // Records the state at the moment the success message is shown. The expected "busy ...
    // closed=0" shows the message comes before busy is cleared and before kapat.
    QObject::connect(&mesajlar, &ui::MesajYolu::goster,
                     [&] { atMessage << state() + QStringLiteral(" closed=%1").arg(closes.size()); });
    add.setProperty("isim", QStringLiteral("  Salon Lambası "));
    run(add.cihaziBaglaAsync());

    EXPECT_EQ(txt(snacks(messages)), txt(QStringList{"green: Cihaz başarıyla eklendi! 🎉"}));
    EXPECT_EQ(txt(atMessage), txt(QStringList{"busy found -search -link closed=0"}));
    EXPECT_EQ(closes.size(), 1);
    EXPECT_EQ(txt(state()), "-busy found -search link");

    const QString link = "kullanicilar/" + me.uid + "/cihazlarim/" + code;
    // Three writes, in this order: update the device, set the user's entry, then merge into the
    // profile so the profile's other fields survive.
    EXPECT_EQ(txt(store.writes), txt(QStringList{"update cihazlar/" + code, "set " + link, "merge kullanicilar/" + me.uid}));

    Map device = data(deviceDoc(code));
    // take() removes each timestamp after checking its type, so the rest of the map can be
    // compared exactly.
    EXPECT_TRUE(device.take("baglanma_tarihi").isTimestamp());
    EXPECT_TRUE(device.take("olusturma_tarihi").isTimestamp());
    // The device now has four relays, all off, and durum "offline". The 8-relay role_isimleri map
    // is kept unchanged, and the name is stored trimmed.
    const Map expectedDevice{
        {"cihaz_tipi", "NEP-8R"},
        {"durum", "offline"},
        {"kullanici_id", me.uid},
        {"cihaz_ismi", "Salon Lambası"},
        {"kontrol", Map{{"role_1", false}, {"role_2", false}, {"role_3", false}, {"role_4", false}}},
        {"role_isimleri", names},
    };
    EXPECT_EQ(device, expectedDevice);

    Map entry = data(linkDoc(me.uid, code));
    EXPECT_TRUE(entry.take("baglanma_tarihi").isTimestamp());
    const Map expectedEntry{
        {"cihaz_kod", code}, {"cihaz_ismi", "Salon Lambası"}, {"cihaz_tipi", "NEP-8R"}, {"sahip_mi", true}, {"erisim", "tam"},
    };
    EXPECT_EQ(entry, expectedEntry);

    const Map profile = data(userDoc(me.uid));
    EXPECT_EQ(profile["ad"], "Ayşe Kaya");
    EXPECT_EQ(profile["email"], "ayse@example.com");
    EXPECT_EQ(profile["rol"], "user") << "other profile fields stay";
}

// An empty or blank name gets a red message and writes nothing. The found state, the enabled link
// button and the open dialog all stay as they were.
TEST_F(Linking, NameIsRequired)
{
    registerDevice(QStringLiteral("ZUVEK-1001"));
    add.setProperty("kod", QStringLiteral("ZUVEK-1001"));
    run(add.koduAraAsync());
    messages.clear();
    for (const QString &name : {QString(), QStringLiteral("   ")}) {
        add.setProperty("isim", name);
        run(add.cihaziBaglaAsync());
    }
    EXPECT_EQ(txt(snacks(messages)), txt(QStringList{"red: Cihaz ismi girin", "red: Cihaz ismi girin"}));
    EXPECT_TRUE(store.writes.isEmpty());
    EXPECT_EQ(txt(state()), "-busy found -search link");
    EXPECT_TRUE(closes.isEmpty());
}

TEST_F(Linking, FailedWriteKeepsTheDeviceFoundForAnotherTry)
{
    // Fails each of the three link writes in turn. Only the writes before the failing one are
    // logged, and the dialog stays open with link enabled.
    for (const int failing : {1, 2, 3}) {
        const QString code = QStringLiteral("ZUVEK-300%1").arg(failing);
        // kullanici_id is an empty string, so the device counts as free. It has no type, so the
        // entry gets the default "NEP".
        put(deviceDoc(code), {{"kullanici_id", ""}, {"kontrol", Map{{"role_1", true}}}}); // no type
        CihazEkleKontrol k;
        wire(k);
        k.kapatmaGecikmesiMs = 20;
        QSignalSpy spy(&mesajlar, &ui::MesajYolu::goster);
        QSignalSpy closed(&k, &CihazEkleKontrol::kapat);
        k.setProperty("kod", code);
        run(k.koduAraAsync());
        k.setProperty("isim", QStringLiteral("Ofis"));

        store.writes.clear();
        store.failNthWrite(failing);
        run(k.cihaziBaglaAsync());
        EXPECT_EQ(txt(snacks(spy).last()), txt("red: Hata oluştu: " + RecordingStore::refusal())) << failing;
        EXPECT_EQ(store.writes.size(), failing - 1) << "later steps skipped";
        EXPECT_TRUE(k.bulundu() && k.baglaEtkin() && !k.yukleniyor()) << failing;
        EXPECT_TRUE(closed.isEmpty()) << failing;

        // The retry runs the whole link again, even when an earlier attempt already updated the
        // device to me, and it ends with exactly one kapat.
        run(k.cihaziBaglaAsync()); // the retry completes the link
        EXPECT_EQ(txt(snacks(spy).last()), "green: Cihaz başarıyla eklendi! 🎉") << failing;
        EXPECT_EQ(closed.size(), 1) << failing;
        EXPECT_EQ(data(linkDoc(me.uid, code))["cihaz_tipi"], "NEP") << "the entry's default type";
        EXPECT_EQ(data(deviceDoc(code))["kullanici_id"], me.uid);
    }
}

} // namespace
