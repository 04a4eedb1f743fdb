// User administration: the live profile list with its search, and the role, e-mail and
// delete operations with their messages, on the real embedded store and accounts.

#include "storefixture.h"

#include "admin/kullanicilistesi.h"
#include "admin/kullaniciyonetimi.h"
#include "data/sequences.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>

using namespace zuvek;
using namespace zuvek::test;
using admin::KullaniciListesi;
using admin::KullaniciSonuc;
using admin::KullaniciYonetimi;
using data::userDoc;
using docstore::Timestamp;

namespace {

// A profile with a creation time `minute` minutes into the day (later: listed higher).
Map profile(int minute, Map fields)
{
    fields.insert(QStringLiteral("olusturma_tarihi"), Timestamp{(1'700'000'000LL + minute * 60) * 1'000'000});
    return fields;
}

// The uids the list shows, in order.
QStringList shownUids(const KullaniciListesi &list)
{
    QStringList out;
    for (int i = 0; i < list.rowCount(); ++i)
        out.append(list.data(list.index(i), KullaniciListesi::UidRole).toString());
    return out;
}

class KullaniciListesiTest : public StoreFixture {
protected:
    KullaniciListesi list;
    QAbstractItemModelTester tester{&list, QAbstractItemModelTester::FailureReportingMode::Fatal};

    // Follows the store and waits until the list holds `listed` profiles.
    void follow(int listed)
    {
        list.setStore(&store);
        ASSERT_TRUE(waitUntil([&] { return list.yuklendi() && list.toplam() == listed; })) << list.toplam();
    }
};

TEST_F(KullaniciListesiTest, SearchFoldsTheCaseOfBothSides)
{
    const struct { const char *uid; Map fields; } profiles[] = {
        {"u-ayse", {{"ad", "Ayşe Kaya"}, {"email", "ayse@ornek.com"}}},
        {"u-ismail-buyuk", {{"ad", "İsmail Işık"}, {"email", "i.isik@ornek.com"}}},
        {"u-ismail-kucuk", {{"ad", "ismail ışık"}, {"email", "ik@x.tr"}}},
        {"u-adsiz", {{"email", "ANON@ornek.com"}}},
        {"u-bos", {{"ad", ""}}},
        {"u-sayi", {{"ad", 42}, {"email", "sayi@x.tr"}}},
        {"u-sofia", {{"ad", "ΣΟΦΙΑΣ Νίκου"}, {"email", "sofia@x.gr"}}},
        {"u-deseret", {{"ad", "𐐀𐐁 Smith"}, {"email", "d@x.us"}}},
        {"u-strasse", {{"ad", "Hauptstraße"}, {"email", "STRASSE@X.DE"}}},
    };
    int minute = 0;
    for (const auto &p : profiles)
        put(userDoc(p.uid), profile(++minute, p.fields));
    put(userDoc("u-tarihsiz"), {{"ad", "Ayşe Tarihsiz"}, {"email", "ayse2@ornek.com"}}); // never listed
    follow(9);

    const struct { QString typed; QStringList shown; } cases[] = {
        {"", {"u-strasse", "u-deseret", "u-sofia", "u-sayi", "u-bos", "u-adsiz", "u-ismail-kucuk", "u-ismail-buyuk", "u-ayse"}},
        {"AYŞE", {"u-ayse"}},
        {"ORNEK.COM", {"u-adsiz", "u-ismail-buyuk", "u-ayse"}},  // in the e-mail address
        {"anon", {"u-adsiz"}},
        {" kaya", {"u-ayse"}},                // a leading space is part of the search
        {"kaya ", {}},                        // and so is a trailing one
        {"İ", {"u-deseret", "u-sofia", "u-sayi", "u-ismail-kucuk", "u-ismail-buyuk"}}, // İ, I, ı and i alike
        {"ismail", {"u-ismail-kucuk", "u-ismail-buyuk"}},
        {"Işık", {"u-ismail-kucuk", "u-ismail-buyuk"}},
        {"ışık", {"u-ismail-kucuk", "u-ismail-buyuk"}},
        {"İsimsiz", {}},                      // a missing name is searched as empty text
        {"42", {"u-sayi"}},                   // a number is searched as its text
        {"ΣΟΦΙΑΣ", {"u-sofia"}},              // word-final sigma on both sides: "σοφιας"
        {"σοφιας ν", {"u-sofia"}},
        {"ΝΊΚΟΥ", {"u-sofia"}},
        {"𐐨𐐩", {"u-deseret"}},               // letters beyond 16 bits
        {"HAUPTSTRAẞE", {"u-strasse"}},       // capital sharp s
        {"strasse@", {"u-strasse"}},
        {"@X.", {"u-strasse", "u-deseret", "u-sofia", "u-sayi", "u-ismail-kucuk"}},
        {"tarihsiz", {}},
    };
    for (const auto &c : cases) {
        list.setArama(c.typed);
        EXPECT_EQ(txt(shownUids(list)), txt(c.shown)) << txt(c.typed);
        EXPECT_EQ(list.count(), c.shown.size());
    }
    list.setArama(QString());
    EXPECT_EQ(list.count(), 9) << "clearing the search shows every listed profile again";
}

// Turkish names are found whichever way they are typed: the dotted and dotless i in both
// cases are one letter, and the other Turkish letters keep their own lower case.
TEST_F(KullaniciListesiTest, SearchTakesTheTurkishIsAsOneLetter)
{
    const struct { const char *uid; Map fields; } profiles[] = {
        {"u-deniz", {{"ad", "Deniz Yılmaz"}, {"email", "deniz@ornek.com"}}},
        {"u-sahin", {{"ad", "Ali Şahin"}, {"email", "ali@x.tr"}}},
        {"u-isil", {{"ad", "Işıl Çelik"}, {"email", "IC@X.TR"}}},
        {"u-ozge", {{"ad", "ÖZGE ĞÜÇ"}, {"email", "og@x.tr"}}},
    };
    int minute = 0;
    for (const auto &p : profiles)
        put(userDoc(p.uid), profile(++minute, p.fields));
    follow(4);

    const struct { QString typed; QStringList shown; } cases[] = {
        {"DENİZ", {"u-deniz"}},
        {"deniz", {"u-deniz"}},
        {"DENIZ@ORNEK", {"u-deniz"}},
        {"YILMAZ", {"u-deniz"}},
        {"yilmaz", {"u-deniz"}},
        {"ŞAHİN", {"u-sahin"}},
        {"şahın", {"u-sahin"}},
        {"SAHIN", {}},                 // Ş is not S
        {"IŞIL", {"u-isil"}},
        {"ışıl", {"u-isil"}},
        {"İŞİL", {"u-isil"}},
        {"işil", {"u-isil"}},
        {"ÇELİK", {"u-isil"}},
        {"ic@x", {"u-isil"}},
        {"özge ğüç", {"u-ozge"}},
        {"OZGE", {}},                  // Ö is not O
    };
    for (const auto &c : cases) {
        list.setArama(c.typed);
        EXPECT_EQ(txt(shownUids(list)), txt(c.shown)) << txt(c.typed);
    }
}

TEST_F(KullaniciListesiTest, RowsShowTheReadersDefaults)
{
    const struct { const char *uid; Map fields; const char *ad, *eposta, *rol, *harf; bool yonetici; } cases[] = {
        {"u1", {{"ad", "ayşe kaya"}, {"email", "A@B.C"}, {"rol", "user"}}, "ayşe kaya", "A@B.C", "user", "A", false},
        {"u2", {{"email", "x@y.z"}}, "İsimsiz", "x@y.z", "user", "İ", false},
        {"u3", {{"ad", ""}, {"rol", "admin"}}, "", "", "admin", "?", false},
        {"u4", {{"ad", "ismet"}, {"rol", "user"}, {"isAdmin", true}}, "ismet", "", "user", "I", true},
        {"u5", {{"ad", "  Ali"}, {"isAdmin", "true"}}, "  Ali", "", "user", "A", false},
        {"u6", {{"ad", "🦊 Tilki"}, {"ad2", 1}, {"isAdmin", false}}, "🦊 Tilki", "", "user", "🦊", false},
        {"u7", {{"ad", Value()}, {"email", Value()}, {"rol", Value()}}, "İsimsiz", "", "user", "İ", false},
        {"u8", {{"ad", "   "}}, "   ", "", "user", "?", false},
    };
    int minute = 0;
    for (const auto &c : cases)
        put(userDoc(c.uid), profile(--minute, c.fields)); // listed in table order
    follow(int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto &c = cases[i];
        const QModelIndex row = list.index(i);
        EXPECT_EQ(list.data(row, KullaniciListesi::UidRole).toString(), c.uid);
        EXPECT_EQ(txt(list.data(row, KullaniciListesi::AdRole).toString()), c.ad) << c.uid;
        EXPECT_EQ(txt(list.data(row, KullaniciListesi::EpostaRole).toString()), c.eposta) << c.uid;
        EXPECT_EQ(txt(list.data(row, KullaniciListesi::RolRole).toString()), c.rol) << c.uid;
        EXPECT_EQ(txt(list.data(row, KullaniciListesi::HarfRole).toString()), c.harf) << c.uid;
        EXPECT_EQ(list.data(row, KullaniciListesi::YoneticiRole).toBool(), c.yonetici) << c.uid;
    }
}

// What arrives later is placed where the query puts it; a changed profile is one changed
// row, also while a search is active, and a profile that stops or starts passing the
// search leaves or enters at its place.
TEST_F(KullaniciListesiTest, LiveChangesUpdateRowsInPlace)
{
    for (int i = 1; i <= 6; ++i)
        put(userDoc(QStringLiteral("u%1").arg(i)), profile(i, {{"ad", QStringLiteral("Kişi %1").arg(i)}, {"email", QStringLiteral("k%1@ornek.com").arg(i)}}));
    follow(6);
    QSignalSpy resets(&list, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&list, &QAbstractItemModel::rowsMoved);
    const QPersistentModelIndex u2(list.index(4));

    run(local->update(userDoc("u3"), {{"rol", "admin"}, {"isAdmin", true}}));
    ASSERT_TRUE(waitUntil([&] { return changed.size() == 1; }));
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 3);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 3);
    EXPECT_TRUE(list.data(list.index(3), KullaniciListesi::YoneticiRole).toBool());
    EXPECT_EQ(u2.row(), 4);

    put(userDoc("u7"), profile(7, {{"ad", "Yeni Gelen"}}));
    ASSERT_TRUE(waitUntil([&] { return inserted.size() == 1; }));
    EXPECT_EQ(inserted[0][1].toInt(), 0) << "the newest is first";
    EXPECT_EQ(txt(shownUids(list)), txt(QStringList{"u7", "u6", "u5", "u4", "u3", "u2", "u1"}));

    list.setArama(QStringLiteral("ORNEK"));
    EXPECT_EQ(txt(shownUids(list)), txt(QStringList{"u6", "u5", "u4", "u3", "u2", "u1"}));
    inserted.clear();
    removed.clear();
    changed.clear();
    run(local->update(userDoc("u7"), {{"email", "yeni@ornek.com"}}));
    ASSERT_TRUE(waitUntil([&] { return inserted.size() == 1; }));
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    run(local->update(userDoc("u4"), {{"email", "k4@baska.net"}}));
    ASSERT_TRUE(waitUntil([&] { return removed.size() == 1; }));
    EXPECT_EQ(removed[0][1].toInt(), 3);
    run(local->update(userDoc("u2"), {{"ad", "Değişti"}}));
    ASSERT_TRUE(waitUntil([&] { return changed.size() == 1; }));
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 4);
    EXPECT_EQ(txt(shownUids(list)), txt(QStringList{"u7", "u6", "u5", "u3", "u2", "u1"}));

    // Without its creation time a profile leaves the list; deleted, too.
    run(local->update(userDoc("u5"), {{"olusturma_tarihi", Value::deleteField()}}));
    run(local->remove(userDoc("u1")));
    ASSERT_TRUE(waitUntil([&] { return list.toplam() == 5 && list.count() == 4; }));
    EXPECT_EQ(txt(shownUids(list)), txt(QStringList{"u7", "u6", "u3", "u2"}));
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(moved.size(), 0);

    // A profile the search hides changes: nothing to report. A new creation time moves its
    // row to where the query puts it.
    changed.clear();
    run(local->update(userDoc("u4"), {{"ad", "Gizli Değişiklik"}}));
    run(local->update(userDoc("u2"), {{"olusturma_tarihi", Timestamp{(1'700'000'000LL + 99 * 60) * 1'000'000}}}));
    ASSERT_TRUE(waitUntil([&] { return moved.size() == 1; }));
    EXPECT_EQ(txt(shownUids(list)), txt(QStringList{"u2", "u7", "u6", "u3"}));
    ASSERT_EQ(changed.size(), 1) << "the moved row only";
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 0);
    EXPECT_EQ(resets.size(), 0);
}

// Typing re-filters in ranges against rows that stay consistent at every step (the tester
// checks each insertion and removal); the result is always the brute-force one and the
// view is never reset.
TEST_F(KullaniciListesiTest, TypingRefiltersInRangesWithoutAReset)
{
    QRandomGenerator random(7);
    const QString letters = QStringLiteral("abcçdeıiİoöşuü ");
    struct Entry { QString uid, name, email; };
    QList<Entry> entries;
    for (int i = 0; i < 300; ++i) {
        QString name;
        for (int j = 0; j < 8; ++j)
            name += letters[random.bounded(int(letters.size()))];
        const QString uid = QStringLiteral("u%1").arg(i, 3, 10, QLatin1Char('0'));
        entries.prepend({uid, name, uid + QStringLiteral("@ornek.com")});
        put(userDoc(uid), profile(i, {{"ad", name}, {"email", entries.first().email}}));
    }
    follow(300);
    QSignalSpy resets(&list, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);

    const QStringList typed = {"a", "aç", "a", "", "İ", "i", "ı", "u0", "u01", "u0", "ş ", " ", "ö", "", "@ORNEK", "zz", ""};
    for (const QString &text : typed) {
        list.setArama(text);
        QStringList expected;
        const QString needle = admin::aramaBicimi(text);
        for (const Entry &e : entries)
            if (admin::aramaBicimi(e.name).contains(needle) || e.email.contains(needle))
                expected.append(e.uid);
        ASSERT_EQ(txt(shownUids(list)), txt(expected)) << txt(text);
    }
    EXPECT_EQ(resets.size(), 0);
    EXPECT_LT(removed.size(), 300) << "rows leave in ranges";
    EXPECT_GT(inserted.size(), 0);
}

// Profiles come, go, change and move (several in one commit) while a search is typed or
// not; the rows always show what the store lists, filtered, whether the store's steps are
// taken as given, missing (the whole result compared) or leading somewhere else (each place
// one further on: compared as well). Taken as given, a profile that moves down is one move.
TEST_F(KullaniciListesiTest, RowsFollowTheStoresStepsWhateverTheSearch)
{
    docstore::Query query(data::usersCol());
    query.orderDescending(data::f::olusturmaTarihi);
    for (const Steps steps : {Steps::AsGiven, Steps::None, Steps::Misplaced}) {
        SCOPED_TRACE(int(steps));
        QRandomGenerator random(11 + int(steps));
        const QString letters = QStringLiteral("aıiİşu ");
        const auto name = [&] {
            QString n;
            for (int j = 0; j < 4; ++j)
                n += letters[random.bounded(int(letters.size()))];
            return n;
        };
        const QString prefix = QStringLiteral("s%1-").arg(int(steps));
        int next = 0;
        const auto uid = [&](int i) { return prefix + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')); };
        for (; next < 30; ++next)
            put(userDoc(uid(next)), profile(next, {{"ad", name()}, {"email", uid(next) + "@x.tr"}}));

        KullaniciListesi model;
        QAbstractItemModelTester modelTester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        int stepped = 0;
        const Subscription sub = local->listen(query, [&](const docstore::QuerySnapshot &given) {
            const docstore::QuerySnapshot s = withSteps(given, steps);
            stepped += s.changes.has_value();
            model.uygula(s);
        });
        // What the rows should be: the store's list, filtered by the search as typed.
        const auto expected = [&](const QString &typed) {
            QStringList out;
            const QString needle = admin::aramaBicimi(typed);
            for (const DocumentSnapshot &d : run(local->query(query)).documents)
                if (admin::aramaBicimi(d.data.value("ad").toString()).contains(needle)
                    || admin::aramaBicimi(d.data.value("email").toString()).contains(needle))
                    out.append(d.id());
            return out;
        };
        const qsizetype first = expected(QString()).size(); // those of the earlier rounds too
        ASSERT_TRUE(waitUntil([&] { return model.toplam() == first; }));
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

        const QStringList searches = {"", "a", "ı", "İş", ""};
        for (int round = 0; round < 40; ++round) {
            const QString typed = searches[round % searches.size()];
            model.setArama(typed);
            QList<docstore::Write> writes;
            QStringList listed = expected(QString()); // each written once a commit
            for (int k = 0; k < 1 + round % 3 && !listed.isEmpty(); ++k) {
                const QString some = listed.takeAt(random.bounded(int(listed.size())));
                switch (random.bounded(5)) {
                case 0: // renamed: may leave or enter the search
                case 1:
                    writes.append(docstore::Write::update(userDoc(some), FieldUpdates{{{QStringLiteral("ad")}, name()}}));
                    break;
                case 2: // a new creation time: moves
                    writes.append(docstore::Write::update(userDoc(some), FieldUpdates{{{QStringLiteral("olusturma_tarihi")},
                        Timestamp{(1'700'000'000LL + random.bounded(60) * 60) * 1'000'000}}}));
                    break;
                case 3:
                    writes.append(docstore::Write::remove(userDoc(some)));
                    break;
                default:
                    ++next;
                    writes.append(docstore::Write::set(userDoc(uid(next)), profile(random.bounded(60), {{"ad", name()}})));
                    break;
                }
            }
            run(local->commit(writes));
            const QStringList want = expected(typed);
            const qsizetype all = expected(QString()).size();
            ASSERT_TRUE(waitUntil([&] { return shownUids(model) == want && model.toplam() == all; }))
                << round << ": " << txt(shownUids(model).join(' ')) << " != " << txt(want.join(' '));
        }
        EXPECT_EQ(resets.size(), 0);
        if (steps != Steps::None) {
            EXPECT_GT(stepped, 20) << "the store tells its steps";
        }

        // The newest profile gets the oldest creation time (older than the earlier rounds').
        model.setArama(QString());
        const QStringList before = expected(QString());
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        run(local->update(userDoc(before.first()), {{"olusturma_tarihi", Timestamp{1'000'000 - int(steps) * 1000}}}));
        ASSERT_TRUE(waitUntil([&] { return shownUids(model).last() == before.first(); }));
        EXPECT_EQ(txt(shownUids(model)), txt(expected(QString())));
        if (steps == Steps::AsGiven) {
            EXPECT_EQ(moved.size(), 1) << "one move, of the profile's own row";
            EXPECT_EQ(changed.size(), 1);
        }
    }
}

// ---- operations -----------------------------------------------------------------------

class KullaniciYonetimiTest : public StoreFixture {
protected:
    KullaniciYonetimi k;
    auth::User other;

    void SetUp() override
    {
        wire(k);
        other = run(data::createLocalUser(*local, auth, QStringLiteral("bob@example.com"), QStringLiteral("secret123"),
                                          QStringLiteral("Bob Kaya"), false, true));
    }
    // An administrator signs in.
    void signInAdmin()
    {
        me = run(data::createLocalUser(*local, auth, QStringLiteral("admin@example.com"), QStringLiteral("secret123"),
                                       QStringLiteral("Yönetici"), true, true));
        run(auth.signIn(me.email, QStringLiteral("secret123")));
    }
    QStringList mailTo()
    {
        QStringList to;
        for (const auth::MailInfo &m : auth.mail())
            to.append(m.to);
        return to;
    }
};

TEST_F(KullaniciYonetimiTest, TheToggleWritesBothRoleFieldsAndSaysWhichWay)
{
    signInAdmin();
    Map expected = data(userDoc(other.uid));
    const struct { bool yonetici; KullaniciSonuc::Rol outcome; const char *rol; bool isAdmin; const char *message; } steps[] = {
        {false, KullaniciSonuc::Rol::Verildi, "admin", true, "green: Admin yapıldı ✓"},
        {true, KullaniciSonuc::Rol::Alindi, "user", false, "green: Admin kaldırıldı ✓"},
    };
    for (const auto &s : steps) {
        messages.clear();
        store.updates.clear();
        EXPECT_EQ(run(k.adminYapAsync(other.uid, s.yonetici)), s.outcome);
        expected.insert("rol", s.rol);
        expected.insert("isAdmin", s.isAdmin);
        EXPECT_EQ(data(userDoc(other.uid)), expected);
        EXPECT_EQ(txt(store.updates), txt(QList<QStringList>{{QStringLiteral("isAdmin=%1").arg(s.isAdmin ? "true" : "false"),
                                                                QStringLiteral("rol=\"%1\"").arg(s.rol)}}));
        EXPECT_EQ(txt(snacks(messages)), txt(QStringList{s.message}));
        EXPECT_EQ(messages[0][2].toInt(), int(ui::SnackStil::Yuvarlak));
    }

    // The direction comes from the row's `isAdmin` mark: `rol` "admin" alone is granted.
    run(local->update(userDoc(other.uid), {{"rol", "admin"}, {"isAdmin", Value::deleteField()}}));
    EXPECT_EQ(run(k.adminYapAsync(other.uid, false)), KullaniciSonuc::Rol::Verildi);
    EXPECT_EQ(data(userDoc(other.uid)).value("isAdmin"), Value(true));

    // An administrator may withdraw their own role.
    EXPECT_EQ(run(k.adminYapAsync(me.uid, true)), KullaniciSonuc::Rol::Alindi);
    EXPECT_EQ(data(userDoc(me.uid)).value("rol"), Value("user"));
}

TEST_F(KullaniciYonetimiTest, TheEmailIsRecordedBeforeTheResetMailGoesThere)
{
    signInAdmin();
    run(auth.addAccount(QStringLiteral("bob.yeni@example.com"), QStringLiteral("secret123"), QStringLiteral("B"), true));
    const Map before = data(userDoc(other.uid));
    EXPECT_EQ(run(k.epostaGuncelleAsync(other.uid, QStringLiteral("  Bob.Yeni@example.com "))), KullaniciSonuc::Eposta::Guncellendi);
    Map expected = before;
    expected.insert("email", "Bob.Yeni@example.com");
    EXPECT_EQ(data(userDoc(other.uid)), expected);
    EXPECT_EQ(mailTo(), QStringList{"bob.yeni@example.com"});
    EXPECT_EQ(txt(snacks(messages)), txt(QStringList{"green: Bilgiler güncellendi ve şifre sıfırlama maili gönderildi!"}));
    EXPECT_EQ(messages[0][2].toInt(), int(ui::SnackStil::Serit));
    EXPECT_EQ(messages[0][3].toInt(), 4000);

    // Nothing typed: no access at all.
    store.reads.clear();
    store.writes.clear();
    messages.clear();
    EXPECT_EQ(run(k.epostaGuncelleAsync(other.uid, QStringLiteral("   "))), KullaniciSonuc::Eposta::Bos);
    EXPECT_TRUE(store.reads.isEmpty());
    EXPECT_TRUE(store.writes.isEmpty());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(KullaniciYonetimiTest, AFailedStepStopsTheEmailChangeWithoutAMessage)
{
    signInAdmin();
    // The record is refused: no mail.
    store.failNthWrite(1);
    EXPECT_EQ(run(k.epostaGuncelleAsync(other.uid, QStringLiteral("bob@example.com"))), KullaniciSonuc::Eposta::KayitHatasi);
    EXPECT_EQ(txt(k.sonHata()), txt(RecordingStore::refusal()));
    EXPECT_TRUE(mailTo().isEmpty());
    // The mail is refused: the new address stays recorded.
    EXPECT_EQ(run(k.epostaGuncelleAsync(other.uid, QStringLiteral("adres değil"))), KullaniciSonuc::Eposta::MailHatasi);
    EXPECT_EQ(data(userDoc(other.uid)).value("email"), Value("adres değil"));
    EXPECT_TRUE(mailTo().isEmpty());
    // No account has the address: the service refuses the mail, and nothing says it went.
    EXPECT_EQ(run(k.epostaGuncelleAsync(other.uid, QStringLiteral("Kimse@example.com"))), KullaniciSonuc::Eposta::MailHatasi);
    EXPECT_EQ(txt(k.sonHata()), "There is no account with this e-mail address.");
    EXPECT_EQ(data(userDoc(other.uid)).value("email"), Value("Kimse@example.com"));
    EXPECT_TRUE(mailTo().isEmpty());
    // The profile is gone: nothing is created.
    EXPECT_EQ(run(k.epostaGuncelleAsync(QStringLiteral("gone-uid"), QStringLiteral("x@example.com"))), KullaniciSonuc::Eposta::KayitHatasi);
    EXPECT_FALSE(exists(userDoc("gone-uid")));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(KullaniciYonetimiTest, DeletingRemovesTheProfileOnly)
{
    signInAdmin();
    EXPECT_EQ(run(k.kullaniciyiSilAsync(other.uid)), KullaniciSonuc::Silme::Silindi);
    EXPECT_EQ(txt(store.writes), txt(QStringList{"remove kullanicilar/" + other.uid}));
    EXPECT_FALSE(exists(userDoc(other.uid)));
    EXPECT_EQ(txt(snacks(messages)), txt(QStringList{"green: Kullanıcı silindi"}));
    run(auth.signOut());
    EXPECT_NO_THROW(run(auth.signIn(other.email, QStringLiteral("secret123")))) << "the account stays";

    run(auth.signOut());
    run(auth.signIn(me.email, QStringLiteral("secret123")));
    messages.clear();
    store.failNthWrite(1);
    const QString self = me.uid;
    EXPECT_EQ(run(k.kullaniciyiSilAsync(self)), KullaniciSonuc::Silme::Hata);
    EXPECT_TRUE(exists(userDoc(self)));
    EXPECT_TRUE(messages.isEmpty());
}

// Someone who is not an administrator (by `rol`, whatever `isAdmin` says), or nobody, is
// refused by every operation: nothing is written and the refusal is said.
TEST_F(KullaniciYonetimiTest, EveryOperationRefusesANonAdministrator)
{
    signIn(); // a user
    run(local->update(userDoc(me.uid), {{"isAdmin", true}}));
    const Map otherBefore = data(userDoc(other.uid));
    for (bool signedIn : {true, false}) {
        if (!signedIn)
            run(auth.signOut());
        messages.clear();
        EXPECT_EQ(run(k.adminYapAsync(other.uid, false)), KullaniciSonuc::Rol::Yetkisiz);
        EXPECT_EQ(run(k.epostaGuncelleAsync(other.uid, QStringLiteral("x@example.com"))), KullaniciSonuc::Eposta::Yetkisiz);
        EXPECT_EQ(run(k.kullaniciyiSilAsync(other.uid)), KullaniciSonuc::Silme::Yetkisiz);
        EXPECT_TRUE(store.writes.isEmpty());
        EXPECT_EQ(data(userDoc(other.uid)), otherBefore);
        EXPECT_TRUE(mailTo().isEmpty());
        EXPECT_EQ(txt(snacks(messages)), txt(QStringList(3, "red: Bu işlem için yönetici yetkisi gerekli")));
    }
}

} // namespace
