// The operation helper every controller runs its operations through: not set up, the busy
// flag, the controller destroyed while an operation waits, the role check's three
// answers, typed failures turned into the outcome with their text, other failures passed
// on. Then the administrators' screens on a profile read that fails: the screen's failure
// form, never "no administrator rights".

#include "storefixture.h"

#include "admin/cihazduzenlekontrol.h"
#include "admin/cihazeklesekmekontrol.h"
#include "admin/kullaniciyonetimi.h"
#include "admin/tumcihazlarkontrol.h"
#include "data/schema.h"
#include "data/sequences.h"
#include "ui/operation.h"

#include <QCoroSignal>
#include <stdexcept>

namespace zuvek::test {

// An outcome in the controllers' convention, with its messages.
class Deneme : public QObject {
    Q_OBJECT
public:
    // Tamam, Hata and Yetkisiz each get a bottom message from mesaj below; Mesgul and Kurulmadi
    // are the outcomes the tests expect when the helper refuses to run a body, and those show
    // nothing.
    enum class Sonuc { Tamam, Hata, Yetkisiz, Mesgul, Kurulmadi };
    Q_ENUM(Sonuc)
};

// Maps an outcome to its bottom message; `ek` is used only for Hata, where the tests expect the
// failure's text after "Hata: ".
ui::Mesaj mesaj(Deneme::Sonuc s, const QString &ek)
{
    switch (s) {
    case Deneme::Sonuc::Tamam:
        return {QStringLiteral("kaydedildi"), ui::MesajTuru::Basari};
    case Deneme::Sonuc::Hata:
        return {QStringLiteral("hata_on"), ui::MesajTuru::Hata, ek};
    case Deneme::Sonuc::Yetkisiz:
        return {QStringLiteral("yonetici_yetkisi_gerekli"), ui::MesajTuru::Hata};
    case Deneme::Sonuc::Mesgul:
    // Refused calls return an empty Mesaj, and the tests expect no message at all for these two
    // outcomes.
    case Deneme::Sonuc::Kurulmadi:
        break;
    }
    return {};
}

// Holds an operation's body until the test opens it.
class Kapi : public QObject {
    Q_OBJECT
public:
    // Resumes the body currently suspended on `co_await qCoro(&kapi, &Kapi::acildi)`; the tests
    // open the gate only after the body has started waiting.
    void ac() { Q_EMIT acildi(); }
Q_SIGNALS:
    void acildi();
};

// A controller with one operation whose body the test decides.
class Deneyen : public ui::Controller {
    Q_OBJECT
public:
    using ui::Controller::Controller;
};

namespace {

using O = ui::Outcome<Deneme::Sonuc>;
using Body = std::function<QCoro::Task<O>()>;

// What the body and `then` did, owned by the test (it outlives the controller).
struct Iz {
    // Counted inside the wrapped body, so it stays 0 whenever the helper refuses to run the body.
    int govde = 0; // bodies run
    int sonra = 0; // `then` calls
};

// Wraps `body` so that each run and each `then` call is counted into `iz` through a pointer; `iz`
// must therefore outlive the returned task. The default options carry only the name, so busy
// handling and other settings stay at their defaults.
QCoro::Task<O> calistir(Deneyen *k, Iz &iz, Body body, ui::OperationOptions options = {.name = "test"})
{
    Iz *izp = &iz;
    // The task starts at once: the busy-flag test finds the flag already set when calistir
    // returns.
    return ui::runOperation<Deneme::Sonuc>(
        k, options,
        [izp, body]() -> QCoro::Task<O> {
            ++izp->govde;
            O o = co_await body();
            co_return o;
        },
        [izp](const O &) { ++izp->sonra; });
}

// A body that finishes at once with `o`, which is copied into the lambda.
Body sonuc(O o)
{
    return [o]() -> QCoro::Task<O> { co_return o; };
}

class Operation : public StoreFixture {
protected:
    Deneyen k;
    Iz iz;
    // Every test starts with `k` already holding the fixture's services.
    void SetUp() override { wire(k); }
};

TEST_F(Operation, ControllerWithoutServicesIsNotSetUp)
{
    // Never wired, so it has no services. The helper returns Kurulmadi without running the body,
    // setting the busy flag or showing anything.
    Deneyen bos;
    const O o = run(calistir(&bos, iz, sonuc(O(Deneme::Sonuc::Tamam))));
    EXPECT_EQ(o.value, Deneme::Sonuc::Kurulmadi);
    EXPECT_EQ(iz.govde, 0);
    EXPECT_FALSE(bos.yukleniyor());
    EXPECT_EQ(snacks(messages), QStringList());

    // A handle without the store the operation needs is no better.
    ui::Services yalnizHesap(nullptr, &auth, &ayarlar, &mesajlar);
    // This handle has the account service but a null store, and the outcome is still Kurulmadi.
    bos.setServisler(&yalnizHesap);
    EXPECT_EQ(run(calistir(&bos, iz, sonuc(O(Deneme::Sonuc::Tamam)))).value, Deneme::Sonuc::Kurulmadi);
    EXPECT_EQ(iz.govde, 0);
}

TEST_F(Operation, BusyWhileTheBodyWaitsAndASecondCallIsRefused)
{
    Kapi kapi;
    QSignalSpy busy(&k, &ui::Controller::yukleniyorChanged);
    // The first body waits on the gate, so the operation stays in progress until kapi.ac().
    auto ilk = calistir(&k, iz, [&kapi]() -> QCoro::Task<O> {
        co_await qCoro(&kapi, &Kapi::acildi);
        co_return O(Deneme::Sonuc::Tamam);
    });
    EXPECT_TRUE(k.yukleniyor());
    // While the first call is busy, a second call returns Mesgul without running its body.
    EXPECT_EQ(run(calistir(&k, iz, sonuc(O(Deneme::Sonuc::Tamam)))).value, Deneme::Sonuc::Mesgul);
    EXPECT_EQ(iz.govde, 1) << "the second body never ran";
    EXPECT_EQ(snacks(messages), QStringList()) << "a refused press says nothing";

    // Opening the gate lets the first body finish with Tamam. The busy flag then changes exactly
    // twice (set, then cleared), `then` runs once, and the success message is shown.
    kapi.ac();
    EXPECT_EQ(run(std::move(ilk)).value, Deneme::Sonuc::Tamam);
    EXPECT_FALSE(k.yukleniyor());
    EXPECT_EQ(busy.count(), 2);
    EXPECT_EQ(iz.sonra, 1);
    EXPECT_EQ(snacks(messages), QStringList{"green: Kaydedildi!"});

    // Without a busy flag, operations run side by side.
    auto ikinci = calistir(&k, iz, [&kapi]() -> QCoro::Task<O> {
        co_await qCoro(&kapi, &Kapi::acildi);
        co_return O(Deneme::Sonuc::Tamam);
    }, {.name = "test", .busy = false});
    // With `.busy = false` the flag is never set, and a second call runs to Tamam instead of being
    // refused.
    EXPECT_FALSE(k.yukleniyor());
    EXPECT_EQ(run(calistir(&k, iz, sonuc(O(Deneme::Sonuc::Tamam)), {.name = "test", .busy = false})).value,
              Deneme::Sonuc::Tamam);
    // Resumes the second waiting body so its task can finish.
    kapi.ac();
    EXPECT_EQ(run(std::move(ikinci)).value, Deneme::Sonuc::Tamam);
}

TEST_F(Operation, ControllerDestroyedWhileTheBodyWaits)
{
    struct Case {
        const char *name;
        bool messageWhenGone;
        QStringList expected;
    };
    const Case cases[] = {
        {"the message outlives the screen", true, {"green: Kaydedildi!"}},
        {"the message goes with the screen", false, {}},
    };
    for (const Case &c : cases) {
        messages.clear();
        Iz izler;
        Kapi kapi;
        // Heap-allocated and wired straight to the services so that it can be deleted while its
        // body waits on the gate.
        auto *olen = new Deneyen;
        olen->setServisler(&services);
        auto t = calistir(olen, izler, [&kapi]() -> QCoro::Task<O> {
            co_await qCoro(&kapi, &Kapi::acildi);
            co_return O(Deneme::Sonuc::Tamam);
        }, {.name = "test", .messageWhenGone = c.messageWhenGone});
        // Deleted before the gate opens. The task still finishes with Tamam, but `then` is
        // skipped, and messageWhenGone alone decides whether the success message is shown.
        delete olen;
        kapi.ac();
        EXPECT_EQ(run(std::move(t)).value, Deneme::Sonuc::Tamam) << c.name;
        EXPECT_EQ(izler.sonra, 0) << c.name << ": nothing touches the destroyed controller";
        EXPECT_EQ(snacks(messages), c.expected) << c.name;
    }
}

TEST_F(Operation, RoleCheckHasThreeAnswers)
{
    struct Case {
        const char *name;
        bool admin;
        bool readFails;
        Deneme::Sonuc expected;
        QString error;
        QStringList shown;
        int bodies;
    };
    const QString unavailable = QStringLiteral("The service is currently unavailable.");
    const Case cases[] = {
        {"an administrator", true, false, Deneme::Sonuc::Tamam, {}, {"green: Kaydedildi!"}, 1},
        {"no administrator", false, false, Deneme::Sonuc::Yetkisiz, {}, {"red: Bu işlem için yönetici yetkisi gerekli"}, 0},
        {"the profile cannot be read", true, true, Deneme::Sonuc::Hata, unavailable, {"red: Hata: " + unavailable}, 0},
    };
    signIn();
    for (const Case &c : cases) {
        messages.clear();
        Iz izler;
        // Sets the signed-in user's role on each pass, so every case starts from the profile it
        // names.
        put(data::userDoc(me.uid), {{"rol", c.admin ? "admin" : "kullanici"}});
        // With reads failing, the role cannot be known even when the profile says admin. The
        // helper then returns Hata with the store's text and does not run the body, rather than
        // returning Yetkisiz.
        store.failReads = c.readFails;
        // `.adminOnly = true` puts the role check before the body: only the administrator case
        // runs it (bodies 1), and the busy flag is cleared in all three cases.
        const O o = run(calistir(&k, izler, sonuc(O(Deneme::Sonuc::Tamam)), {.name = "test", .adminOnly = true}));
        EXPECT_EQ(o.value, c.expected) << c.name;
        EXPECT_EQ(txt(o.error), txt(c.error)) << c.name;
        EXPECT_EQ(izler.govde, c.bodies) << c.name;
        EXPECT_EQ(snacks(messages), c.shown) << c.name;
        EXPECT_FALSE(k.yukleniyor()) << c.name;
    }
}

TEST_F(Operation, TypedFailuresBecomeTheOutcomeWithTheirText)
{
    struct Case {
        const char *name;
        std::function<void()> fail;
        QString error;
    };
    const Case cases[] = {
        {"a store error", [] { throw docstore::StoreError("permission-denied", "Missing or insufficient permissions."); },
         "Missing or insufficient permissions."},
        {"an account error", [] { throw auth::AuthError("network-request-failed", "Connection refused"); }, "Connection refused"},
    };
    for (const Case &c : cases) {
        messages.clear();
        // The throw happens inside the coroutine body. The helper turns StoreError and AuthError
        // into Hata, takes the exception's message as the error, and shows it as "Hata: <text>".
        const O o = run(calistir(&k, iz, [&c]() -> QCoro::Task<O> {
            c.fail();
            co_return O(Deneme::Sonuc::Tamam);
        }));
        EXPECT_EQ(o.value, Deneme::Sonuc::Hata) << c.name;
        EXPECT_EQ(txt(o.error), txt(c.error)) << c.name;
        EXPECT_EQ(snacks(messages), QStringList{"red: Hata: " + c.error}) << c.name;
        EXPECT_FALSE(k.yukleniyor()) << c.name;
    }
}

TEST_F(Operation, OtherFailuresReachTheCallerWithTheBusyFlagCleared)
{
    // The unreachable co_return makes the lambda a coroutine, so the exception surfaces while the
    // body is awaited.
    auto t = calistir(&k, iz, []() -> QCoro::Task<O> {
        throw std::runtime_error("a fault of the program");
        co_return O(Deneme::Sonuc::Tamam);
    });
    // Untyped exceptions pass through run to the caller. The busy flag is still cleared, `then` is
    // skipped and no message is shown.
    EXPECT_THROW(run(std::move(t)), std::runtime_error);
    EXPECT_FALSE(k.yukleniyor());
    EXPECT_EQ(iz.sonra, 0);
    EXPECT_EQ(snacks(messages), QStringList());
}

// The administrators' screens when the profile that holds the role cannot be read: the
// registration form shows its failure form with the error; the others stay silent, as
// they do for any failure. None says the user has no rights, and nothing is written.
TEST_F(Operation, AdminScreensOnAFailingProfileReadReportTheFailureNotMissingRights)
{
    const QString unavailable = QStringLiteral("The service is currently unavailable.");
    // The account and device are set up while reads still work; reads are made to fail only
    // afterwards, at the failReads line.
    me = run(data::createLocalUser(*local, auth, QStringLiteral("yonetici@example.com"), QStringLiteral("secret123"),
                                   QStringLiteral("Ad Soyad"), true, true));
    run(auth.signIn(QStringLiteral("yonetici@example.com"), QStringLiteral("secret123")));
    const QString code = QStringLiteral("ZUVEK-R1");
    run(data::registerDevice(*local, code, QStringLiteral("NEP"), 2));
    // A snapshot of the device document, used both to load the editor and to prove at the end that
    // the document did not change.
    const Map before = data(data::deviceDoc(code));
    store.failReads = true;

    admin::CihazEkleSekmeKontrol form;
    wire(form);
    form.setKod(QStringLiteral("ZUVEK-NEW"));
    form.setTip(QStringLiteral("NEP"));
    // The registration form alone reports the failure with the store's text, and it keeps the
    // typed code so the user can try again.
    EXPECT_EQ(run(form.cihazEkleAsync()), admin::AdminSonuc::Kayit::Hata);
    EXPECT_EQ(snacks(messages), QStringList{"red: Hata: " + unavailable});
    EXPECT_EQ(txt(form.kod()), "ZUVEK-NEW") << "the form keeps what was typed";

    messages.clear();
    admin::CihazDuzenleKontrol editor;
    wire(editor);
    editor.setProperty("kod", code);
    editor.setCihaz(before);
    editor.isimDegistir(QStringLiteral("role_1"), QStringLiteral("Salon"));
    QSignalSpy closed(&editor, &admin::CihazDuzenleKontrol::kapat);
    // A failed save keeps the sheet open: kapat is not emitted and the busy flag is cleared.
    EXPECT_EQ(run(editor.kaydetAsync()), admin::AdminSonuc::Duzenleme::Hata);
    EXPECT_EQ(closed.count(), 0) << "the sheet stays open with the edit";
    EXPECT_FALSE(editor.yukleniyor());

    admin::TumCihazlarKontrol all;
    wire(all);
    EXPECT_EQ(run(all.cihazSilAsync(code)), admin::AdminSonuc::Silme::Hata);

    admin::KullaniciYonetimi users;
    wire(users);
    EXPECT_EQ(run(users.adminYapAsync(me.uid, true)), admin::KullaniciSonuc::Rol::Hata);
    // The user administration keeps the failure text in sonHata instead of showing a message.
    EXPECT_EQ(txt(users.sonHata()), txt(unavailable));
    EXPECT_EQ(run(users.kullaniciyiSilAsync(me.uid)), admin::KullaniciSonuc::Silme::Hata);
    EXPECT_EQ(run(users.epostaGuncelleAsync(me.uid, QStringLiteral("yeni@example.com"))), admin::KullaniciSonuc::Eposta::Hata);

    EXPECT_EQ(snacks(messages), QStringList()) << "the editor, the list and the user administration stay silent";
    EXPECT_EQ(store.writes, QStringList()) << "nothing was written";
    // Reads are restored only so that the device document can be compared with the snapshot.
    store.failReads = false;
    EXPECT_EQ(data(data::deviceDoc(code)), before);
}

} // namespace
} // namespace zuvek::test

#include "operation_test.moc"
