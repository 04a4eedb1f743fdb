// The administrators' device operations: the registration form's checks and document, bulk
// registration from a CSV file, the list of every device, deletion, and the relay editor;
// every one of them refused to a signed-in user who is not an administrator.

#include "storefixture.h"

#include "admin/cihazduzenlekontrol.h"
#include "admin/cihazeklesekmekontrol.h"
#include "admin/toplukayit.h"
#include "admin/tumcihazlarkontrol.h"
#include "data/schema.h"

#include <QAbstractItemModelTester>
#include <QFile>

using namespace zuvek;
using namespace zuvek::test;
using admin::CihazDuzenleKontrol;
using admin::CihazEkleSekmeKontrol;
using admin::AdminSonuc;
using admin::TopluKayitKontrol;
using admin::TopluKayitRaporu;
using admin::TumCihazlarKontrol;
using data::deviceDoc;

namespace {

// An administrator signed in, on the embedded backend.
class AdminFixture : public StoreFixture {
protected:
    // Every test on a fixture derived from this one starts signed in as an administrator;
    // NoAdministrator derives from StoreFixture instead and signs in an ordinary user itself.
    void SetUp() override { signInAdmin(true); }

    // The user has to exist in the embedded backend before signIn can succeed, so the account is
    // created first and the result kept in me. The admin flag picks both the address and the role,
    // so the two kinds of user never share an account.
    void signInAdmin(bool admin)
    {
        const QString email = admin ? QStringLiteral("yonetici@example.com") : QStringLiteral("kullanici@example.com");
        me = run(data::createLocalUser(*local, auth, email, QStringLiteral("secret123"), QStringLiteral("Ad Soyad"), admin, true));
        run(auth.signIn(email, QStringLiteral("secret123")));
    }
    // The style (SnackStil) and duration of every message shown.
    QList<std::pair<int, int>> shapes() const
    {
        // Arguments 2 and 3 of each recorded message become one pair. For example, the deletion
        // test expects exactly {{Serit, 4000}} for its single message.
        QList<std::pair<int, int>> out;
        for (const QList<QVariant> &args : messages)
            out.append({args.at(2).toInt(), args.at(3).toInt()});
        return out;
    }
    // Only the writes through the controllers count: the set-up's own went to `local`.
    Map device(const QString &code) { return data(deviceDoc(code)); }
};

// Builds the document a fresh registration is expected to write. There are relays keys role_1 to
// role_<relays>, each switched off and named "Röle <n>", with status offline, an empty owner and
// name, and a null connection date. For relays = 2 that gives kontrol {role_1: false, role_2:
// false} and names {role_1: "Röle 1", role_2: "Röle 2"}.
Map registered(const QString &type, int relays)
{
    Map kontrol, names;
    // Keys start at 1, so a count of zero or less would leave both maps empty.
    for (int i = 1; i <= relays; ++i) {
        kontrol.insert(QStringLiteral("role_%1").arg(i), false);
        names.insert(QStringLiteral("role_%1").arg(i), QStringLiteral("Röle %1").arg(i));
    }
    return {{"cihaz_tipi", type}, {"durum", "offline"}, {"kullanici_id", ""}, {"cihaz_ismi", ""},
            {"baglanma_tarihi", Value()}, {"kontrol", kontrol}, {"role_isimleri", names}};
}

// A device document without its creation time (which the database fills in).
Map withoutTime(Map fields)
{
    // The field is checked before it is removed, so a missing or non-timestamp creation time is
    // reported. Being EXPECT and not ASSERT, the comparison with registered() still runs
    // afterwards.
    EXPECT_TRUE(fields.value("olusturma_tarihi").isTimestamp()) << "a server time";
    fields.remove("olusturma_tarihi");
    return fields;
}

// ---- the registration form ----------------------------------------------------------------

using Registration = AdminFixture;

// Each invalid input is stopped by exactly one check, and the earlier check wins. Both "" and "
// " fail as an empty code even though their type or count is also bad, and "abc-1" fails on the
// prefix despite an empty type. No read or write reaches the store for any of them.
TEST_F(Registration, ChecksRunInOrderWithoutTouchingTheDatabase)
{
    // kod, tip and sayi are the texts as typed into the form; sonuc and message are the expected
    // result and the expected "colour: text" message.
    struct Case {
        const char *kod, *tip, *sayi;
        AdminSonuc::Kayit sonuc;
        const char *message;
    };
    // The code is trimmed before its checks: "   " counts as empty, and " zuvek" trims to "zuvek",
    // which lacks the "ZUVEK-" prefix. The prefix check ignores case, so "zuvek-1" passes it and
    // then fails on the blank type. The relay count is trimmed, and numbers far beyond the int
    // range are still sorted by sign into too few or too many.
    const Case cases[] = {
        {"", "", "4", AdminSonuc::Kayit::KodBos, "red: Cihaz kodu zorunlu"},
        {"   ", "NEP", "4", AdminSonuc::Kayit::KodBos, "red: Cihaz kodu zorunlu"},
        {"abc-1", "", "0", AdminSonuc::Kayit::KodOnekYok, "red: Kod ZUVEK- ile başlamalı"},
        {" zuvek", "NEP", "4", AdminSonuc::Kayit::KodOnekYok, "red: Kod ZUVEK- ile başlamalı"},
        {"ZUVEK-A/B", "NEP", "4", AdminSonuc::Kayit::KodGecersiz, "red: Geçersiz kod formatı! (ZUVEK-XXXX)"},
        {"zuvek-1", "  ", "0", AdminSonuc::Kayit::TipBos, "red: Cihaz tipi zorunlu"},
        {"ZUVEK-1", "NEP", "0", AdminSonuc::Kayit::RoleAz, "red: En az 1 röle olmalı"},
        {"ZUVEK-1", "NEP", " -2 ", AdminSonuc::Kayit::RoleAz, "red: En az 1 röle olmalı"},
        {"ZUVEK-1", "NEP", "-99999999999999999999999", AdminSonuc::Kayit::RoleAz, "red: En az 1 röle olmalı"},
        {"ZUVEK-1", "NEP", "65", AdminSonuc::Kayit::RoleFazla, "red: En fazla 64 röle olabilir"},
        {"ZUVEK-1", "NEP", "99999999999999999999999", AdminSonuc::Kayit::RoleFazla, "red: En fazla 64 röle olabilir"},
    };
    for (const Case &c : cases) {
        // Cleared on every case, so each comparison sees only that case's message.
        messages.clear();
        CihazEkleSekmeKontrol form;
        wire(form);
        form.setKod(QString::fromUtf8(c.kod));
        form.setTip(QString::fromUtf8(c.tip));
        form.setRoleSayisi(QString::fromUtf8(c.sayi));
        // The three inputs are streamed so that a failure names its case.
        EXPECT_EQ(run(form.cihazEkleAsync()), c.sonuc) << c.kod << " / " << c.tip << " / " << c.sayi;
        EXPECT_EQ(txt(snacks(messages)), txt(QStringList{QString::fromUtf8(c.message)})) << c.kod;
        // On a refusal the form keeps the raw text it was given, untrimmed and not upper-cased.
        EXPECT_EQ(txt(form.kod()), c.kod) << "the fields keep their text";
        EXPECT_FALSE(form.yukleniyor());
    }
    // Checked once after all the cases, which proves that none of the eleven refusals touched the
    // database.
    EXPECT_TRUE(store.reads.isEmpty());
    EXPECT_TRUE(store.writes.isEmpty());
    // The registration tab's messages float in the toolkit's square shape.
    for (const auto &[stil, ms] : shapes())
        EXPECT_EQ(stil, int(ui::SnackStil::Kare));
}

// The accepted inputs show the normalisation used on success. The code is trimmed and upper-cased,
// the type is trimmed with its case kept, and the relay count falls back to 4 when it is not a
// plain integer.
TEST_F(Registration, WritesTheWholeDocumentAndClearsTheForm)
{
    struct Case {
        const char *kod, *tip, *sayi;
        const char *code, *type;
        int relays;
    };
    // Worked cases. "  zuvek-a1 " is stored as ZUVEK-A1 and " nep-2r " as "nep-2r". "dört", "" and
    // "2.5" all give 4 relays, and "+64" is accepted as exactly the upper limit. A bare "ZUVEK-"
    // is a valid code.
    const Case cases[] = {
        {"  zuvek-a1 ", " nep-2r ", "2", "ZUVEK-A1", "nep-2r", 2},
        {"ZUVEK-A2", "NEP-4R", "dört", "ZUVEK-A2", "NEP-4R", 4},
        {"ZUVEK-A3", "NEP", "", "ZUVEK-A3", "NEP", 4},
        {"ZUVEK-A4", "NEP", "2.5", "ZUVEK-A4", "NEP", 4},
        {"ZUVEK-A5", "NEP", "+64", "ZUVEK-A5", "NEP", 64},
        {"ZUVEK-", "NEP", "1", "ZUVEK-", "NEP", 1},
    };
    for (const Case &c : cases) {
        messages.clear();
        CihazEkleSekmeKontrol form;
        wire(form);
        form.setKod(QString::fromUtf8(c.kod));
        form.setTip(QString::fromUtf8(c.tip));
        form.setRoleSayisi(QString::fromUtf8(c.sayi));
        // The spy is created after the setters, so it counts only the busy toggles caused by the
        // run: on, then off, which makes 2.
        QSignalSpy busy(&form, &CihazEkleSekmeKontrol::yukleniyorChanged);
        EXPECT_EQ(run(form.cihazEkleAsync()), AdminSonuc::Kayit::Eklendi) << c.kod;
        EXPECT_EQ(withoutTime(device(QString::fromUtf8(c.code))), registered(QString::fromUtf8(c.type), c.relays)) << c.kod;
        EXPECT_EQ(txt(snacks(messages)), txt(QStringList{"green: Cihaz sisteme eklendi!"}));
        // After a success the code and type are emptied and the count goes back to "4", unlike a
        // refusal, which keeps the fields.
        EXPECT_EQ(txt(QStringList{form.kod(), form.tip(), form.roleSayisi()}), txt(QStringList{"", "", "4"}))
            << "ready for the next device";
        EXPECT_EQ(busy.size(), 2) << "busy while it ran, then free again";
        EXPECT_FALSE(form.yukleniyor());
    }
    // Only the first message's style is checked here; the refusal test checks every one.
    EXPECT_EQ(shapes().first().first, int(ui::SnackStil::Kare));
}

// A code that is already registered is neither overwritten nor cleared from the form. A failed
// write reports the database's own text after "Hata: ".
TEST_F(Registration, AnExistingCodeIsLeftAsItIsAndAFailureShowsTheDatabasesText)
{
    const Map existing{{"cihaz_tipi", "ESKI"}, {"cihaz_ismi", "Salon"}, {"kullanici_id", "u1"}};
    // put writes straight to the backing store, so this set-up does not appear in store.writes.
    put(deviceDoc("ZUVEK-9"), existing);
    CihazEkleSekmeKontrol form;
    wire(form);
    form.setKod(QStringLiteral("zuvek-9"));
    form.setTip(QStringLiteral("YENI"));
    form.setRoleSayisi(QStringLiteral("8"));
    // "zuvek-9" is upper-cased before the lookup, so it finds ZUVEK-9, and the result is ZatenVar
    // with no write at all.
    EXPECT_EQ(run(form.cihazEkleAsync()), AdminSonuc::Kayit::ZatenVar);
    EXPECT_EQ(device("ZUVEK-9"), existing);
    EXPECT_TRUE(store.writes.isEmpty());
    EXPECT_EQ(txt(QStringList{form.kod(), form.tip(), form.roleSayisi()}), txt(QStringList{"zuvek-9", "YENI", "8"}));

    form.setKod(QStringLiteral("ZUVEK-10"));
    // Makes the next write through the store fail; the existence lookup before it is a read and is
    // not affected.
    store.failNthWrite(1);
    EXPECT_EQ(run(form.cihazEkleAsync()), AdminSonuc::Kayit::Hata);
    EXPECT_FALSE(exists(deviceDoc("ZUVEK-10")));
    EXPECT_EQ(txt(QStringList{form.kod(), form.tip(), form.roleSayisi()}), txt(QStringList{"ZUVEK-10", "YENI", "8"}));
    EXPECT_FALSE(form.yukleniyor());
    // Two messages in order: orange for the existing code, red for the failed write.
    EXPECT_EQ(txt(snacks(messages)), txt(QStringList{"orange: Bu kod zaten sistemde mevcut",
                                                     "red: Hata: Missing or insufficient permissions."}));
}

// While one registration is running, another call returns Mesgul at once instead of queuing, so
// only one document write results.
TEST_F(Registration, ASecondTapWhileBusyDoesNothing)
{
    CihazEkleSekmeKontrol form;
    wire(form);
    form.setKod(QStringLiteral("ZUVEK-B1"));
    form.setTip(QStringLiteral("NEP"));
    // Pausing the existence lookup keeps the first registration in its busy state until release().
    store.hold(GatedStore::Get);
    auto first = form.cihazEkleAsync();
    // Waiting for the busy flag makes sure the second call really arrives while the first one is
    // in flight.
    ASSERT_TRUE(waitUntil([&] { return form.yukleniyor(); }));
    // This call finishes even though the store is still held, which shows it never reaches the
    // database.
    EXPECT_EQ(run(form.cihazEkleAsync()), AdminSonuc::Kayit::Mesgul);
    store.release();
    EXPECT_EQ(run(std::move(first)), AdminSonuc::Kayit::Eklendi);
    // Exactly one set write, from the first call.
    EXPECT_EQ(txt(store.writes), txt(QStringList{"set cihazlar/ZUVEK-B1"}));
}

// ---- a user who is not an administrator ---------------------------------------------------

using NoAdministrator = StoreFixture;

// Each of the four controllers refuses a signed-in ordinary user with one message and no write.
// Signing out gives the same refusal.
TEST_F(NoAdministrator, EveryAdminOperationIsRefusedAndWritesNothing)
{
    // StoreFixture's signIn, not signInAdmin, so the role is "user".
    signIn(); // a user with rol "user"
    const Map device{{"kontrol", Map{{"role_1", false}}}, {"role_isimleri", Map{{"role_1", "Lamba"}}}};
    put(deviceDoc("ZUVEK-1"), device);

    CihazEkleSekmeKontrol form;
    wire(form);
    form.setKod(QStringLiteral("ZUVEK-2"));
    form.setTip(QStringLiteral("NEP"));
    EXPECT_EQ(run(form.cihazEkleAsync()), AdminSonuc::Kayit::Yetkisiz);
    EXPECT_EQ(txt(form.kod()), "ZUVEK-2") << "the form keeps its text";

    TopluKayitKontrol bulk;
    wire(bulk);
    EXPECT_EQ(run(bulk.metindenKaydetAsync("ZUVEK-3,NEP,2\n")), AdminSonuc::TopluKayit::Yetkisiz);
    EXPECT_EQ(bulk.rapor()->count(), 0);

    TumCihazlarKontrol list;
    wire(list);
    EXPECT_EQ(run(list.cihazSilAsync(QStringLiteral("ZUVEK-1"))), AdminSonuc::Silme::Yetkisiz);

    CihazDuzenleKontrol editor;
    wire(editor);
    // kod is set by property name; the editor needs it to know which document it saves.
    editor.setProperty("kod", QStringLiteral("ZUVEK-1"));
    editor.setCihaz(device);
    // Adds a relay so the editor has a change to save when kaydetAsync is called.
    editor.yeniRoleEkle();
    QSignalSpy closed(&editor, &CihazDuzenleKontrol::kapat);
    EXPECT_EQ(run(editor.kaydetAsync()), AdminSonuc::Duzenleme::Yetkisiz);
    // kapat is not emitted on a refusal, so the sheet would stay open.
    EXPECT_TRUE(closed.isEmpty());

    EXPECT_TRUE(store.writes.isEmpty());
    EXPECT_EQ(data(deviceDoc("ZUVEK-1")), device);
    EXPECT_FALSE(exists(deviceDoc("ZUVEK-2")));
    EXPECT_FALSE(exists(deviceDoc("ZUVEK-3")));
    const QString refused = QStringLiteral("red: Bu işlem için yönetici yetkisi gerekli");
    // Exactly one refusal message per operation, four in all, the same for registration, bulk,
    // deletion and editing.
    EXPECT_EQ(txt(snacks(messages)), txt(QStringList{refused, refused, refused, refused}));

    // With nobody signed in, the form's own state from the first attempt is reused and still
    // refused.
    run(auth.signOut()); // nobody signed in: refused the same way
    EXPECT_EQ(run(form.cihazEkleAsync()), AdminSonuc::Kayit::Yetkisiz);
    EXPECT_TRUE(store.writes.isEmpty());
}

// ---- bulk registration ------------------------------------------------------------------------

TEST(Csv, RecordsWithLineNumbersQuotesAndAnOptionalHeader)
{
    // records pairs each record's starting line number with its fields.
    struct Case {
        const char *name;
        QByteArray text;
        QList<std::pair<int, QStringList>> records;
    };
    const Case cases[] = {
        {"header skipped", "kod,tip,role_sayisi\nZUVEK-1,NEP,2\n", {{2, {"ZUVEK-1", "NEP", "2"}}}},
        {"no header", "ZUVEK-1,NEP,2", {{1, {"ZUVEK-1", "NEP", "2"}}}},
        {"header in capitals, byte order mark, CRLF", "\xEF\xBB\xBFKOD,TIP\r\nZUVEK-1,NEP\r\n\r\nZUVEK-2,X,3\r\n",
         {{2, {"ZUVEK-1", "NEP"}}, {4, {"ZUVEK-2", "X", "3"}}}},
        {"quoted fields", "\"ZUVEK-1\",\"Tip, \"\"A\"\"\", 2\n \"ZUVEK-2\",\"iki\nsatır\",1\nZUVEK-3,,\n",
         {{1, {"ZUVEK-1", "Tip, \"A\"", " 2"}}, {2, {"ZUVEK-2", "iki\nsatır", "1"}}, {4, {"ZUVEK-3", "", ""}}}},
        {"blank lines only", "\n  \n\n", {}},
        {"a code named kod after the first row is data", "ZUVEK-1,A\nkod,B\n", {{1, {"ZUVEK-1", "A"}}, {2, {"kod", "B"}}}},
    };
    for (const Case &c : cases) {
        QList<std::pair<int, QStringList>> got;
        // Records are collected in file order, so a reordered parse would also fail the
        // comparison.
        for (const admin::CsvSatiri &r : admin::csvOku(c.text))
            got.append({r.satir, r.alanlar});
        EXPECT_EQ(got, c.records) << c.name;
    }
}

// "<line> <code> <registered|to-register|exists|refused> <reason>" for every report row.
QStringList report(const TopluKayitKontrol &bulk, const ui::AppAyarlari &ayarlar)
{
    // Each row is rebuilt from the model's roles. For example, row 3 of the bulk test gives "3
    // ZUVEK-OLD exists Bu kod zaten sistemde mevcut".
    QStringList out;
    const TopluKayitRaporu &r = *bulk.rapor();
    for (int i = 0; i < r.count(); ++i) {
        const QModelIndex index = r.index(i);
        // DurumRole is used as an index into this table: 0 registered, 1 to-register, 2 exists, 3
        // refused.
        static const char *durum[] = {"registered", "to-register", "exists", "refused"};
        // An empty reason key leaves the row with no reason part. Otherwise the key is translated
        // through the settings and NedenEkRole is appended after it, which is how a database error
        // text follows "Hata: ".
        const QString key = r.data(index, TopluKayitRaporu::NedenAnahtariRole).toString();
        out.append(QStringLiteral("%1 %2 %3%4")
                       .arg(r.data(index, TopluKayitRaporu::SatirRole).toInt())
                       .arg(r.data(index, TopluKayitRaporu::KodRole).toString(),
                            QLatin1String(durum[r.data(index, TopluKayitRaporu::DurumRole).toInt()]),
                            key.isEmpty() ? QString()
                                          : QLatin1Char(' ') + ayarlar.t(key) + r.data(index, TopluKayitRaporu::NedenEkRole).toString()));
    }
    return out;
}

using Bulk = AdminFixture;

TEST_F(Bulk, EveryRowPassesTheFormsChecksAndABadRowWritesNothing)
{
    put(deviceDoc("ZUVEK-OLD"), {{"cihaz_tipi", "ESKI"}});
    const QByteArray csv = "kod,tip,role_sayisi\n"
                           " zuvek-n1 , nep-2r ,2\n"
                           "ZUVEK-OLD,NEP,4\n"
                           "ABC-1,NEP,4\n"
                           "ZUVEK-N2,,4\n"
                           "ZUVEK-N3,NEP,0\n"
                           "ZUVEK-N4,NEP,65\n"
                           "ZUVEK-N5\n"
                           "ZUVEK-N6,NEP,1,fazla\n"
                           "ZUVEK-N7,NEP\n"
                           "zuvek-n1,NEP,8\n";
    const QStringList expected{
        "2 ZUVEK-N1 registered",
        "3 ZUVEK-OLD exists Bu kod zaten sistemde mevcut",
        "4 ABC-1 refused Kod ZUVEK- ile başlamalı",
        "5 ZUVEK-N2 refused Cihaz tipi zorunlu",
        "6 ZUVEK-N3 refused En az 1 röle olmalı",
        "7 ZUVEK-N4 refused En fazla 64 röle olabilir",
        "8 ZUVEK-N5 refused Satır kod,tip,role_sayisi biçiminde değil",
        "9 ZUVEK-N6 refused Satır kod,tip,role_sayisi biçiminde değil",
        "10 ZUVEK-N7 registered",
        "11 ZUVEK-N1 exists Bu kod zaten sistemde mevcut",
    };

    // A dry run checks and looks up every row (a code seen earlier in the file counts as
    // present) and writes nothing.
    TopluKayitKontrol dry;
    wire(dry);
    // kuruCalisma is set by property name and turns the run into a check that writes nothing.
    dry.setProperty("kuruCalisma", true);
    EXPECT_EQ(run(dry.metindenKaydetAsync(csv)), AdminSonuc::TopluKayit::Bitti);
    QStringList dryExpected = expected;
    // In a dry run a row that would be registered reads "to-register"; every other row reads the
    // same as in the real run.
    dryExpected.replaceInStrings(QStringLiteral(" registered"), QStringLiteral(" to-register"));
    EXPECT_EQ(txt(report(dry, ayarlar)), txt(dryExpected));
    EXPECT_TRUE(store.writes.isEmpty());
    // No labels are offered after a dry run, since nothing was registered.
    EXPECT_FALSE(dry.etiketEtkin());

    TopluKayitKontrol bulk;
    wire(bulk);
    // Fatal mode aborts the test on the first model-consistency error raised while the report
    // fills.
    QAbstractItemModelTester tester(bulk.rapor(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy progress(&bulk, &TopluKayitKontrol::ilerledi);
    messages.clear();
    EXPECT_EQ(run(bulk.metindenKaydetAsync(csv)), AdminSonuc::TopluKayit::Bitti);
    EXPECT_EQ(txt(report(bulk, ayarlar)), txt(expected));
    // Both new devices, N1 and N7, go in one commit, which the store logs under its first
    // document.
    EXPECT_EQ(txt(store.writes), txt(QStringList{"commit cihazlar/ZUVEK-N1"})) << "the new devices in one batch";
    EXPECT_EQ(withoutTime(device("ZUVEK-N1")), registered("nep-2r", 2));
    EXPECT_EQ(withoutTime(device("ZUVEK-N7")), registered("NEP", 4)) << "two columns: the relay count as an empty field";
    EXPECT_EQ(device("ZUVEK-OLD"), (Map{{"cihaz_tipi", "ESKI"}}));
    for (const char *code : {"ZUVEK-N2", "ZUVEK-N3", "ZUVEK-N4", "ZUVEK-N5", "ZUVEK-N6"})
        EXPECT_FALSE(exists(deviceDoc(code))) << code;
    // The ten data rows (the header excluded) split into 2 registered, 2 existing and 6 refused: 2
    // + 2 + 6 = 10.
    EXPECT_EQ(std::tuple(bulk.toplam(), bulk.islenen(), bulk.kaydedilen(), bulk.zatenVar(), bulk.reddedilen()),
              std::tuple(10, 10, 2, 2, 6));
    EXPECT_GE(progress.size(), 10) << "progress after every row";
    EXPECT_TRUE(bulk.etiketEtkin());
    // The label list holds code and stored type for each registered row, in file order.
    EXPECT_EQ(bulk.kaydedilenler(), (QList<admin::EtiketBilgisi>{{"ZUVEK-N1", "nep-2r"}, {"ZUVEK-N7", "NEP"}}));
    // The summary is orange because some rows were left out; the confirmation test shows green
    // when every row was registered.
    EXPECT_EQ(txt(snacks(messages)), txt(QStringList{"orange: Toplu kayıt tamamlandı: 2 kaydedildi, 2 zaten vardı, 6 reddedildi"}));
}

// Checking a file writes nothing and shows no message. Confirming then registers the rows that
// were checked, once, whatever the file holds by then.
TEST_F(Bulk, AChosenFileIsCheckedFirstAndRegisteredOnlyOnConfirmation)
{
    put(deviceDoc("ZUVEK-OLD"), {{"cihaz_tipi", "ESKI"}});
    // Every call overwrites the same path and returns it, so later calls change the file behind
    // the checked preview.
    auto file = [&](const QByteArray &text) {
        QFile f(dir.filePath("cihazlar.csv"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    };
    TopluKayitKontrol bulk;
    wire(bulk);
    // Confirming before any check returns OnizlemeYok.
    EXPECT_EQ(run(bulk.onaylaAsync()), AdminSonuc::TopluKayit::OnizlemeYok) << "nothing checked yet";

    struct Case {
        const char *name;
        QByteArray csv;
        QStringList checked;
        QStringList writes;
        const char *message;
    };
    const Case cases[] = {
        {"rows left out: a warning",
         "ZUVEK-C1,NEP,1\nZUVEK-OLD,NEP,1\nBAD-1,NEP,1\n",
         {"1 ZUVEK-C1 to-register", "2 ZUVEK-OLD exists Bu kod zaten sistemde mevcut", "3 BAD-1 refused Kod ZUVEK- ile başlamalı"},
         {"commit cihazlar/ZUVEK-C1"},
         "orange: Toplu kayıt tamamlandı: 1 kaydedildi, 1 zaten vardı, 1 reddedildi"},
        {"every row registered: a success", "ZUVEK-C2,NEP,2\nZUVEK-C3,NEP,1\n",
         {"1 ZUVEK-C2 to-register", "2 ZUVEK-C3 to-register"},
         {"commit cihazlar/ZUVEK-C2"},
         "green: Toplu kayıt tamamlandı: 2 kaydedildi, 0 zaten vardı, 0 reddedildi"},
    };
    for (const Case &c : cases) {
        store.writes.clear();
        messages.clear();
        // The check fills the report with "to-register" rows and keeps them as the preview to
        // confirm.
        EXPECT_EQ(run(bulk.dosyayiDenetleAsync(file(c.csv))), AdminSonuc::TopluKayit::Bitti) << c.name;
        EXPECT_EQ(txt(report(bulk, ayarlar)), txt(c.checked)) << c.name;
        EXPECT_TRUE(store.writes.isEmpty()) << c.name;
        EXPECT_TRUE(messages.isEmpty()) << c.name;
        EXPECT_TRUE(bulk.onizleme() && bulk.onaylanabilir()) << c.name;

        // The rows registered are those checked, even when the file changes meanwhile.
        file("ZUVEK-BASKA,NEP,1\n");
        // The file now holds only ZUVEK-BASKA, yet the commit contains the checked rows; the file
        // is not read again.
        EXPECT_EQ(run(bulk.onaylaAsync()), AdminSonuc::TopluKayit::Bitti) << c.name;
        EXPECT_EQ(txt(store.writes), txt(c.writes)) << c.name;
        EXPECT_EQ(txt(snacks(messages)), txt(QStringList{QString::fromUtf8(c.message)})) << c.name;
        // Confirming uses up the preview, which is why the next confirm returns OnizlemeYok.
        EXPECT_FALSE(bulk.onizleme()) << c.name;
        EXPECT_TRUE(bulk.etiketEtkin()) << c.name;
        EXPECT_EQ(run(bulk.onaylaAsync()), AdminSonuc::TopluKayit::OnizlemeYok) << "registered once: " << c.name;
    }
    // The replacement file's row was never registered in either round.
    EXPECT_FALSE(exists(deviceDoc("ZUVEK-BASKA")));

    // A file with nothing to register offers no confirmation; giving it up empties the report.
    EXPECT_EQ(run(bulk.dosyayiDenetleAsync(file("ZUVEK-OLD,NEP,1\n"))), AdminSonuc::TopluKayit::Bitti);
    // A preview whose rows all exist is still a preview, but it cannot be confirmed.
    EXPECT_TRUE(bulk.onizleme());
    EXPECT_FALSE(bulk.onaylanabilir());
    EXPECT_FALSE(bulk.etiketEtkin()) << "the labels belong to the run before";
    // Giving up empties the report and drops the preview, so a later confirm has nothing to act
    // on.
    bulk.vazgec();
    EXPECT_EQ(bulk.rapor()->count(), 0);
    EXPECT_EQ(run(bulk.onaylaAsync()), AdminSonuc::TopluKayit::OnizlemeYok);
}

TEST_F(Bulk, ALongFileIsWrittenInBatchesOfTheMostACommitTakes)
{
    // One row more than a commit can take forces a second commit. The expected log shows the first
    // batch ending at B0499 and the second starting at B0500.
    const int n = docstore::kMaxBatchWrites + 1;
    QByteArray csv;
    for (int i = 0; i < n; ++i)
        csv += QStringLiteral("ZUVEK-B%1,NEP,1\n").arg(i, 4, 10, QLatin1Char('0')).toUtf8();
    // The repeated code counts as existing, which shows that codes already committed in an earlier
    // batch are remembered.
    csv += "ZUVEK-B0000,NEP,1\n"; // a code of the first batch again
    TopluKayitKontrol bulk;
    wire(bulk);
    EXPECT_EQ(run(bulk.metindenKaydetAsync(csv)), AdminSonuc::TopluKayit::Bitti);
    EXPECT_EQ(txt(store.writes), txt(QStringList{"commit cihazlar/ZUVEK-B0000", "commit cihazlar/ZUVEK-B0500"}));
    // n + 1 rows processed: n registered and the one duplicate existing.
    EXPECT_EQ(std::tuple(bulk.islenen(), bulk.kaydedilen(), bulk.zatenVar(), bulk.reddedilen()), std::tuple(n + 1, n, 1, 0));
    // The duplicate is the file's last line, n + 1, which the expectation gives as 502.
    EXPECT_EQ(txt(report(bulk, ayarlar).last()), "502 ZUVEK-B0000 exists Bu kod zaten sistemde mevcut");
    for (const char *code : {"ZUVEK-B0000", "ZUVEK-B0499", "ZUVEK-B0500"})
        EXPECT_EQ(withoutTime(device(code)), registered("NEP", 1)) << code;
}

// When a batch commit is refused, each row is written on its own, and one row's failure marks only
// that row.
TEST_F(Bulk, ARefusedBatchIsWrittenRowByRowAndAFailedWriteIsReportedOnItsRow)
{
    TopluKayitKontrol bulk;
    wire(bulk);
    // The batch is refused; then, row by row, the first row's write too.
    store.refuseAll(GatedStore::Commit);
    store.refuseNth(GatedStore::Set, 1);
    EXPECT_EQ(run(bulk.metindenKaydetAsync("ZUVEK-F1,NEP,1\nZUVEK-F2,NEP,1\nZUVEK-F3,NEP,2\n")), AdminSonuc::TopluKayit::Bitti);
    EXPECT_EQ(txt(report(bulk, ayarlar)), txt(QStringList{"1 ZUVEK-F1 refused Hata: Missing or insufficient permissions.",
                                                          "2 ZUVEK-F2 registered", "3 ZUVEK-F3 registered"}));
    // Only successful writes are logged; the refused commit and the refused set do not appear.
    EXPECT_EQ(txt(store.writes), txt(QStringList{"set cihazlar/ZUVEK-F2", "set cihazlar/ZUVEK-F3"}));
    EXPECT_FALSE(exists(deviceDoc("ZUVEK-F1")));
    EXPECT_EQ(withoutTime(device("ZUVEK-F3")), registered("NEP", 2));
    // Clears the refusals so the file-reading check below runs against a normal store.
    store.refuseNone();

    // A missing file ends the run as DosyaOkunamadi, and its message carries the system's error
    // text.
    EXPECT_EQ(run(bulk.dosyadanKaydetAsync(dir.filePath("yok.csv"))), AdminSonuc::TopluKayit::DosyaOkunamadi);
    EXPECT_EQ(txt(snacks(messages).last()), "red: Dosya okunamadı: No such file or directory");
}

// ---- the list of every device ---------------------------------------------------------------

using AllDevices = AdminFixture;

// Rows are sorted by code as strings, so ZUVEK-10 falls between ZUVEK-1 and ZUVEK-2. A name that
// is missing, empty or not a string shows as "İsimsiz Cihaz". Only the exact lower-case "online"
// counts as online, so ZUVEK-1's "Online" is shown offline.
TEST_F(AllDevices, RowsInCodeOrderWithTheListedNameAndOnlineState)
{
    put(deviceDoc("ZUVEK-3"), {{"cihaz_ismi", "Salon"}, {"durum", "online"}});
    put(deviceDoc("ZUVEK-1"), {{"cihaz_ismi", ""}, {"durum", "Online"}});
    put(deviceDoc("ZUVEK-2"), {{"durum", "offline"}});
    put(deviceDoc("ZUVEK-10"), {{"cihaz_ismi", 5}});
    TumCihazlarKontrol screen;
    wire(screen);
    admin::TumCihazlarListesi &list = *screen.liste();
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The rows are read only once the list reports its first load.
    ASSERT_TRUE(waitUntil([&] { return list.yuklendi(); }));
    QStringList rows;
    for (int i = 0; i < list.count(); ++i) {
        const QModelIndex index = list.index(i);
        rows.append(QStringLiteral("%1 %2 %3").arg(list.data(index, admin::TumCihazlarListesi::KodRole).toString(),
                                                  list.data(index, admin::TumCihazlarListesi::IsimRole).toString(),
                                                  list.data(index, admin::TumCihazlarListesi::OnlineRole).toBool() ? "online" : "offline"));
    }
    EXPECT_EQ(txt(rows), txt(QStringList{"ZUVEK-1 İsimsiz Cihaz offline", "ZUVEK-10 İsimsiz Cihaz offline",
                                         "ZUVEK-2 İsimsiz Cihaz offline", "ZUVEK-3 Salon online"}));
    // belge returns the stored document unchanged, and an empty map for a code that is not in the
    // list.
    EXPECT_EQ(list.belge(QStringLiteral("ZUVEK-3")).value<Map>(), (Map{{"cihaz_ismi", "Salon"}, {"durum", "online"}}));
    EXPECT_TRUE(list.belge(QStringLiteral("ZUVEK-99")).value<Map>().isEmpty());

    // Going online shows through the live update.
    run(local->update(deviceDoc("ZUVEK-2"), {{"durum", "online"}}));
    // Row 2 is ZUVEK-2 in the string order above; the update arrives through the live listener
    // with no reload.
    EXPECT_TRUE(waitUntil([&] { return list.data(list.index(2), admin::TumCihazlarListesi::OnlineRole).toBool(); }));
}

TEST_F(AllDevices, TheFirstResultArrivesAtOnceAndAChangeToOneDeviceChangesOneRow)
{
    // Zero-padded codes make the string order match the loop order, so ZUVEK-0123 is row 123.
    for (int i = 0; i < 200; ++i)
        put(deviceDoc(QStringLiteral("ZUVEK-%1").arg(i, 4, 10, QLatin1Char('0'))), {{"durum", "offline"}});
    TumCihazlarKontrol screen;
    // The list and all the spies are set up before wire(screen), so every signal the list emits
    // from then on is captured.
    admin::TumCihazlarListesi &list = *screen.liste();
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&list, &QAbstractItemModel::rowsMoved);
    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    wire(screen);
    ASSERT_TRUE(waitUntil([&] { return list.count() == 200; }));
    // The first result is one insertion covering rows 0 to 199, not 200 separate ones.
    ASSERT_EQ(inserted.size(), 1) << "one insertion of every row";
    EXPECT_EQ(inserted.first().at(2).toInt(), 199);

    inserted.clear();
    run(local->update(deviceDoc("ZUVEK-0123"), {{"durum", "online"}}));
    ASSERT_TRUE(waitUntil([&] { return !changed.isEmpty(); }));
    ASSERT_EQ(changed.size(), 1);
    // Both ends of the changed range are row 123, so one document's update touches one row.
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 123);
    EXPECT_EQ(changed.first().at(1).toModelIndex().row(), 123);
    EXPECT_TRUE(list.data(list.index(123), admin::TumCihazlarListesi::OnlineRole).toBool());

    // A new device and a deleted one: one row each.
    run(local->set(deviceDoc("ZUVEK-0050A"), {{"durum", "offline"}}));
    // ZUVEK-0050A sorts just after ZUVEK-0050, at row 51. Removing ZUVEK-0007 moves it up to row
    // 50.
    run(local->remove(deviceDoc("ZUVEK-0007")));
    ASSERT_TRUE(waitUntil([&] { return !inserted.isEmpty() && !removed.isEmpty(); }));
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(list.satir(QStringLiteral("ZUVEK-0050A")), 50);
    // Changes arrive as single inserts and removals, never as moves or a full reset.
    EXPECT_TRUE(moved.isEmpty());
    EXPECT_TRUE(reset.isEmpty());
}

// Deleting removes only the device document; the share and link documents that refer to it stay.
// Success shows a strip message for 4000 ms.
TEST_F(AllDevices, DeletingRemovesTheDeviceDocumentOnlyWithAPlainMessage)
{
    put(deviceDoc("ZUVEK-1"), {{"kullanici_id", "u1"}});
    put(data::shareDoc("ZUVEK-1", "u2"), {{"erisim", "normal"}});
    put(data::linkDoc("u1", "ZUVEK-1"), {{"cihaz_kod", "ZUVEK-1"}});
    TumCihazlarKontrol screen;
    wire(screen);
    EXPECT_EQ(run(screen.cihazSilAsync(QStringLiteral("ZUVEK-1"))), AdminSonuc::Silme::Silindi);
    EXPECT_FALSE(exists(deviceDoc("ZUVEK-1")));
    EXPECT_TRUE(exists(data::shareDoc("ZUVEK-1", "u2")));
    EXPECT_TRUE(exists(data::linkDoc("u1", "ZUVEK-1")));
    EXPECT_EQ(txt(snacks(messages)), txt(QStringList{"green: Cihaz sistemden silindi."}));
    EXPECT_EQ(shapes(), (QList<std::pair<int, int>>{{int(ui::SnackStil::Serit), 4000}}));

    // A failed delete says nothing and the device stays.
    put(deviceDoc("ZUVEK-2"), {{"durum", "online"}});
    // The delete that follows is the write that fails.
    store.failNthWrite(1);
    EXPECT_EQ(run(screen.cihazSilAsync(QStringLiteral("ZUVEK-2"))), AdminSonuc::Silme::Hata);
    EXPECT_TRUE(exists(deviceDoc("ZUVEK-2")));
    // Still only the earlier success message, so a failed delete adds none.
    EXPECT_EQ(messages.size(), 1);
}

// ---- the relay editor -------------------------------------------------------------------------

using RelayEdit = AdminFixture;

// "<key>=<name>" for each row of the editor.
QStringList rows(const CihazDuzenleKontrol &editor)
{
    // Rows are read through the model's roles, in model order.
    QStringList out;
    const admin::DuzenlemeSatirlari &r = *editor.satirlar();
    for (int i = 0; i < r.rowCount(); ++i)
        out.append(r.data(r.index(i), admin::DuzenlemeSatirlari::AnahtarRole).toString() + QLatin1Char('=')
                   + r.data(r.index(i), admin::DuzenlemeSatirlari::IsimRole).toString());
    return out;
}

// The sheet saves trimmed names and added or removed relays. A switch made by another writer
// meanwhile survives the save.
TEST_F(RelayEdit, SavesNamesAddedAndRemovedRelaysWhileAnotherWriterSwitchesOne)
{
    // role_10 has no stored name, and role_9 has a name but no relay. The sheet shows only relays.
    const Map fields{{"cihaz_ismi", "Salon"},
                     {"kontrol", Map{{"role_1", false}, {"role_2", false}, {"role_10", true}}},
                     {"role_isimleri", Map{{"role_1", "Lamba"}, {"role_9", "eski"}}}};
    put(deviceDoc("ZUVEK-E"), fields);
    CihazDuzenleKontrol editor;
    wire(editor);
    editor.setProperty("kod", QStringLiteral("ZUVEK-E"));
    QAbstractItemModelTester tester(editor.satirlar(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    editor.setCihaz(fields);
    // Rows come from the kontrol keys in string order, so role_10 comes before role_2. A missing
    // name falls back to "Röle <n>", and role_9 does not appear.
    EXPECT_EQ(txt(rows(editor)), txt(QStringList{"role_1=Lamba", "role_10=Röle 10", "role_2=Röle 2"}));

    QSignalSpy inserted(editor.satirlar(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(editor.satirlar(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(editor.satirlar(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(editor.satirlar(), &QAbstractItemModel::dataChanged);
    // role_2 is row 2 in that order.
    editor.isimDegistir(QStringLiteral("role_2"), QStringLiteral("  Priz "));
    ASSERT_EQ(changed.size(), 1) << "a typed name reaches its row only";
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 2);
    // Only the name role is reported as changed, so views need not refresh the key.
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{admin::DuzenlemeSatirlari::IsimRole});
    // With three rows present, the new key is role_4, not one past role_10.
    EXPECT_EQ(txt(editor.yeniRoleEkle()), "role_4");
    editor.roleSil(QStringLiteral("role_10"));
    // The typed name keeps its spaces in the row; trimming happens only on save, as the stored
    // "Priz" shows.
    EXPECT_EQ(txt(rows(editor)), txt(QStringList{"role_1=Lamba", "role_2=  Priz ", "role_4=Röle 4"}))
        << "a row holds what was typed (a field made again shows it); rows otherwise only grow and shrink";
    // One insertion (role_4), one removal (role_10), one name change and no reset.
    EXPECT_EQ(std::tuple(inserted.size(), removed.size(), reset.size(), changed.size()), std::tuple(1, 1, 0, 1));

    // Someone switches relay 1 on while the sheet is open.
    run(local->update(deviceDoc("ZUVEK-E"), {{"kontrol.role_1", true}}));
    QSignalSpy closed(&editor, &CihazDuzenleKontrol::kapat);
    // Saving closes the sheet once.
    EXPECT_EQ(run(editor.kaydetAsync()), AdminSonuc::Duzenleme::Kaydedildi);
    EXPECT_EQ(closed.size(), 1);
    // role_1 stays switched on from the other writer. role_10 leaves kontrol, role_4 joins it
    // switched off, and "  Priz " is saved as "Priz". role_9's unused name is kept, and cihaz_ismi
    // is untouched.
    EXPECT_EQ(data(deviceDoc("ZUVEK-E")),
              (Map{{"cihaz_ismi", "Salon"},
                   {"kontrol", Map{{"role_1", true}, {"role_2", false}, {"role_4", false}}},
                   {"role_isimleri", Map{{"role_1", "Lamba"}, {"role_2", "Priz"}, {"role_4", "Röle 4"}, {"role_9", "eski"}}}}));
    // All of it is written as one update, not a replacement of the document.
    EXPECT_EQ(txt(store.writes), txt(QStringList{"update cihazlar/ZUVEK-E"}));
    EXPECT_TRUE(messages.isEmpty()) << "a save shows no message";
}

// A failed save leaves the document and the sheet as they were, with the typed name kept, and a
// second save then succeeds.
TEST_F(RelayEdit, AFailedSaveKeepsTheSheetOpenAndSaysNothing)
{
    const Map fields{{"kontrol", Map{{"role_1", false}}}};
    put(deviceDoc("ZUVEK-F"), fields);
    CihazDuzenleKontrol editor;
    wire(editor);
    editor.setProperty("kod", QStringLiteral("ZUVEK-F"));
    editor.setCihaz(fields);
    editor.isimDegistir(QStringLiteral("role_1"), QStringLiteral("Fan"));
    QSignalSpy closed(&editor, &CihazDuzenleKontrol::kapat);
    // The save is the write that fails.
    store.failNthWrite(1);
    EXPECT_EQ(run(editor.kaydetAsync()), AdminSonuc::Duzenleme::Hata);
    EXPECT_TRUE(closed.isEmpty());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(data(deviceDoc("ZUVEK-F")), fields);
    EXPECT_FALSE(editor.yukleniyor());
    // The edit survives the failure, so the retry below saves "Fan" without it being typed again.
    EXPECT_EQ(txt(editor.isim(QStringLiteral("role_1"))), "Fan") << "the edit is kept for another try";
    EXPECT_EQ(run(editor.kaydetAsync()), AdminSonuc::Duzenleme::Kaydedildi);
    EXPECT_EQ(closed.size(), 1);
}

} // namespace
