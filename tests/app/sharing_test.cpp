// Sharing screens' operations: the invitation's checks and messages, the shared users of a
// device and their removal, the bell's count, the notifications list and the answers.

#include "storefixture.h"

#include "data/sequences.h"
#include "devices/cihazdetaykontrol.h"
#include "sharing/bildirimkontrol.h"
#include "sharing/bildirimlistesi.h"
#include "sharing/bildirimsayaci.h"
#include "sharing/kullanicieklekontrol.h"
#include "sharing/paylasilankullanicilar.h"

#include <QAbstractItemModelTester>

using namespace zuvek;
using namespace zuvek::test;
using data::linkDoc;
using data::notificationsCol;
using data::shareDoc;
using sharing::BildirimKontrol;
using sharing::BildirimListesi;
using sharing::BildirimSayaci;
using sharing::KullaniciEkleKontrol;
using sharing::PaylasilanKullaniciListesi;
using sharing::PaylasilanKullanicilarKontrol;
using sharing::PaylasimSonuc;

namespace {

// Signed in as Ayşe, who owns ZUVEK-1 ("Salon"); Bob and Carol have accounts too.
class Sharing : public StoreFixture {
protected:
    // Every derived test uses this device. The paths asserted as literals, such as
    // "cihazlar/ZUVEK-1/...", and invitation()'s default repeat the same text, so they must all
    // change together.
    const QString code = QStringLiteral("ZUVEK-1");
    // Both accounts use the password that signInAs() expects; bob is given a display name and
    // carol an empty one.
    auth::User bob, carol;
    QString ayse; // the owner's user id

    // Order matters here. signIn() sets me before linkDevice() links the device to that account,
    // and registerDevice() must answer Created or the ASSERT ends set-up early. Every call goes to
    // local directly, so none of it shows in store.reads or store.writes.
    void SetUp() override
    {
        signIn();
        // Kept apart from me, which signInAs() later replaces, so invitations can still name the
        // owner as their sender.
        ayse = me.uid;
        bob = run(data::createLocalUser(*local, auth, "bob@example.com", "secret123", "Bob Kaya", false, true));
        carol = run(data::createLocalUser(*local, auth, "carol@example.com", "secret123", "", false, true));
        ASSERT_EQ(run(data::registerDevice(*local, code, "NEP-4R", 4)), data::RegisterResult::Created);
        // linkDevice() takes the device that the lookup found, so the lookup must follow the
        // registration.
        const data::LookupResult found = run(data::lookupDevice(*local, code));
        run(data::linkDevice(*local, me, code, "Salon", found.device));
    }
    // An invitation in `uid`'s notifications with these fields; returns its id.
    QString notify(const QString &uid, const Map &fields)
    {
        // Written on local, not through the recorder, so adding a notification never appears in
        // store.writes. The returned id is the one the store generated.
        return run(local->add(notificationsCol(uid), fields)).id();
    }
    // A pending, unread invitation from the owner. okundu false is what the bell counts, and durum
    // bekliyor is what gives the card its buttons in the tests below. Tests that need a known
    // order overwrite tarih themselves.
    Map invitation(const QString &device = QStringLiteral("ZUVEK-1"), const QString &access = QStringLiteral("tam")) const
    {
        return {{"tip", "cihaz_daveti"}, {"baslik", "Cihaz Daveti"}, {"mesaj", "Ayşe Kaya sizi \"Salon\" cihazına davet etti."},
                {"cihaz_kod", device}, {"cihaz_ismi", "Salon"}, {"cihaz_tipi", "NEP-4R"}, {"erisim", access},
                {"gonderen_uid", ayse}, {"gonderen_email", "ayse@example.com"},
                {"okundu", false}, {"durum", "bekliyor"}, {"tarih", Value::serverTimestamp()}};
    }
    // All accounts share this password. me is replaced, so me.uid names the new user from here on,
    // while ayse still holds the owner's id.
    void signInAs(const QString &email)
    {
        run(auth.signIn(email, "secret123"));
        me = *auth.currentUser();
    }
};

// ---- invitations ----------------------------------------------------------------------------

class Invite : public Sharing {
protected:
    // Declared before closes so that the spy can connect to it; the spy then counts every kapat
    // emitted during the test.
    KullaniciEkleKontrol screen;
    QSignalSpy closes{&screen, &KullaniciEkleKontrol::kapat};

    void SetUp() override
    {
        Sharing::SetUp();
        wire(screen);
        screen.setProperty("kod", code);
        screen.setProperty("isim", QStringLiteral("Salon"));
    }
    // Reads through local, so checking an inbox adds nothing to store.reads.
    QList<DocumentSnapshot> inbox(const QString &uid) { return run(local->query(docstore::Query(notificationsCol(uid)))).documents; }
};

TEST_F(Invite, ChecksInOrderWithTheirMessages)
{
    // bob already has a share entry, so inviting him passes the earlier checks and ends at
    // ZatenEkli.
    put(shareDoc(code, bob.uid), {{"uid", bob.uid}, {"erisim", "normal"}});
    struct Case {
        QString typed;
        PaylasimSonuc::Davet outcome;
        QString message;
        QStringList reads; // documents read one by one (the profile query is not among them)
    };
    // Each case stops at a later check. Blank input fails before anything is asked. The owner's
    // own address still matches after trimming and ignoring case. An unknown address is settled by
    // the profile query alone. Only the duplicate check reads a document one by one.
    const Case cases[] = {
        {"", PaylasimSonuc::Davet::EpostaBos, "red: E-posta girin", {}},
        {"   ", PaylasimSonuc::Davet::EpostaBos, "red: E-posta girin", {}},
        {" AYSE@Example.com ", PaylasimSonuc::Davet::Kendisi, "red: Kendinizi ekleyemezsiniz", {}},
        {"nobody@example.com", PaylasimSonuc::Davet::Bulunamadi, "red: Kullanıcı bulunamadı", {}},
        {"Bob@Example.com", PaylasimSonuc::Davet::ZatenEkli, "orange: Bu kullanıcı zaten ekli", {"cihazlar/ZUVEK-1/paylasilan_kullanicilar/" + bob.uid}},
    };
    // Messages, reads and the busy log are reset for each case, so each assertion sees only that
    // case's effects.
    for (const Case &c : cases) {
        messages.clear();
        store.reads.clear();
        QStringList busy;
        // Each change of the busy property appends its new value, so a check that turns it on and
        // then off leaves exactly "on", "off".
        const QMetaObject::Connection watch = QObject::connect(&screen, &KullaniciEkleKontrol::yukleniyorChanged,
                                                               [&] { busy << (screen.yukleniyor() ? "on" : "off"); });
        screen.setEmail(c.typed);
        EXPECT_EQ(run(screen.davetGonderAsync()), c.outcome) << txt(c.typed);
        EXPECT_EQ(txt(snacks(messages)), txt(QStringList{c.message})) << txt(c.typed);
        EXPECT_EQ(txt(store.readPaths()), txt(c.reads)) << txt(c.typed);
        // Only the checks that ask the database show the busy state.
        EXPECT_EQ(txt(busy), txt(c.reads.isEmpty() && c.outcome != PaylasimSonuc::Davet::Bulunamadi ? QStringList{} : QStringList{"on", "off"}))
            << txt(c.typed);
        EXPECT_EQ(txt(screen.email()), txt(c.typed)) << "the input stays";
        // Each pass connects a new lambda that captures that pass's busy. Without the disconnect,
        // earlier lambdas would still fire and write to lists that have gone out of scope.
        QObject::disconnect(watch);
    }
    // No check writes anything or closes the screen, whatever its outcome.
    EXPECT_TRUE(store.writes.isEmpty());
    EXPECT_TRUE(closes.isEmpty());
}

TEST_F(Invite, SendsInTheSendersLanguageThenClearsAndCloses)
{
    // Switching the sender's language first is what makes the stored title English below; the
    // message sentence is not translated.
    ayarlar.dilDegistir("en");
    // Surrounding spaces and mixed case still match carol's account.
    screen.setEmail("  Carol@Example.COM ");
    // Set as a property, the same way a tile tap would set it; it becomes the stored erisim "tam".
    screen.setProperty("tamSecili", true);
    EXPECT_EQ(run(screen.davetGonderAsync()), PaylasimSonuc::Davet::Gonderildi);
    EXPECT_EQ(txt(snacks(messages)), txt(QStringList{"green: Invite sent!"}));
    // Exactly one write reaches the store: an add into carol's notifications collection, and
    // nothing on the device.
    EXPECT_EQ(txt(store.writes), txt(QStringList{"add kullanicilar/" + carol.uid + "/bildirimler"}));
    const QList<DocumentSnapshot> sent = inbox(carol.uid);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].data["baslik"], "Device Invitation");
    EXPECT_EQ(sent[0].data["mesaj"], "Ayşe Kaya sizi \"Salon\" cihazına davet etti.") << "the sentence stays Turkish";
    EXPECT_EQ(sent[0].data["erisim"], "tam");
    EXPECT_EQ(sent[0].data["cihaz_ismi"], "Salon");
    EXPECT_EQ(txt(screen.email()), "");
    EXPECT_FALSE(screen.yukleniyor());
    EXPECT_EQ(closes.size(), 1);

    // The tiles: only the two access levels exist; "normal" is the start.
    KullaniciEkleKontrol fresh;
    // A new screen starts at "normal". Any value other than the two levels is ignored, and only
    // setTamSecili moves it to "tam".
    EXPECT_EQ(txt(fresh.erisim()), "normal");
    fresh.setErisim("admin");
    EXPECT_EQ(txt(fresh.erisim()), "normal");
    fresh.setTamSecili(true);
    EXPECT_EQ(txt(fresh.erisim()), "tam");
}

TEST_F(Invite, AFailureKeepsTheScreenAndItsInput)
{
    screen.setEmail("bob@example.com");
    // The next write, the invitation's add, is refused with the permissions error; the message
    // shows that error's text after the prefix.
    store.failNthWrite(1);
    EXPECT_EQ(run(screen.davetGonderAsync()), PaylasimSonuc::Davet::Hata);
    EXPECT_EQ(txt(snacks(messages)), txt(QStringList{"red: Hata oluştu: " + RecordingStore::refusal()}));
    EXPECT_TRUE(inbox(bob.uid).isEmpty());
    EXPECT_EQ(txt(screen.email()), "bob@example.com");
    EXPECT_FALSE(screen.yukleniyor());
    EXPECT_TRUE(closes.isEmpty());

    // With every document read failing as unavailable, this attempt stops at the duplicate check's
    // read. It shows the unavailable text instead of the permissions one.
    store.failReads = true;
    messages.clear();
    EXPECT_EQ(run(screen.davetGonderAsync()), PaylasimSonuc::Davet::Hata);
    EXPECT_EQ(txt(snacks(messages)), txt(QStringList{"red: Hata oluştu: The service is currently unavailable."}));
}

TEST_F(Invite, OneInvitationAtATime)
{
    screen.setEmail("bob@example.com");
    // Holding Get parks the first send at its first document read, leaving the screen busy.
    store.hold(GatedStore::Get);
    QCoro::Task<PaylasimSonuc::Davet> first = screen.davetGonderAsync();
    // A started read proves the first send is inside its checks before the second tap arrives.
    ASSERT_TRUE(waitUntil([&] { return !store.reads.isEmpty(); }));
    EXPECT_TRUE(screen.yukleniyor());
    // The second call returns Mesgul at once. run() can finish it while the gate is still held, so
    // it never waits on the first send.
    EXPECT_EQ(run(screen.davetGonderAsync()), PaylasimSonuc::Davet::Mesgul) << "a second tap while sending";
    store.release();
    EXPECT_EQ(run(std::move(first)), PaylasimSonuc::Davet::Gonderildi);
    EXPECT_EQ(inbox(bob.uid).size(), 1);
    EXPECT_EQ(txt(snacks(messages)), txt(QStringList{"green: Davet gönderildi!"}));

    // Inviting again before the answer is a second invitation.
    screen.setEmail("bob@example.com");
    // No pending invitation is looked up before adding, so the same address gets a second
    // document.
    EXPECT_EQ(run(screen.davetGonderAsync()), PaylasimSonuc::Davet::Gonderildi);
    EXPECT_EQ(inbox(bob.uid).size(), 2);
}

// ---- shared users ---------------------------------------------------------------------------

// "<uid> <letter> <first line> | <e-mail> <access> <full>" per row.
QStringList rows(const PaylasilanKullaniciListesi &list)
{
    using R = PaylasilanKullaniciListesi;
    QStringList out;
    for (int i = 0; i < list.count(); ++i) {
        const QModelIndex row = list.index(i);
        // Row i is read through the list's one-argument index(); TamErisimRole prints as "full" or
        // "-".
        out << QStringLiteral("%1 %2 %3 | %4 %5 %6")
                   .arg(list.data(row, R::UidRole).toString(), list.data(row, R::HarfRole).toString(),
                        list.data(row, R::BaslikRole).toString(), list.data(row, R::EmailRole).toString(),
                        list.data(row, R::ErisimRole).toString(), list.data(row, R::TamErisimRole).toBool() ? QStringLiteral("full") : QStringLiteral("-"));
    }
    return out;
}

using SharedUsers = Sharing;

TEST_F(SharedUsers, RowsInIdOrderWithDefaultsLive)
{
    PaylasilanKullanicilarKontrol card;
    wire(card);
    PaylasilanKullaniciListesi &list = *card.liste();
    // Fatal mode stops the test the moment an insert, removal or data change breaks the model's
    // contract, which is how the live updates below are checked.
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(list.count(), 0) << "nothing before the code";
    card.setKod(code);
    // yuklendi turning true shows that the first answer has arrived. A count of 0 here therefore
    // means no entries, not "not loaded yet".
    ASSERT_TRUE(waitUntil([&] { return list.yuklendi(); }));
    EXPECT_EQ(list.count(), 0);

    // Written out of id order, with missing or wrong-typed fields, to show the defaults. Rows come
    // back sorted by document id, u1 to u6.
    put(shareDoc(code, "u5"), {{"uid", "u5"}, {"ad", "ömer Şahin"}, {"email", "omer@example.com"}, {"erisim", "tam"}});
    put(shareDoc(code, "u1"), {{"ad", Value()}, {"email", "null@example.com"}, {"erisim", "normal"}});
    put(shareDoc(code, "u3"), {{"ad", "ilker"}, {"email", "ilker@example.com"}});
    put(shareDoc(code, "u4"), {{"ad", ""}, {"email", "bos@example.com"}, {"erisim", "Tam"}});
    put(shareDoc(code, "u2"), {});
    put(shareDoc(code, "u6"), {{"ad", "  Zeynep"}, {"email", 42}, {"erisim", true}});
    ASSERT_TRUE(waitUntil([&] { return list.count() == 6; }));
    EXPECT_EQ(txt(rows(list)), txt(QStringList{
                                   "u1 U null@example.com | null@example.com normal -",
                                   "u2 U  |  normal -",
                                   "u3 I ilker | ilker@example.com normal -",
                                   "u4 U bos@example.com | bos@example.com Tam -",
                                   "u5 Ö ömer Şahin | omer@example.com tam full",
                                   "u6 Z   Zeynep |  normal -",
                               }));

    // Spied from here on so only the removal is judged: the row must leave through a row removal,
    // not a model reset.
    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
    run(local->remove(shareDoc(code, "u3")));
    ASSERT_TRUE(waitUntil([&] { return list.count() == 5; }));
    EXPECT_TRUE(reset.isEmpty()) << "rows leave in place";
}

TEST_F(SharedUsers, RemovalDeletesTheEntryThenTheLink)
{
    // Each of the two shared users gets a share entry on the device and a link under their own
    // account: the two places a removal must clear.
    for (const QString &uid : {bob.uid, carol.uid}) {
        put(shareDoc(code, uid), {{"uid", uid}, {"erisim", "normal"}});
        put(linkDoc(uid, code), {{"cihaz_kod", code}, {"sahip_mi", false}});
    }
    PaylasilanKullanicilarKontrol card;
    wire(card);
    card.setKod(code);
    ASSERT_TRUE(waitUntil([&] { return card.liste()->count() == 2; }));

    EXPECT_EQ(run(card.cikarAsync(bob.uid)), PaylasimSonuc::Cikarma::Cikarildi);
    // The share entry is removed first and the user's link second, as the recorded order shows.
    EXPECT_EQ(txt(store.writes), txt(QStringList{"remove cihazlar/ZUVEK-1/paylasilan_kullanicilar/" + bob.uid,
                                                 "remove kullanicilar/" + bob.uid + "/cihazlarim/ZUVEK-1"}));
    EXPECT_FALSE(exists(shareDoc(code, bob.uid)));
    EXPECT_FALSE(exists(linkDoc(bob.uid, code)));
    EXPECT_TRUE(exists(shareDoc(code, carol.uid)));
    EXPECT_TRUE(exists(linkDoc(me.uid, code))) << "the owner's link stays";
    // The card follows the removal live.
    EXPECT_TRUE(waitUntil([&] { return card.liste()->count() == 1; }));

    // A refused step ends the removal there, silently.
    for (const int failing : {1, 2}) {
        // The entry and the link are put back on each pass, since the previous pass may have
        // removed the entry.
        put(shareDoc(code, bob.uid), {{"uid", bob.uid}});
        put(linkDoc(bob.uid, code), {{"cihaz_kod", code}, {"sahip_mi", false}});
        store.failNthWrite(failing);
        EXPECT_EQ(run(card.cikarAsync(bob.uid)), PaylasimSonuc::Cikarma::Hata) << failing;
        // Worked example: with failing 1, the first removal is refused and both documents stay.
        // With failing 2, the entry is gone but the link's removal is refused, leaving the link
        // behind.
        EXPECT_EQ(exists(shareDoc(code, bob.uid)), failing == 1) << failing;
        EXPECT_TRUE(exists(linkDoc(bob.uid, code))) << failing;
    }
    // A uid containing a slash is answered Gecersiz.
    EXPECT_EQ(run(card.cikarAsync("a/b")), PaylasimSonuc::Cikarma::Gecersiz);
    // This covers the successful removal and both refused ones.
    EXPECT_TRUE(messages.isEmpty()) << "removals say nothing";
}

// A shared user's open device screen once the owner takes them off the device: it says so,
// asks to close, shows no sharing controls, and writes nothing more.
TEST_F(SharedUsers, AnOpenScreenOfARemovedUserClosesAndWritesNothing)
{
    // The device is marked online so relay changes are accepted before the removal.
    run(local->update(data::deviceDoc(code), {{"durum", "online"}}));
    put(shareDoc(code, bob.uid), {{"uid", bob.uid}, {"erisim", "tam"}});
    // The link carries tam access, which is what makes tamErisim true below.
    put(linkDoc(bob.uid, code), {{"cihaz_kod", code}, {"sahip_mi", false}, {"erisim", "tam"}});
    signInAs("bob@example.com");

    devices::CihazDetayKontrol screen;
    wire(screen);
    screen.setKod(code);
    QSignalSpy closes(&screen, &devices::CihazDetayKontrol::listedenCikti);
    // Relay changes are tried only once the screen has seen the device online.
    ASSERT_TRUE(waitUntil([&] { return screen.cihaz()->online(); }));
    EXPECT_EQ(run(screen.roleDegistirAsync("role_1", true)), devices::CihazSonuc::Role::Yazildi);
    EXPECT_TRUE(screen.tamErisim());
    EXPECT_TRUE(closes.isEmpty());
    // Cleared so the checks below see only what follows the removal.
    messages.clear();
    store.writes.clear();

    // Done on local, so the removal's own writes stay out of store.writes, and nothing tells the
    // screen except what it observes in the store.
    run(data::removeSharedUser(*local, code, bob.uid)); // by the owner, elsewhere
    ASSERT_TRUE(waitUntil([&] { return !closes.isEmpty(); }));
    EXPECT_FALSE(screen.listede());
    EXPECT_FALSE(screen.tamErisim()) << "no invitation or shared users once off the device";
    EXPECT_EQ(txt(snacks(messages)), txt(QStringList{"orange: Bu cihaz artık listenizde değil"}));
    // Both a single relay and all relays are tried; each must answer Erisimsiz without writing.
    for (const bool all : {false, true}) {
        const devices::CihazSonuc::Role outcome = all ? run(screen.tumunuDegistirAsync(false)) : run(screen.roleDegistirAsync("role_2", true));
        EXPECT_EQ(outcome, devices::CihazSonuc::Role::Erisimsiz) << all;
    }
    EXPECT_TRUE(store.writes.isEmpty()) << store.writes.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(closes.size(), 1) << "said once";
}

// ---- the bell -------------------------------------------------------------------------------

using Bell = Sharing;

TEST_F(Bell, CountsUnreadLiveWithABadgeUpToNinePlus)
{
    BildirimSayaci bell;
    wire(bell);
    // Before a uid is set, the count is 0 and the badge is empty.
    EXPECT_EQ(bell.sayi(), 0);
    EXPECT_EQ(txt(bell.rozet()), "");
    bell.setUid(me.uid);

    // Only documents whose `okundu` is false count.
    notify(me.uid, {{"okundu", true}});
    notify(me.uid, {{"mesaj", "no okundu field"}});
    // The text "false" is not the boolean false, so it does not count either.
    notify(me.uid, {{"okundu", "false"}});
    // unread carries over between cases, so each case adds only the difference; going from 10 to
    // 23 adds 13.
    int unread = 0;
    // The badge rule, traced: 0 shows nothing, 1 to 9 show the number, and 10 or more show 9+.
    const struct { int total; const char *badge; } cases[] = {{0, ""}, {1, "1"}, {9, "9"}, {10, "9+"}, {23, "9+"}};
    for (const auto &c : cases) {
        while (unread < c.total) {
            notify(me.uid, invitation());
            ++unread;
        }
        ASSERT_TRUE(waitUntil([&] { return bell.sayi() == c.total; })) << c.total << " shows " << bell.sayi();
        EXPECT_EQ(txt(bell.rozet()), c.badge) << c.total;
    }

    // Answering one takes it off the count; another user's notifications never count.
    const DocumentSnapshot first = run(local->query(docstore::Query(notificationsCol(me.uid)).whereEquals("okundu", false))).documents.first();
    run(data::declineInvitation(*local, first.path));
    // This invitation sits in bob's notifications, outside the counted uid, so the count stays at
    // 22.
    notify(bob.uid, invitation());
    ASSERT_TRUE(waitUntil([&] { return bell.sayi() == 22; }));
    // The static form gives the same empty badge for 0, without a counter.
    EXPECT_EQ(txt(BildirimSayaci::rozet(0)), "");
}

// ---- the notifications list -------------------------------------------------------------

// "<unread?> <title> | <state> <label> <buttons?>" per row.
QStringList shown(const BildirimListesi &list)
{
    using R = BildirimListesi;
    QStringList out;
    for (int i = 0; i < list.count(); ++i) {
        const QModelIndex row = list.index(i);
        // The no-longer-valid mark is checked first, so it replaces the buttons on a pending
        // invitation. Rows that are neither pending nor invalid add nothing.
        const QString answers = list.data(row, R::GecersizRole).toBool() ? QStringLiteral("[no longer valid: dismiss]")
                                : list.data(row, R::BekliyorRole).toBool() ? QStringLiteral("[buttons]")
                                                                           : QString();
        out << QStringLiteral("%1 %2 | %3 %4%5")
                   .arg(list.data(row, R::OkunduRole).toBool() ? QStringLiteral("read") : QStringLiteral("unread"), list.data(row, R::BaslikRole).toString(),
                        list.data(row, R::DurumRole).toString(), list.data(row, R::EtiketRole).toString(), answers);
    }
    return out;
}

using Notifications = Sharing;

TEST_F(Notifications, NewestFirstTitledInTheReadersLanguage)
{
    // Fixed UTC minutes on one day, so the newest-first order can be read straight from the
    // minute: 6, 5, 4, 3, 2, 1.
    const auto at = [](int minute) { return Value(docstore::Timestamp::fromDateTime(QDateTime(QDate(2025, 1, 1), QTime(10, minute), Qt::UTC))); };
    Map pending = invitation(), accepted = invitation(), declined = invitation(), odd = invitation(), english = invitation();
    pending["tarih"] = at(5);
    accepted["tarih"] = at(4);
    accepted["durum"] = "kabul_edildi";
    accepted["okundu"] = true;
    declined["tarih"] = at(3);
    declined["durum"] = "reddedildi";
    declined["okundu"] = true;
    odd["tarih"] = at(2);
    // An unknown state shows the declined label but stays unread, since its okundu is still false.
    odd["durum"] = "iptal";
    // The newest entry, stored with an English title and without okundu or durum. It still lists
    // first as unread and pending, titled from the reader's language rather than the stored text.
    english["tarih"] = at(6);
    english["baslik"] = "Device Invitation";
    english.remove("okundu");
    english.remove("durum");
    notify(me.uid, pending);
    notify(me.uid, accepted);
    notify(me.uid, declined);
    notify(me.uid, odd);
    notify(me.uid, english);
    // Not an invitation: its title stays as stored, and although it shows bekliyor it gets no
    // buttons.
    notify(me.uid, {{"tip", "duyuru"}, {"baslik", "Bakım"}, {"mesaj", "Yarın"}, {"tarih", at(1)}});
    // Without tarih this one is left out, so seven documents give six rows.
    notify(me.uid, {{"tip", "cihaz_daveti"}, {"mesaj", "no date: not listed"}});

    BildirimListesi list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    wire(list);
    // The list needs the settings to title invitations in the reader's language.
    list.setAyarlar(&ayarlar);
    list.setUid(me.uid);
    ASSERT_TRUE(waitUntil([&] { return list.count() == 6; }));
    EXPECT_EQ(txt(shown(list)), txt(QStringList{
                                    "unread Cihaz Daveti | bekliyor [buttons]",
                                    "unread Cihaz Daveti | bekliyor [buttons]",
                                    "read Cihaz Daveti | kabul_edildi ✓ Kabul edildi",
                                    "read Cihaz Daveti | reddedildi ✗ Reddedildi",
                                    "unread Cihaz Daveti | reddedildi ✗ Reddedildi",
                                    "unread Bakım | bekliyor ",
                                }));

    // A language switch retitles the invitations at once; other titles are as stored.
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    // Switching language must announce dataChanged for the retitled rows; nothing is awaited
    // before the checks.
    ayarlar.dilDegistir("en");
    EXPECT_FALSE(changed.isEmpty());
    EXPECT_EQ(txt(shown(list).first()), "unread Device Invitation | bekliyor [buttons]");
    EXPECT_EQ(txt(shown(list).last()), "unread Bakım | bekliyor ");
}

// ---- answers --------------------------------------------------------------------------------

class Answers : public Sharing {
protected:
    BildirimListesi list;
    BildirimKontrol screen;
    QString id;

    void SetUp() override
    {
        Sharing::SetUp();
        run(auth.signOut());
        // From here on, the screens act as the invitee, while the owner remains the invitation's
        // sender.
        signInAs("bob@example.com");
        // id is the invitation that each test answers, offering normal access.
        id = notify(bob.uid, invitation(code, "normal"));
        wire(list);
        list.setAyarlar(&ayarlar);
        list.setUid(bob.uid);
        wire(screen);
        // The screen is given, through its liste property, the very list the tests inspect.
        screen.setProperty("liste", QVariant::fromValue(&list));
        ASSERT_TRUE(waitUntil([&] { return list.count() == 1; }));
        // Cleared after the list loads so each test sees only its own answer's writes.
        store.writes.clear();
    }
    // All rows as one string, with commas between them.
    QString state() { return shown(list).join(QLatin1Char(',')); }
};

TEST_F(Answers, AcceptGrantsTheOfferAndTheListFollows)
{
    BildirimSayaci bell;
    wire(bell);
    bell.setUid(bob.uid);
    // The bell counts the pending invitation before it is answered.
    ASSERT_TRUE(waitUntil([&] { return bell.sayi() == 1; }));

    // The id form starts the answer and returns; the first message marks its end.
    screen.davetKabul(id);
    ASSERT_TRUE(waitUntil([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(txt(snacks(messages)), txt(QStringList{"green: Davet kabul edildi!"}));
    // The acceptance reaches the store as one commit, recorded under the path of bob's device
    // link.
    EXPECT_EQ(txt(store.writes), txt(QStringList{"commit kullanicilar/" + bob.uid + "/cihazlarim/ZUVEK-1"}));
    EXPECT_EQ(data(notificationsCol(bob.uid).document(id))["durum"], "kabul_edildi");
    // The link takes its access from the invitation's erisim, here normal.
    EXPECT_EQ(data(linkDoc(bob.uid, code))["erisim"], "normal");
    EXPECT_EQ(data(linkDoc(bob.uid, code))["sahip_mi"], false);
    EXPECT_EQ(data(shareDoc(code, bob.uid))["email"], "bob@example.com");
    EXPECT_TRUE(waitUntil([&] { return state() == "read Cihaz Daveti | kabul_edildi ✓ Kabul edildi"; })) << txt(state());
    EXPECT_TRUE(waitUntil([&] { return bell.sayi() == 0; }));

    // Answered: neither answer does anything any more.
    messages.clear();
    store.writes.clear();
    // A fresh snapshot, so both answers see durum already at kabul_edildi.
    const DocumentSnapshot now = read(notificationsCol(bob.uid).document(id));
    EXPECT_EQ(run(screen.davetKabulAsync(now)), PaylasimSonuc::Cevap::Yanitlanmis);
    EXPECT_EQ(run(screen.davetReddetAsync(now)), PaylasimSonuc::Cevap::Yanitlanmis);
    EXPECT_TRUE(store.writes.isEmpty());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(Answers, DeclineMarksOnlyTheInvitation)
{
    screen.davetReddet(id);
    ASSERT_TRUE(waitUntil([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(txt(snacks(messages)), txt(QStringList{"orange: Davet reddedildi"}));
    EXPECT_EQ(txt(store.writes), txt(QStringList{"update kullanicilar/" + bob.uid + "/bildirimler/" + id}));
    // Worked example: the decline is one update with exactly two entries, sorted as the recorder
    // stores them: durum set to reddedildi and okundu set to true.
    EXPECT_EQ(txt(store.updates), txt(QList<QStringList>{{"durum=\"reddedildi\"", "okundu=true"}}));
    EXPECT_FALSE(exists(linkDoc(bob.uid, code)));
    EXPECT_FALSE(exists(shareDoc(code, bob.uid)));
    EXPECT_TRUE(waitUntil([&] { return state() == "read Cihaz Daveti | reddedildi ✗ Reddedildi"; })) << txt(state());
}

TEST_F(Answers, AFailedAcceptStaysPendingAndCanBeRepeated)
{
    // The service out of reach: nothing is written, the buttons stay for another try.
    store.writesUnavailable = true;
    // The refused commit fails as unavailable, which counts as Hata. Refused writes are not
    // logged, so store.writes stays empty.
    store.failNthWrite(1);
    EXPECT_EQ(run(screen.davetKabulAsync(*list.bul(id))), PaylasimSonuc::Cevap::Hata);
    EXPECT_TRUE(store.writes.isEmpty());
    EXPECT_FALSE(exists(linkDoc(bob.uid, code)));
    EXPECT_FALSE(exists(shareDoc(code, bob.uid)));
    EXPECT_EQ(read(notificationsCol(bob.uid).document(id)).data["durum"], "bekliyor");
    EXPECT_EQ(txt(state()), "unread Cihaz Daveti | bekliyor [buttons]");
    EXPECT_TRUE(messages.isEmpty()) << "failures say nothing";
    // The refusal applied only to the next write, so the retry from the same row succeeds.
    EXPECT_EQ(run(screen.davetKabulAsync(*list.bul(id))), PaylasimSonuc::Cevap::KabulEdildi);
    EXPECT_EQ(data(linkDoc(bob.uid, code))["erisim"], "normal");
}

// An invitation that can no longer be accepted: its card says so and offers only to dismiss
// it, which declines it. The embedded store reads what the offer rests on; the cloud's rules
// refuse the commit where the invitee cannot read it.
TEST_F(Answers, AnInvitationNoLongerValidIsOnlyDismissed)
{
    // Built by hand because the signed-in user is now bob, while linkDevice needs the owner.
    const auth::User owner{ayse, QStringLiteral("ayse@example.com"), QStringLiteral("Ayşe Kaya"), {}, true};
    using Change = std::function<void(const QString &device)>;
    // Three ways an acceptance becomes impossible; all must give Gecersiz. The third is a
    // permissions refusal of the commit. Unlike the unavailable refusal in the previous test, it
    // is read as an invalid invitation, not Hata.
    const struct {
        const char *name;
        Change change;
    } cases[] = {
        {"the device was deleted", [&](const QString &device) { run(data::deleteDevice(*local, device)); }},
        {"the sender released the device",
         [&](const QString &device) { run(data::removeDevice(*local, ayse, device, data(linkDoc(ayse, device)))); }},
        {"the database refused it", [&](const QString &) { store.failNthWrite(1); }},
    };
    // Each case gets its own device, ZUVEK-G1 to G3, so an earlier case's deletion or release
    // cannot affect the next.
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A device of Ayşe's and her waiting invitation to it.
        const QString device = QStringLiteral("ZUVEK-G%1").arg(++n);
        ASSERT_EQ(run(data::registerDevice(*local, device, "NEP-4R", 4)), data::RegisterResult::Created);
        run(data::linkDevice(*local, owner, device, "Salon", run(data::lookupDevice(*local, device)).device));
        const QString invitation = notify(bob.uid, this->invitation(device, "normal"));
        // Rows are found by id because new invitations shift positions in the newest-first list.
        const auto row = [&] {
            for (int i = 0; i < list.count(); ++i)
                if (list.data(list.index(i), BildirimListesi::IdRole).toString() == invitation)
                    return shown(list).at(i);
            return QString();
        };
        // The row must be listed before the change, so the card sees the invitation while it is
        // still valid.
        ASSERT_TRUE(waitUntil([&] { return !row().isEmpty(); }));
        c.change(device);
        // Drops the previous case's dismissal write, so the checks below see only this case's
        // writes.
        store.writes.clear();

        EXPECT_EQ(run(screen.davetKabulAsync(*list.bul(invitation))), PaylasimSonuc::Cevap::Gecersiz);
        EXPECT_TRUE(store.writes.isEmpty());
        EXPECT_FALSE(exists(linkDoc(bob.uid, device)));
        EXPECT_FALSE(exists(shareDoc(device, bob.uid)));
        // Still unread and bekliyor: the failed acceptance changes nothing except the card's
        // buttons.
        EXPECT_EQ(txt(row()), "unread Cihaz Daveti | bekliyor [no longer valid: dismiss]");
        EXPECT_TRUE(messages.isEmpty()) << "the card says it";

        // Dismissing declines it; the card shows the declined label.
        screen.davetReddet(invitation);
        // Dismissing takes the decline path: one update of the notification and the usual orange
        // message.
        EXPECT_TRUE(waitUntil([&] { return row() == "read Cihaz Daveti | reddedildi ✗ Reddedildi"; })) << txt(row());
        EXPECT_EQ(txt(store.writes), txt(QStringList{"update kullanicilar/" + bob.uid + "/bildirimler/" + invitation}));
        EXPECT_EQ(txt(snacks(messages)), txt(QStringList{"orange: Davet reddedildi"}));
        messages.clear();
    }
    // The fixture's invitation to ZUVEK-1 is untouched by all three cases.
    EXPECT_TRUE(shown(list).contains("unread Cihaz Daveti | bekliyor [buttons]")) << "the first invitation keeps its buttons";
}

TEST_F(Answers, OnlyPendingInvitationsOfTheUserAreAnswered)
{
    // A pending invitation whose device code is removed, for the first case.
    Map noDevice = invitation();
    noDevice.remove("cihaz_kod");
    // Each document is answered both ways with the same outcome. A missing code or another type
    // gives DavetDegil. Any durum other than pending gives Yanitlanmis. A document in carol's
    // notifications gives Bulunamadi on bob's screen.
    const struct {
        const char *name;
        QString owner;
        Map fields;
        PaylasimSonuc::Cevap outcome;
    } cases[] = {
        {"no device code", bob.uid, noDevice, PaylasimSonuc::Cevap::DavetDegil},
        {"not an invitation", bob.uid, {{"tip", "duyuru"}, {"cihaz_kod", code}}, PaylasimSonuc::Cevap::DavetDegil},
        {"declined before", bob.uid, {{"tip", "cihaz_daveti"}, {"cihaz_kod", code}, {"durum", "reddedildi"}}, PaylasimSonuc::Cevap::Yanitlanmis},
        {"another state", bob.uid, {{"tip", "cihaz_daveti"}, {"cihaz_kod", code}, {"durum", "iptal"}}, PaylasimSonuc::Cevap::Yanitlanmis},
        {"someone else's", carol.uid, invitation(), PaylasimSonuc::Cevap::Bulunamadi},
    };
    for (const auto &c : cases) {
        const QString other = notify(c.owner, c.fields);
        const DocumentSnapshot n = read(notificationsCol(c.owner).document(other));
        EXPECT_EQ(run(screen.davetKabulAsync(n)), c.outcome) << c.name;
        EXPECT_EQ(run(screen.davetReddetAsync(n)), c.outcome) << c.name;
    }
    // A snapshot of a document that does not exist is also answered Bulunamadi.
    EXPECT_EQ(run(screen.davetKabulAsync(read(notificationsCol(bob.uid).document("missing")))), PaylasimSonuc::Cevap::Bulunamadi);
    // No case writes anything or shows a message, whether accepting or declining.
    EXPECT_TRUE(store.writes.isEmpty());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(exists(linkDoc(bob.uid, code)));
}

TEST_F(Answers, TheOwnerAcceptingKeepsTheOwnLink)
{
    // Ayşe, the owner, is invited to her own device by a manager.
    run(auth.signOut());
    signInAs("ayse@example.com");
    // The owner's link is saved to prove that acceptance leaves it exactly as it was.
    const Map before = data(linkDoc(me.uid, code));
    const QString own = notify(me.uid, invitation(code, "normal"));
    // Accepting an invitation to one's own device gives SahipKorundu. No share entry is made and
    // the link is unchanged, yet the invitation is marked accepted and the success message is
    // shown.
    EXPECT_EQ(run(screen.davetKabulAsync(read(notificationsCol(me.uid).document(own)))), PaylasimSonuc::Cevap::SahipKorundu);
    EXPECT_EQ(data(linkDoc(me.uid, code)), before);
    EXPECT_FALSE(exists(shareDoc(code, me.uid)));
    EXPECT_EQ(data(notificationsCol(me.uid).document(own))["durum"], "kabul_edildi");
    EXPECT_EQ(txt(snacks(messages)), txt(QStringList{"green: Davet kabul edildi!"}));
}

TEST_F(Answers, NoMessageOnceTheScreenIsGone)
{
    // Holding writes parks the accept at its commit.
    store.hold(GatedStore::Writes);
    auto *dying = new BildirimKontrol;
    wire(*dying);
    QCoro::Task<PaylasimSonuc::Cevap> accept = dying->davetKabulAsync(*list.bul(id));
    // Waiting for the held write guarantees the controller is deleted mid-answer, not before the
    // answer starts.
    ASSERT_TRUE(store.waitForHeld());
    delete dying;
    store.release();
    // The task outlives its controller and still completes the acceptance in the store.
    EXPECT_EQ(run(std::move(accept)), PaylasimSonuc::Cevap::KabulEdildi);
    EXPECT_TRUE(exists(shareDoc(code, bob.uid)));
    // With the screen gone, no message is routed.
    EXPECT_TRUE(messages.isEmpty());
}

} // namespace
