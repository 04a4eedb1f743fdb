// The account controllers when a step fails in a way the real services cannot be made to
// fail on demand (a refused profile change, a dropped connection, a refused database write),
// and a sign-up whose screen goes away in the middle.

#include "fakeauth.h"
#include "storefixture.h"

#include "account/dogrulamakontrol.h"
#include "account/hesapayarlarikontrol.h"
#include "account/kayitkontrol.h"

#include <QThreadPool>

namespace zuvek::test {
namespace {

using account::DogrulamaKontrol;
using account::HesapAyarlariKontrol;
using account::KayitKontrol;
using auth::AuthError;

// This fixture adds the fake account service to StoreFixture. wireFake puts a controller on the
// fake together with the fixture's real store and message route, while the inherited wire uses the
// embedded accounts.
class HesapHatalari : public StoreFixture {
protected:
    FakeAuth fake;
    // fakeServices is declared after fake so the address it takes refers to a constructed member.
    // store, ayarlar and mesajlar come from the base class and already exist.
    ui::Services fakeServices{&store, &fake, &ayarlar, &mesajlar};

    // The controller on the fake account service, the real store and the message route.
    void wireFake(ui::Controller &controller) { controller.setServisler(&fakeServices); }
    // Every sign-up field gets a value, with matching nine-character passwords, so the form checks
    // pass and the flow reaches the service.
    void fillSignUp(QObject &k)
    {
        k.setProperty("ad", QStringLiteral("Ayşe"));
        k.setProperty("soyad", QStringLiteral("Kaya"));
        k.setProperty("email", QStringLiteral("ayse@example.com"));
        k.setProperty("sifre", QStringLiteral("secret123"));
        k.setProperty("sifreTekrar", QStringLiteral("secret123"));
    }
    // The fake is signed in directly, not through a controller, with a named but unverified user;
    // this counts as one signInCalls.
    void signInFake()
    {
        fake.signInUser = auth::User{QStringLiteral("u1"), QStringLiteral("ayse@example.com"), QStringLiteral("Ayşe Kaya"), {}, false};
        run(fake.signIn(QStringLiteral("ayse@example.com"), QStringLiteral("secret123")));
    }
};

// Each case refuses one step of sign-up: creation, naming or the verification mail. All end as
// DigerHata with one 'Bir hata oluştu' message, no store write and no tamamlandi, and only a
// refused creation leaves no signed-in user.
TEST_F(HesapHatalari, SignUpStepRefusedAfterTheAccountExistsWritesNoProfile)
{
    struct Case {
        const char *name;
        std::optional<AuthError> create, naming, mail;
        bool accountStays;
    };
    const AuthError refusal(QStringLiteral("too-many-requests"), QStringLiteral("Try again later."));
    const Case cases[] = {
        {"creation refused with another code", AuthError(QStringLiteral("operation-not-allowed"), QStringLiteral("x")), {}, {},
         false},
        {"display name refused", {}, refusal, {}, true},
        {"verification mail refused", {}, {}, refusal, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is reset: messages are cleared, the fake is signed out, and all three error
        // slots are overwritten so an earlier case's refusal never lingers.
        messages.clear();
        run(fake.signOut());
        fake.createError = c.create;
        fake.displayNameError = c.naming;
        fake.verificationError = c.mail;
        KayitKontrol k;
        wireFake(k);
        fillSignUp(k);
        QSignalSpy done(&k, &KayitKontrol::tamamlandi);
        // run hands back the task's result, which is the Sonuc the sign-up ended with.
        EXPECT_EQ(run(k.kayitAsync()), KayitKontrol::Sonuc::DigerHata);
        EXPECT_EQ(txt(snacks(messages)), txt(QStringList{"red: Bir hata oluştu"}));
        EXPECT_EQ(txt(store.writes), txt(QStringList{}));
        EXPECT_EQ(done.count(), 0);
        EXPECT_FALSE(k.yukleniyor());
        EXPECT_EQ(fake.currentUser().has_value(), c.accountStays) << "earlier steps are not undone";
    }
}

TEST_F(HesapHatalari, SignUpProfileWriteRefusedEndsWithoutAMessage)
{
    // With failNthWrite(1) set, the profile document is never written (checked below), so the
    // sign-up ends as Hata and shows no message.
    store.failNthWrite(1);
    KayitKontrol k;
    wire(k); // the real embedded accounts
    fillSignUp(k);
    QSignalSpy done(&k, &KayitKontrol::tamamlandi);
    EXPECT_EQ(run(k.kayitAsync()), KayitKontrol::Sonuc::Hata);
    EXPECT_EQ(txt(snacks(messages)), txt(QStringList{}));
    EXPECT_EQ(done.count(), 0);
    EXPECT_FALSE(k.yukleniyor());
    const auto user = auth.currentUser();
    ASSERT_TRUE(user) << "the account stays created and signed in";
    EXPECT_EQ(txt(user->displayName), "Ayşe Kaya");
    // Account creation, naming and the verification mail all ran before the failed write, and none
    // of them is undone.
    EXPECT_EQ(auth.mail().size(), 1);
    EXPECT_FALSE(exists(data::userDoc(user->uid)));
}

// The controller starts sign-up, ignores a second press, and is deleted while the account is still
// being created. The flow must still go on to write the profile without it.
TEST_F(HesapHatalari, SignUpRunsOnceAndGoesOnWhenTheFormIsDestroyedInTheMiddle)
{
    auto *k = new KayitKontrol;
    wire(*k); // the real embedded accounts: creating the account waits for the password hash
    fillSignUp(*k);
    k->kayit();
    ASSERT_TRUE(k->yukleniyor());
    ASSERT_FALSE(auth.currentUser()) << "still creating the account";
    k->kayit(); // a second press while it runs does nothing
    delete k; // the gate replaced the screens
    // The first store write shows that the flow got past account creation to the profile.
    ASSERT_TRUE(waitUntil([&] { return !store.writes.isEmpty(); }));
    // Whatever else was started has hashed its password and answered by now.
    QThreadPool::globalInstance()->waitForDone();
    // Ten rounds of event processing let continuations queued by the finished pool work run before
    // the checks.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    const auto user = auth.currentUser();
    ASSERT_TRUE(user);
    EXPECT_EQ(txt(user->displayName), "Ayşe Kaya");
    // Exactly one verification message shows that the second press started no second sign-up.
    EXPECT_EQ(auth.mail().size(), 1);
    EXPECT_EQ(txt(data(data::userDoc(user->uid)).value("ad").toString()), "Ayşe Kaya");
    // No message is shown either, although the controller that would report is gone.
    EXPECT_EQ(txt(snacks(messages)), txt(QStringList{}));
}

// These cases cover a reload that fails during the check. A network-request-failed code gives
// BaglantiHatasi with a message, an exception that is not an AuthError leaves kontrolAsync
// silently, and another AuthError code counts as not verified. In every case yukleniyor turns on
// and off, and dogrulandi never fires.
TEST_F(HesapHatalari, VerificationCheckWhenTheReloadFails)
{
    struct Case {
        const char *name;
        std::optional<AuthError> error;
        bool other;
        DogrulamaKontrol::Sonuc sonuc;
        const char *snack;
    };
    const Case cases[] = {
        {"no connection", AuthError(QStringLiteral("network-request-failed"), QStringLiteral("x")), false,
         DogrulamaKontrol::Sonuc::BaglantiHatasi, "red: Bağlantı hatası"},
        // Not a failure of the account service: it reaches the caller, the screen says nothing.
        {"another failure", {}, true, DogrulamaKontrol::Sonuc::Hata, nullptr},
        // The service answered: the address is not known to be verified.
        {"session gone", AuthError(QStringLiteral("user-token-expired"), QStringLiteral("x")), false,
         DogrulamaKontrol::Sonuc::Dogrulanmadi, "red: Mail henüz doğrulanmadı"},
    };
    // One sign-in serves all cases, and only the reload failure changes between them.
    signInFake();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        fake.reloadError = c.error;
        fake.reloadThrowsOther = c.other;
        DogrulamaKontrol k;
        wireFake(k);
        QSignalSpy verified(&k, &DogrulamaKontrol::dogrulandi);
        QSignalSpy busy(&k, &DogrulamaKontrol::yukleniyorChanged);
        if (c.other)
            EXPECT_THROW(run(k.kontrolAsync()), std::runtime_error);
        else
            EXPECT_EQ(run(k.kontrolAsync()), c.sonuc);
        EXPECT_EQ(txt(snacks(messages)), txt(c.snack ? QStringList{QString::fromUtf8(c.snack)} : QStringList()));
        EXPECT_FALSE(k.yukleniyor());
        // Two changes are expected even when kontrolAsync throws, because the busy flag is still
        // turned back off.
        EXPECT_EQ(busy.count(), 2);
        EXPECT_EQ(verified.count(), 0);
    }
}

// A refused resend leaves mailGonderildi false, so the button stays usable. Once the refusal is
// removed, a second press through tekrarGonder sends the mail.
TEST_F(HesapHatalari, ResendRefusedKeepsTheButtonUsable)
{
    signInFake();
    fake.verificationError = AuthError(QStringLiteral("too-many-requests"), QStringLiteral("x"));
    DogrulamaKontrol k;
    wireFake(k);
    EXPECT_EQ(run(k.tekrarGonderAsync()), DogrulamaKontrol::Sonuc::Gonderilemedi);
    EXPECT_EQ(txt(snacks(messages)), txt(QStringList{"red: Mail gönderilemedi"}));
    EXPECT_FALSE(k.mailGonderildi());

    fake.verificationError.reset();
    // tekrarGonder is not awaited here, so the waitUntil below gives the send time to finish.
    k.tekrarGonder(); // the button still acts
    ASSERT_TRUE(waitUntil([&] { return k.mailGonderildi(); }));
    EXPECT_EQ(fake.verificationCalls, 2);
    // messages was not cleared, so both snacks appear in the order they were shown.
    EXPECT_EQ(txt(snacks(messages)), txt(QStringList{"red: Mail gönderilemedi", "green: Mail gönderildi!"}));
}

// A refusal at any settings step with this code gives AuthHatasi and a message of 'Hata: '
// followed by the service's own text. A reload failure that is not an AuthError propagates with no
// message. kaydedildi never fires, so the screen stays open.
TEST_F(HesapHatalari, SettingsShowTheServicesTextForOtherErrors)
{
    struct Case {
        const char *name;
        std::optional<AuthError> photo, naming, password, reload;
        bool reloadOther;
        HesapAyarlariKontrol::Sonuc sonuc;
        QStringList snacks;
    };
    // The second AuthError argument is the text that appears after the 'red: Hata: ' prefix in the
    // expected snack.
    const AuthError refusal(QStringLiteral("too-many-requests"), QStringLiteral("Çok fazla deneme; biraz sonra yeniden deneyin."));
    const QStringList shown{QStringLiteral("red: Hata: Çok fazla deneme; biraz sonra yeniden deneyin.")};
    const Case cases[] = {
        {"icon refused", refusal, {}, {}, {}, false, HesapAyarlariKontrol::Sonuc::AuthHatasi, shown},
        {"name refused", {}, refusal, {}, {}, false, HesapAyarlariKontrol::Sonuc::AuthHatasi, shown},
        {"password refused", {}, {}, refusal, {}, false, HesapAyarlariKontrol::Sonuc::AuthHatasi, shown},
        {"reload refused", {}, {}, {}, refusal, false, HesapAyarlariKontrol::Sonuc::AuthHatasi, shown},
        {"reload fails otherwise: reaches the caller, no message", {}, {}, {}, {}, true, HesapAyarlariKontrol::Sonuc::Hata, {}},
    };
    signInFake();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        fake.photoError = c.photo;
        fake.displayNameError = c.naming;
        fake.passwordError = c.password;
        fake.reloadError = c.reload;
        fake.reloadThrowsOther = c.reloadOther;
        HesapAyarlariKontrol k;
        wireFake(k);
        // A new name and a new password give the name and password steps something to save.
        k.setProperty("ad", QStringLiteral("Ali Veli"));
        k.setProperty("sifre", QStringLiteral("yeni-sifre-9"));
        QSignalSpy saved(&k, &HesapAyarlariKontrol::kaydedildi);
        if (c.reloadOther)
            EXPECT_THROW(run(k.kaydetAsync()), std::runtime_error);
        else
            EXPECT_EQ(run(k.kaydetAsync()), c.sonuc);
        EXPECT_EQ(txt(snacks(messages)), txt(c.snacks));
        EXPECT_EQ(saved.count(), 0) << "the screen stays open";
        EXPECT_FALSE(k.yukleniyor());
    }
}

} // namespace
} // namespace zuvek::test
