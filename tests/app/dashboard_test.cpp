// The home shell and the dashboard: the admin tab, the avatar's letters, the online count,
// and the live list models the device lists are drawn from.

#include "storefixture.h"

#include "app/anasayfakontrol.h"
#include "app/dashboard.h"
#include "ui/avatar.h"
#include "ui/baglantilistesi.h"
#include "ui/documentlistmodel.h"
#include "ui/kullanicibilgisi.h"

#include <QAbstractItemModelTester>
#include <QLocale>

using namespace zuvek;
using namespace zuvek::test;
using app::AnaSayfaKontrol;
using ui::DocumentListModel;
using ui::IlkSatirlar;
using app::OnlineCihazSayaci;
using data::deviceDoc;
using data::linkDoc;
using data::userDoc;

namespace {

// ---- home shell ---------------------------------------------------------------------------

using Shell = StoreFixture;

// Each case rewrites or removes the signed-in user's profile and builds a fresh shell; only a
// "rol" text equal to "admin", case and spaces included, gives the fourth tab, and the "isAdmin"
// flag is never looked at. For example {"rol", "Admin"} stays at three tabs and emits no
// adminMiChanged.
TEST_F(Shell, AdminTabOnlyForRolExactlyAdmin)
{
    signIn();
    struct Case {
        const char *name;
        std::optional<Map> profile; // nullopt: no profile document
        int tabs;
    };
    const Case cases[] = {
        {"admin", Map{{"rol", "admin"}}, 4},
        {"admin, other flag off", Map{{"rol", "admin"}, {"isAdmin", false}}, 4},
        {"Admin", Map{{"rol", "Admin"}}, 3},
        {"ADMIN", Map{{"rol", "ADMIN"}}, 3},
        {"admin with a space", Map{{"rol", "admin "}}, 3},
        {"user", Map{{"rol", "user"}}, 3},
        {"only the other flag", Map{{"isAdmin", true}}, 3},
        {"rol not a text", Map{{"rol", true}}, 3},
        {"rol missing", Map{{"ad", "Ayşe Kaya"}}, 3},
        {"no profile", std::nullopt, 3},
    };
    for (const Case &c : cases) {
        if (c.profile)
            put(userDoc(me.uid), *c.profile);
        else
            run(local->remove(userDoc(me.uid)));
        // Cleared in each case so the one-read check below counts only this shell's reads.
        store.reads.clear();
        AnaSayfaKontrol shell;
        wire(shell);
        QSignalSpy changed(&shell, &AnaSayfaKontrol::adminMiChanged);
        // Tab 2 is chosen before the check so the test can see the check keeps the selection
        // instead of resetting it.
        shell.setSeciliSekme(2);
        EXPECT_EQ(shell.sekmeSayisi(), 3) << c.name << ": three tabs at first";

        run(shell.adminKontrolAsync());
        EXPECT_EQ(shell.sekmeSayisi(), c.tabs) << c.name;
        EXPECT_EQ(shell.adminMi(), c.tabs == 4) << c.name;
        EXPECT_EQ(changed.size(), c.tabs == 4 ? 1 : 0) << c.name;
        EXPECT_EQ(shell.seciliSekme(), 2) << c.name << ": the selected tab is kept";
        // The check reads exactly one document, kullanicilar/<uid>, whatever the outcome.
        EXPECT_EQ(txt(store.readPaths()), txt(QStringList{"kullanicilar/" + me.uid})) << c.name << ": one read";
    }
}

TEST_F(Shell, AdminCheckFailuresLeaveThreeTabs)
{
    signIn();
    put(userDoc(me.uid), {{"rol", "admin"}});

    // With every read failing, the shell stays at three tabs and emits nothing.
    store.failReads = true;
    AnaSayfaKontrol failed;
    wire(failed);
    QSignalSpy changed(&failed, &AnaSayfaKontrol::adminMiChanged);
    run(failed.adminKontrolAsync());
    EXPECT_EQ(failed.sekmeSayisi(), 3);
    EXPECT_TRUE(changed.isEmpty());
    store.failReads = false;

    // The shell is gone when the answer arrives: the answer is dropped.
    store.hold(GatedStore::Get);
    auto gone = std::make_unique<AnaSayfaKontrol>();
    wire(*gone);
    // The task is kept in pending so it can outlive its shell; after release it must run to its
    // end with the shell already destroyed.
    QCoro::Task<> pending = gone->adminKontrolAsync();
    gone.reset();
    store.release();
    run(std::move(pending));

    // Nobody signed in: nothing is read.
    run(auth.signOut());
    store.reads.clear();
    AnaSayfaKontrol signedOut;
    wire(signedOut);
    run(signedOut.adminKontrolAsync());
    EXPECT_EQ(signedOut.sekmeSayisi(), 3);
    EXPECT_TRUE(store.reads.isEmpty());
}

TEST_F(Shell, TabIndexStaysWithinTheShownTabs)
{
    signIn();
    put(userDoc(me.uid), {{"rol", "admin"}});
    AnaSayfaKontrol shell;
    wire(shell);
    QSignalSpy switched(&shell, &AnaSayfaKontrol::seciliSekmeChanged);
    // -1 is below range, and 3 and 4 are past the three tabs shown before the admin check, so all
    // are refused and the index stays 0.
    for (const int index : {-1, 3, 4})
        shell.setSeciliSekme(index);
    EXPECT_EQ(shell.seciliSekme(), 0);
    shell.setSeciliSekme(2);
    // Setting the same index twice emits seciliSekmeChanged only for the real change from 0 to 2.
    shell.setSeciliSekme(2);
    EXPECT_EQ(shell.seciliSekme(), 2);
    EXPECT_EQ(switched.size(), 1);

    // Once the admin tab is added, index 3 becomes valid while 4 is still refused.
    run(shell.adminKontrolAsync());
    shell.setSeciliSekme(3);
    EXPECT_EQ(shell.seciliSekme(), 3) << "the admin tab once shown";
    shell.setSeciliSekme(4);
    EXPECT_EQ(shell.seciliSekme(), 3);
}

// ---- avatar -------------------------------------------------------------------------------

TEST(Avatar, InitialsOfNames)
{
    // Upper-casing must not follow the language: a Turkish default locale still gives "I".
    const QLocale previous;
    // EXPECT_EQ goes on after a failure, so the restore at the end always runs and later tests get
    // back the previous default locale.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    const struct {
        QString name, expected;
    } cases[] = {
        {"ayşe kaya", "AK"},
        {"Ayşe", "A"},
        {"Ali Rıza Kaya", "AR"},
        {"", "U"},
        {"  ", "U"},
        {"ilker", "I"},
        {"ilker ışık", "II"},
        {"  çağla öz  ", "ÇÖ"},
        // Several spaces after the first word: the first letter of the next word.
        {"a  b", "AB"},
        {"a   b c", "AB"},
        {"🐱 kedi", "🐱K"},
    };
    // Only the first two words give letters ("Ali Rıza Kaya" gives "AR"), spaces around the name
    // are ignored, and a blank name gives "U".
    for (const auto &c : cases)
        EXPECT_EQ(txt(ui::initials(c.name)), txt(c.expected)) << c.name.toStdString();
    QLocale::setDefault(previous);
}

TEST(Avatar, OneLetterRuleForEveryAvatar)
{
    // The dashboard, the profile menu, the shared users and the user list take their
    // letters here; only the letter for no name differs ("U", or "?" in the user list).
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    const struct {
        QString name, letter;
    } cases[] = {
        {"ayşe", "A"},
        {"ışıl", "I"},
        {"ilker", "I"},
        {"çağla", "Ç"},
        {"  Ali", "A"},
        {"\tözge\n", "Ö"},
        {"🐱 kedi", "🐱"},
        {"👍🏽 Can", "👍🏽"},                  // with its skin tone
        {"🇹🇷 Deniz", "🇹🇷"},                  // a flag is two letters of one character
        {"e\u0301lif", "E\u0301"},           // an accent written after its letter
    };
    // Each name is checked with the default fallback and with "?", since a name that has a letter
    // must ignore the fallback.
    for (const auto &c : cases) {
        EXPECT_EQ(txt(ui::avatarLetter(c.name)), txt(c.letter)) << c.name.toStdString();
        EXPECT_EQ(txt(ui::avatarLetter(c.name, QStringLiteral("?"))), txt(c.letter)) << c.name.toStdString();
    }
    // A null, empty or blank name yields the fallback itself.
    for (const QString &none : {QString(), QStringLiteral(""), QStringLiteral("   ")}) {
        EXPECT_EQ(txt(ui::avatarLetter(none)), "U");
        EXPECT_EQ(txt(ui::avatarLetter(none, QStringLiteral("?"))), "?");
    }
    // initials keeps whole characters too: the flag and the skin-toned thumb count as one letter
    // each, and only two words are used, so the trailing thumb is dropped.
    EXPECT_EQ(txt(ui::initials(QStringLiteral("🇹🇷 deniz 👍🏽"))), txt(QStringLiteral("🇹🇷D")));
    EXPECT_EQ(txt(ui::initials(QStringLiteral("👍🏽 can"))), txt(QStringLiteral("👍🏽C")));
    QLocale::setDefault(previous);
}

TEST(Avatar, EmojiPhotoOrInitials)
{
    const struct {
        QString photo, name, expected;
    } cases[] = {
        {"emoji:🐱", "Ayşe Kaya", "🐱"},
        {"emoji:emoji:x", "Ayşe Kaya", "emoji:x"},
        {"https://example.com/a.png", "Ayşe Kaya", "AK"},
        {"Emoji:🐱", "ali", "A"},
        {"", "", "U"},
    };
    // Only the exact lower-case prefix "emoji:" makes the photo the avatar text, and only that
    // first prefix is cut, so "emoji:emoji:x" shows "emoji:x"; any other photo, a link or "Emoji:"
    // included, falls back to the name's initials.
    for (const auto &c : cases)
        EXPECT_EQ(txt(ui::Avatar::metin(c.photo, c.name)), txt(c.expected)) << c.photo.toStdString();
    // ilkKelime gives the first word, and an empty text for a null name.
    EXPECT_EQ(txt(ui::Avatar::ilkKelime(QStringLiteral("Ayşe Kaya"))), "Ayşe");
    EXPECT_EQ(txt(ui::Avatar::ilkKelime(QString())), "");
}

// ---- online count -------------------------------------------------------------------------

class OnlineCount : public StoreFixture {
protected:
    const QString uid = QStringLiteral("u1");

    // A nullopt durum leaves the field out of the document, which is distinct from writing any
    // text.
    void device(const QString &code, const std::optional<QString> &durum)
    {
        Map fields{{"kullanici_id", uid}};
        if (durum)
            fields["durum"] = *durum;
        put(deviceDoc(code), fields);
    }
    // The link is keyed by the device code and carries it both as cihaz_kod and as the shown name.
    void link(const QString &code) { put(linkDoc(uid, code), {{"cihaz_kod", code}, {"cihaz_ismi", code}}); }
};

// The counter and the rows count and show the same live state: a row is online when its
// link names a device whose document says "online" exactly.
TEST_F(OnlineCount, CountsTheRowsWhoseDeviceIsOnline)
{
    device("ZUVEK-01", "online");
    device("ZUVEK-02", "Online");
    device("ZUVEK-03", "online"); // its entry has no code: not counted
    // ZUVEK-04 has no device document
    device("ZUVEK-05", std::nullopt);
    device("ZUVEK-06", "online");
    device("ZUVEK-07", "offline");
    for (const char *code : {"ZUVEK-01", "ZUVEK-02", "ZUVEK-04", "ZUVEK-05", "ZUVEK-06", "ZUVEK-07"})
        link(code);
    put(linkDoc(uid, "ZUVEK-03"), {{"cihaz_ismi", "Kodsuz"}});
    // A second entry naming ZUVEK-06: each row counts.
    put(linkDoc(uid, "ZUVEK-06-ikinci"), {{"cihaz_kod", "ZUVEK-06"}, {"cihaz_ismi", "Yine 06"}});

    ui::BaglantiListesi rows;
    // The tester checks every signal and index of the list against the item model rules and stops
    // the test on the first breach.
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    OnlineCihazSayaci counter;
    counter.setBaglantilar(&rows);
    // Attaching the counter alone turns on state following, before any store or uid is set.
    EXPECT_TRUE(rows.durumlariIzle()) << "the counter has the list follow its devices";
    rows.setStore(&store);
    rows.setUid(uid);
    // Of the seven devices only 01 and 06 say exactly "online" through a link carrying their code:
    // 02 differs in case, 03's link lacks cihaz_kod, 04 has no document, 05 no durum, 07 is
    // offline; 06's second link adds a row, so three.
    ASSERT_TRUE(waitUntil([&] { return counter.sayi() == 3; }));

    const QStringList online = {"ZUVEK-01", "ZUVEK-06", "ZUVEK-06-ikinci"};
    for (int row = 0; row < rows.count(); ++row) {
        const QModelIndex at = rows.index(row);
        const QString id = at.data(DocumentListModel::IdRole).toString();
        EXPECT_EQ(at.data(ui::BaglantiListesi::OnlineRole).toBool(), online.contains(id)) << txt(id);
    }
    EXPECT_TRUE(store.reads.isEmpty()) << "nothing is read one device at a time";

    // The device goes offline: both of its rows change, and the count with them.
    QList<int> changedRows;
    // The counter is read inside each dataChanged, so its value must already be updated when a row
    // announces its change, not later.
    QObject::connect(&rows, &QAbstractItemModel::dataChanged, &rows, [&](const QModelIndex &from) {
        changedRows.append(from.row());
        EXPECT_EQ(counter.sayi(), 1) << "a row heard of is already counted";
    });
    // Only durum is updated; kullanici_id stays, so the device still belongs to the same user.
    run(local->update(deviceDoc("ZUVEK-06"), docstore::FieldUpdates{{{"durum"}, "offline"}}));
    ASSERT_TRUE(waitUntil([&] { return counter.sayi() == 1; }));
    QStringList changedIds;
    for (int row : std::as_const(changedRows))
        changedIds.append(rows.index(row).data(DocumentListModel::IdRole).toString());
    changedIds.sort();
    EXPECT_EQ(txt(changedIds), txt(QStringList{"ZUVEK-06", "ZUVEK-06-ikinci"}));
}

// The list tells when what it shows is the devices' live state: not before the links are
// known and every listed device's first state came; a newly listed device is unknown again
// until its own state comes. (The start-up benchmark waits for this frame.)
TEST_F(OnlineCount, StatesKnownOnceEveryListedDeviceAnswered)
{
    device("ZUVEK-01", "online");
    device("ZUVEK-02", "offline");
    // ZUVEK-04 has no device document: known as missing
    for (const char *code : {"ZUVEK-01", "ZUVEK-02", "ZUVEK-04"})
        link(code);

    ui::BaglantiListesi rows;
    OnlineCihazSayaci counter;
    counter.setBaglantilar(&rows);
    rows.setStore(&store);
    rows.setUid(uid);
    EXPECT_FALSE(rows.durumlarBilindi()) << "nothing has come yet";
    // What the count said each time the list changed while states were unknown.
    bool knownWithRows = false;
    // Records whether the row count ever changed while states were already known; it must still be
    // false when the states first become known.
    QObject::connect(&rows, &DocumentListModel::countChanged, &rows, [&] { knownWithRows = knownWithRows || rows.durumlarBilindi(); });
    ASSERT_TRUE(waitUntil([&] { return rows.durumlarBilindi(); }));
    EXPECT_FALSE(knownWithRows) << "the rows came before their devices' states";
    EXPECT_EQ(rows.count(), 3);
    // 01 is online, 02 offline and 04 missing, so the count is 1.
    EXPECT_EQ(counter.sayi(), 1) << "once known, the count is the final one";

    device("ZUVEK-05", "online");
    link("ZUVEK-05");
    ASSERT_TRUE(waitUntil([&] { return rows.count() == 4; }));
    // The fifth link makes the states unknown again until ZUVEK-05 answers; then 01 and 05 give 2.
    EXPECT_FALSE(rows.durumlarBilindi()) << "the new row's device has not answered yet";
    ASSERT_TRUE(waitUntil([&] { return rows.durumlarBilindi(); }));
    EXPECT_EQ(counter.sayi(), 2);

    // Not following states: the links alone are what the rows show.
    ui::BaglantiListesi plain;
    plain.setStore(&store);
    plain.setUid(uid);
    // With no counter attached the list does not follow devices, so once its links are loaded the
    // states count as known.
    ASSERT_TRUE(waitUntil([&] { return plain.yuklendi(); }));
    EXPECT_TRUE(plain.durumlarBilindi());
}

// A device that comes online is counted at once, in the same turn its row changes; a new or
// removed link and a removed device document are counted as soon as they arrive.
TEST_F(OnlineCount, CountFollowsTheDevicesAndTheListAtOnce)
{
    device("ZUVEK-01", "online");
    device("ZUVEK-02", "offline");
    device("ZUVEK-03", "online");
    link("ZUVEK-01");
    link("ZUVEK-02");

    ui::BaglantiListesi rows;
    OnlineCihazSayaci counter;
    counter.setBaglantilar(&rows);
    rows.setStore(&store);
    rows.setUid(uid);
    // 01 is linked and online, 02 linked but offline, 03 online but not linked: the count starts
    // at 1.
    ASSERT_TRUE(waitUntil([&] { return counter.sayi() == 1; }));
    const auto rowOnline = [&](const QString &code) {
        for (int row = 0; row < rows.count(); ++row)
            if (rows.index(row).data(ui::BaglantiListesi::KodRole).toString() == code)
                return rows.index(row).data(ui::BaglantiListesi::OnlineRole).toBool();
        return false;
    };

    // Written as the device's controller writes it.
    run(local->update(deviceDoc("ZUVEK-02"), docstore::FieldUpdates{{{"durum"}, "online"}}));
    ASSERT_TRUE(waitUntil([&] { return rowOnline("ZUVEK-02"); }));
    // Read right after the row turns online with no further wait, so the count must have moved in
    // the same turn.
    EXPECT_EQ(counter.sayi(), 2) << "the row is online, the count must say so";

    link("ZUVEK-03");
    // 03's device is already online, so its new link alone raises the count to 3; unlinking 01
    // then lowers it to 2.
    ASSERT_TRUE(waitUntil([&] { return counter.sayi() == 3; }));
    run(local->remove(linkDoc(uid, "ZUVEK-01")));
    ASSERT_TRUE(waitUntil([&] { return counter.sayi() == 2; }));
    // Removing 02's device document turns its row offline while the link and row stay.
    run(local->remove(deviceDoc("ZUVEK-02")));
    ASSERT_TRUE(waitUntil([&] { return !rowOnline("ZUVEK-02"); }));
    EXPECT_EQ(counter.sayi(), 1);
    // A capital "Online" does not count, so 03 drops out and nothing is online.
    run(local->update(deviceDoc("ZUVEK-03"), docstore::FieldUpdates{{{"durum"}, "Online"}}));
    ASSERT_TRUE(waitUntil([&] { return counter.sayi() == 0; }));
    EXPECT_TRUE(store.reads.isEmpty());

    // Another user: the rows and their count start again.
    device("ZUVEK-09", "online");
    put(linkDoc("u2", "ZUVEK-09"), {{"cihaz_kod", "ZUVEK-09"}});
    // Switching the uid rebuilds the rows from u2's links; the empty uid then clears them and the
    // count falls to 0 at once, with no wait.
    rows.setUid("u2");
    ASSERT_TRUE(waitUntil([&] { return counter.sayi() == 1; }));
    rows.setUid(QString());
    EXPECT_EQ(counter.sayi(), 0);
}

// ---- live list models ---------------------------------------------------------------------

QStringList ids(const QAbstractItemModel &model)
{
    QStringList out;
    // IdRole holds the document id, here the device code, read in model order.
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.index(row, 0).data(DocumentListModel::IdRole).toString();
    return out;
}

// (first, last) rows of each rowsInserted / rowsRemoved.
QList<std::pair<int, int>> rowRanges(const QSignalSpy &spy)
{
    QList<std::pair<int, int>> out;
    for (const QList<QVariant> &args : spy)
        out.append({args.at(1).toInt(), args.at(2).toInt()});
    return out;
}

// (top, bottom) rows of each dataChanged.
QList<std::pair<int, int>> changedRanges(const QSignalSpy &spy)
{
    QList<std::pair<int, int>> out;
    for (const QList<QVariant> &args : spy)
        out.append({args.at(0).value<QModelIndex>().row(), args.at(1).value<QModelIndex>().row()});
    return out;
}

class ListModels : public StoreFixture {
protected:
    const QString uid = QStringLiteral("u1");
    void link(const QString &code, const QString &name = QStringLiteral("Cihaz"))
    {
        // Writing a code's link again overwrites it, which is how the tests rename a row.
        put(linkDoc(uid, code), {{"cihaz_kod", code}, {"cihaz_ismi", name}});
    }
    void unlink(const QString &code) { run(local->remove(linkDoc(uid, code))); }
};

TEST_F(ListModels, RowsUpdatedInPlace)
{
    for (const char *code : {"ZUVEK-1", "ZUVEK-3", "ZUVEK-5"})
        link(code);
    DocumentListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setStore(&store);
    model.setQuery(docstore::Query(data::linksCol(uid)));
    ASSERT_TRUE(waitUntil([&] { return model.yuklendi(); }));
    ASSERT_EQ(txt(ids(model)), txt(QStringList{"ZUVEK-1", "ZUVEK-3", "ZUVEK-5"}));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy delivered(&model, &DocumentListModel::guncellendi);
    // counts reports the tallies since its last call and clears those spies, so each step checks
    // only its own signals; delivered is never cleared and adds up every update.
    const auto counts = [&] {
        const QString s = QStringLiteral("changed=%1 inserted=%2 removed=%3 moved=%4 reset=%5")
                              .arg(changed.size()).arg(inserted.size()).arg(removed.size()).arg(moved.size()).arg(reset.size());
        for (QSignalSpy *spy : {&changed, &inserted, &removed, &moved, &reset})
            spy->clear();
        return s;
    };

    link("ZUVEK-3", "Salon");
    ASSERT_TRUE(waitUntil([&] { return model.snapshot(1).get("cihaz_ismi").toString() == "Salon"; }));
    // The rename touches only row 1 in place, with no remove and insert.
    EXPECT_EQ(changedRanges(changed), (QList<std::pair<int, int>>{{1, 1}}));
    EXPECT_EQ(txt(counts()), "changed=1 inserted=0 removed=0 moved=0 reset=0");

    link("ZUVEK-2");
    ASSERT_TRUE(waitUntil([&] { return model.count() == 4; }));
    // Rows are kept in document id order, so ZUVEK-2 goes in between ZUVEK-1 and ZUVEK-3.
    EXPECT_EQ(rowRanges(inserted), (QList<std::pair<int, int>>{{1, 1}})) << "at its sorted place";
    EXPECT_EQ(txt(counts()), "changed=0 inserted=1 removed=0 moved=0 reset=0");
    EXPECT_EQ(txt(ids(model)), txt(QStringList{"ZUVEK-1", "ZUVEK-2", "ZUVEK-3", "ZUVEK-5"}));

    unlink("ZUVEK-1");
    ASSERT_TRUE(waitUntil([&] { return model.count() == 3; }));
    EXPECT_EQ(rowRanges(removed), (QList<std::pair<int, int>>{{0, 0}}));
    EXPECT_EQ(txt(counts()), "changed=0 inserted=0 removed=1 moved=0 reset=0");
    EXPECT_EQ(txt(ids(model)), txt(QStringList{"ZUVEK-2", "ZUVEK-3", "ZUVEK-5"}));
    // Removing row 0 brings ZUVEK-3 back to row 1 with its renamed data kept.
    EXPECT_EQ(txt(model.snapshot(1).get("cihaz_ismi").toString()), "Salon");
    EXPECT_EQ(delivered.size(), 3) << "one update per change";
}

// Hands a query listener's results on as `steps` says (see withSteps): the rows follow the
// results in place all the same.
class StepsStore : public GatedStore {
public:
    using GatedStore::GatedStore;
    Steps steps = Steps::AsGiven;
    int stepped = 0; // results handed on with steps

    Subscription listen(docstore::Query query, QueryCallback onSnapshot, ErrorCallback onError = {}) override
    {
        // Each snapshot is rewritten by withSteps before the model sees it; stepped counts those
        // that still carry a change list afterwards.
        return GatedStore::listen(std::move(query), [this, onSnapshot](const docstore::QuerySnapshot &given) {
            const docstore::QuerySnapshot s = withSteps(given, steps);
            stepped += s.changes.has_value();
            onSnapshot(s);
        }, std::move(onError));
    }
    using DocumentStore::listen;
};

TEST_F(ListModels, RowsFollowTheResultsWhateverTheirSteps)
{
    for (const Steps steps : {Steps::AsGiven, Steps::None, Steps::Misplaced}) {
        SCOPED_TRACE(int(steps));
        // Each pass gets its own user id built from its steps value, so documents from earlier
        // passes stay out of its list.
        const QString list = QStringLiteral("u%1").arg(int(steps) + 10);
        for (const char *code : {"ZUVEK-1", "ZUVEK-3", "ZUVEK-5"})
            put(linkDoc(list, code), {{"cihaz_kod", code}, {"cihaz_ismi", "Cihaz"}});
        // A wrapper per pass over the same local store, so only its own listen is rewritten.
        StepsStore stepsStore(*local);
        stepsStore.steps = steps;
        DocumentListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setStore(&stepsStore);
        model.setQuery(docstore::Query(data::linksCol(list)));
        ASSERT_TRUE(waitUntil([&] { return model.count() == 3; }));
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        // Renamed, then one added before it and the first removed, in one commit.
        put(linkDoc(list, "ZUVEK-3"), {{"cihaz_kod", "ZUVEK-3"}, {"cihaz_ismi", "Salon"}});
        ASSERT_TRUE(waitUntil([&] { return model.snapshot(1).get("cihaz_ismi").toString() == "Salon"; }));
        EXPECT_EQ(changedRanges(changed), (QList<std::pair<int, int>>{{1, 1}}));
        // The insert before row 1 and the removal of row 0 reach the model as one result set.
        run(local->commit({docstore::Write::set(linkDoc(list, "ZUVEK-2"), {{"cihaz_kod", "ZUVEK-2"}}),
                           docstore::Write::remove(linkDoc(list, "ZUVEK-1"))}));
        ASSERT_TRUE(waitUntil([&] { return ids(model).contains("ZUVEK-2"); }));
        EXPECT_EQ(txt(ids(model)), txt(QStringList{"ZUVEK-2", "ZUVEK-3", "ZUVEK-5"}));
        EXPECT_EQ(txt(model.snapshot(1).get("cihaz_ismi").toString()), "Salon");
        // Whatever steps arrive, none or misplaced included, the rows change in place and the
        // model is never reset.
        EXPECT_EQ(reset.size(), 0);
        // Two result sets had change lists, the rename and the commit; Steps::None hands on
        // neither.
        EXPECT_EQ(stepsStore.stepped, steps == Steps::None ? 0 : 2);
    }
}

TEST_F(ListModels, FirstRowsFollowTheFront)
{
    for (const char *code : {"ZUVEK-2", "ZUVEK-3", "ZUVEK-4", "ZUVEK-5"})
        link(code);
    DocumentListModel model;
    IlkSatirlar first;
    first.setSourceModel(&model);
    QAbstractItemModelTester tester(&first, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setStore(&store);
    model.setQuery(docstore::Query(data::linksCol(uid)));
    ASSERT_TRUE(waitUntil([&] { return model.count() == 4; }));
    // The first three rows of the four in id order, since IlkSatirlar follows the source's order.
    EXPECT_EQ(txt(ids(first)), txt(QStringList{"ZUVEK-2", "ZUVEK-3", "ZUVEK-4"}));

    link("ZUVEK-1");
    ASSERT_TRUE(waitUntil([&] { return model.count() == 5; }));
    // A link sorted before the front pushes ZUVEK-4 out of the first three.
    EXPECT_EQ(txt(ids(first)), txt(QStringList{"ZUVEK-1", "ZUVEK-2", "ZUVEK-3"}));

    unlink("ZUVEK-2");
    ASSERT_TRUE(waitUntil([&] { return model.count() == 4; }));
    // Removing ZUVEK-2 from the front pulls ZUVEK-4 back in.
    EXPECT_EQ(txt(ids(first)), txt(QStringList{"ZUVEK-1", "ZUVEK-3", "ZUVEK-4"}));

    // setSinir narrows the shown rows at once, with no wait on the store.
    first.setSinir(2);
    EXPECT_EQ(txt(ids(first)), txt(QStringList{"ZUVEK-1", "ZUVEK-3"}));
}

} // namespace
