// Sign-up, the verification check and resend, the password reset request and the account
// settings, each driven through its controller against the real account service and store.

#include "hesapkontrol_suite.h"
#include "storefixture.h"

#include "account/dogrulamakontrol.h"
#include "account/hesapayarlarikontrol.h"
#include "account/kayitkontrol.h"
#include "account/sifresifirlamakontrol.h"
#include "data/paths.h"
#include "data/sequences.h"

namespace zuvek::test {
namespace {

using account::DogrulamaKontrol;
using account::HesapAyarlariKontrol;
using account::KayitKontrol;
using account::SifreSifirlamaKontrol;

const QString kPassword = QStringLiteral("eski-şifre-1");

// The code of the AuthError the operation failed with; empty when it succeeded.
template<typename T>
std::string failureOf(QCoro::Task<T> task)
{
    // The task runs to completion and its AuthError code is reported, for example
    // 'invalid-credential' for a wrong password. An exception of any other type is not caught here
    // and fails the calling test.
    try {
        run(std::move(task));
        return {};
    } catch (const auth::AuthError &e) {
        return e.code().toStdString();
    }
}

// Ten rounds of event processing handle work that was queued without a handle to wait on.
void drain()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// The parameter's factory builds the backend, the backend builds the account service and store,
// and handle bundles them with the fixture's ayarlar and mesajlar. No test starts before the
// account service reports isReady.
void HesapKontrolSuite::SetUp()
{
    backend = GetParam().make();
    services = backend->makeServices();
    auth = services.auth.get();
    store = services.store.get();
    handle = std::make_unique<ui::Services>(store, auth, &ayarlar, &mesajlar);
    ASSERT_TRUE(waitUntil([&] { return auth->isReady(); }));
}

// Teardown runs in reverse dependency order: handle holds raw pointers to store and auth, so it
// goes first. drain then handles events posted while they were destroyed.
void HesapKontrolSuite::TearDown()
{
    handle.reset();
    services.store.reset();
    services.auth.reset();
    drain();
}

void HesapKontrolSuite::wire(ui::Controller &controller)
{
    controller.setServisler(handle.get());
}

// An account is created under a fresh address and left signed in, and it is named only when a name
// is given. The address is returned for later sign-ins.
QString HesapKontrolSuite::signedInAccount(const QString &tag, const QString &password, const QString &name)
{
    const QString email = backend->uniqueEmail(tag);
    run(auth->createAccount(email, password));
    if (!name.isEmpty())
        run(auth->updateDisplayName(name));
    return email;
}

QStringList HesapKontrolSuite::shown() const
{
    return snacks(messages);
}

// ---- sign-up ---------------------------------------------------------------------------

TEST_P(HesapKontrolSuite, SignUpCreatesTheSignedInAccountNamesItMailsItAndWritesTheProfile)
{
    // Sign-up with padded fields must create the account signed in, name it from the trimmed first
    // and last names, send one verification mail and write a profile document. tamamlandi fires
    // once and nothing is shown.
    const QString email = backend->uniqueEmail(QStringLiteral("Kayit.Ol"));
    KayitKontrol k;
    wire(k);
    k.setProperty("ad", QStringLiteral("  Ayşe "));
    k.setProperty("soyad", QStringLiteral(" Kaya  "));
    // The address gets spaces on both sides, and the profile must store it trimmed but with the
    // letter case from uniqueEmail.
    k.setProperty("email", QStringLiteral("  ") + email + QStringLiteral(" "));
    k.setProperty("sifre", QStringLiteral("gizli6")); // six characters: the shortest accepted
    k.setProperty("sifreTekrar", QStringLiteral("gizli6"));
    QSignalSpy done(&k, &KayitKontrol::tamamlandi);

    EXPECT_EQ(run(k.kayitAsync()), KayitKontrol::Sonuc::KayitOldu);

    const auto user = auth->currentUser();
    ASSERT_TRUE(user) << "the new account is signed in";
    EXPECT_EQ(txt(user->displayName), "Ayşe Kaya");
    EXPECT_FALSE(user->emailVerified);
    EXPECT_EQ(txt(backend->mailKinds(email)), txt(QStringList{"verify"}));
    // The profile is read straight from the store, under the new account's uid.
    const DocumentSnapshot profile = run(store->get(data::userDoc(user->uid)));
    ASSERT_TRUE(profile.exists);
    EXPECT_EQ(txt(profile.get("ad").toString()), "Ayşe Kaya");
    EXPECT_EQ(txt(profile.get("email").toString()), txt(email)) << "trimmed, letter case as typed";
    EXPECT_EQ(txt(profile.get("rol").toString()), "user");
    EXPECT_TRUE(profile.get("olusturma_tarihi").isTimestamp());
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(txt(shown()), txt(QStringList{}));
    EXPECT_FALSE(k.yukleniyor());
    // The password went through as typed (nothing to trim here).
    run(auth->signOut());
    EXPECT_EQ(failureOf(auth->signIn(email, QStringLiteral("gizli6"))), "");
}

// Form checks run in a fixed order: an empty field first, then a password mismatch, then the
// length. For example, 'abc'/'abd' with an empty first name gives EksikAlan, and with all fields
// filled gives SifrelerFarkli. None of the checks sets yukleniyor or reaches the service.
TEST_P(HesapKontrolSuite, SignUpFormChecksStopBeforeAnyCall)
{
    struct Case {
        const char *name;
        QString ad, soyad, email, sifre, sifreTekrar;
        KayitKontrol::Sonuc sonuc;
        const char *snack;
    };
    const QString e = QStringLiteral("@");
    const Case cases[] = {
        {"first name empty", "", "Kaya", e, "secret1", "secret1", KayitKontrol::Sonuc::EksikAlan, "red: Lütfen tüm alanları doldurun"},
        {"surname empty", "Ayşe", "", e, "secret1", "secret1", KayitKontrol::Sonuc::EksikAlan, "red: Lütfen tüm alanları doldurun"},
        {"address empty", "Ayşe", "Kaya", "", "secret1", "secret1", KayitKontrol::Sonuc::EksikAlan, "red: Lütfen tüm alanları doldurun"},
        {"password empty", "Ayşe", "Kaya", e, "", "secret1", KayitKontrol::Sonuc::EksikAlan, "red: Lütfen tüm alanları doldurun"},
        {"repetition empty", "Ayşe", "Kaya", e, "secret1", "", KayitKontrol::Sonuc::EksikAlan, "red: Lütfen tüm alanları doldurun"},
        {"empty field is told before a mismatch", "", "Kaya", e, "abc", "abd", KayitKontrol::Sonuc::EksikAlan, "red: Lütfen tüm alanları doldurun"},
        {"one character differs", "Ayşe", "Kaya", e, "secret1", "secret2", KayitKontrol::Sonuc::SifrelerFarkli, "red: Şifreler eşleşmiyor"},
        {"trailing space differs", "Ayşe", "Kaya", e, "secret1", "secret1 ", KayitKontrol::Sonuc::SifrelerFarkli, "red: Şifreler eşleşmiyor"},
        {"mismatch is told before the length", "Ayşe", "Kaya", e, "abc", "abd", KayitKontrol::Sonuc::SifrelerFarkli, "red: Şifreler eşleşmiyor"},
        {"five characters", "Ayşe", "Kaya", e, "abcde", "abcde", KayitKontrol::Sonuc::SifreKisa, "red: Şifre en az 6 karakter"},
        // Six UTF-16 units, three characters.
        {"three characters outside the basic plane", "Ayşe", "Kaya", e, "🔑🔑🔑", "🔑🔑🔑", KayitKontrol::Sonuc::SifreKisa,
         "red: Şifre en az 6 karakter"},
        {"fields of spaces are not empty", "   ", "  ", "   ", "abcde", "abcde", KayitKontrol::Sonuc::SifreKisa, "red: Şifre en az 6 karakter"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        // "@" stands for a fresh address, so that a call would leave a trace.
        const QString email = c.email == e ? backend->uniqueEmail(QStringLiteral("form")) : c.email;
        KayitKontrol k;
        wire(k);
        k.setProperty("ad", c.ad);
        k.setProperty("soyad", c.soyad);
        k.setProperty("email", email);
        k.setProperty("sifre", c.sifre);
        k.setProperty("sifreTekrar", c.sifreTekrar);
        QSignalSpy busy(&k, &KayitKontrol::yukleniyorChanged);
        QSignalSpy done(&k, &KayitKontrol::tamamlandi);
        EXPECT_EQ(run(k.kayitAsync()), c.sonuc);
        EXPECT_EQ(txt(shown()), txt(QStringList{QString::fromUtf8(c.snack)}));
        EXPECT_FALSE(auth->currentUser()) << "no account was created";
        // A blank address has no mail to look up, so the outbox is checked only for non-blank
        // ones.
        if (!email.trimmed().isEmpty()) {
            EXPECT_EQ(txt(backend->mailKinds(email)), txt(QStringList{}));
        }
        // There is no busy change at all, because the checks fail before yukleniyor is ever set.
        EXPECT_EQ(busy.count(), 0);
        EXPECT_EQ(done.count(), 0);
    }
}

// These refusals come from the service after the form passes. They cover an address already taken,
// matched without letter case; a malformed address; and a password long enough only with its
// spaces, since '  abc  ' is seven characters as typed but three once trimmed.
TEST_P(HesapKontrolSuite, SignUpShowsTheServicesRefusals)
{
    // The taken account is created and then signed out, so each case starts with no current user.
    const QString taken = backend->uniqueEmail(QStringLiteral("taken"));
    run(auth->createAccount(taken, kPassword));
    run(auth->signOut());

    struct Case {
        const char *name;
        QString email, sifre;
        KayitKontrol::Sonuc sonuc;
        const char *snack;
    };
    const Case cases[] = {
        {"address in use, typed in another case", taken.toUpper(), "secret1", KayitKontrol::Sonuc::EpostaKullanimda,
         "red: Bu e-posta kullanımda"},
        {"malformed address", "ali@@example.com", "secret1", KayitKontrol::Sonuc::GecersizEposta, "red: Geçersiz e-posta"},
        // Seven characters as typed pass the form; the service gets the three in the middle.
        {"password of spaces around a short core", backend->uniqueEmail(QStringLiteral("weak")), "  abc  ",
         KayitKontrol::Sonuc::ZayifSifre, "red: Şifre çok zayıf"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        KayitKontrol k;
        wire(k);
        k.setProperty("ad", QStringLiteral("Ali"));
        k.setProperty("soyad", QStringLiteral("Veli"));
        k.setProperty("email", c.email);
        k.setProperty("sifre", c.sifre);
        k.setProperty("sifreTekrar", c.sifre);
        QSignalSpy done(&k, &KayitKontrol::tamamlandi);
        EXPECT_EQ(run(k.kayitAsync()), c.sonuc);
        EXPECT_EQ(txt(shown()), txt(QStringList{QString::fromUtf8(c.snack)}));
        // A refused sign-up leaves nobody signed in.
        EXPECT_FALSE(auth->currentUser());
        EXPECT_FALSE(k.yukleniyor());
        EXPECT_EQ(done.count(), 0);
    }
}

// ---- verification ----------------------------------------------------------------------

TEST_P(HesapKontrolSuite, VerificationCheckBeforeAndAfterFollowingTheLink)
{
    // The check reports Dogrulanmadi before the link is followed and Dogrulandi after it, with the
    // same uid and no new sign-in.
    const QString email = signedInAccount(QStringLiteral("dogrula"), kPassword);
    run(auth->sendEmailVerification());
    const QString uid = auth->currentUser()->uid;
    DogrulamaKontrol k;
    wire(k);
    // Both sides are lower-cased, so letter case does not decide the match.
    EXPECT_EQ(txt(k.email().toLower()), txt(email.toLower()));
    QSignalSpy verified(&k, &DogrulamaKontrol::dogrulandi);
    QSignalSpy busy(&k, &DogrulamaKontrol::yukleniyorChanged);

    EXPECT_EQ(run(k.kontrolAsync()), DogrulamaKontrol::Sonuc::Dogrulanmadi);
    EXPECT_EQ(txt(shown()), txt(QStringList{"red: Mail henüz doğrulanmadı"}));
    EXPECT_FALSE(k.yukleniyor()) << "the button is usable again at once";
    // Two changes are expected: the busy flag went on for the check and then off again.
    EXPECT_EQ(busy.count(), 2);
    EXPECT_EQ(verified.count(), 0);

    // The backend applies the newest verification code sent to this address.
    backend->followVerificationLink(email);
    messages.clear();
    EXPECT_EQ(run(k.kontrolAsync()), DogrulamaKontrol::Sonuc::Dogrulandi);
    EXPECT_EQ(verified.count(), 1);
    EXPECT_EQ(txt(shown()), txt(QStringList{}));
    EXPECT_FALSE(k.yukleniyor());
    const auto user = auth->currentUser();
    ASSERT_TRUE(user) << "no new sign-in needed";
    EXPECT_EQ(txt(user->uid), txt(uid));
    EXPECT_TRUE(user->emailVerified);
}

// A resend adds a second verification mail and sets mailGonderildi. A further press is ignored,
// adding neither a mail nor a message.
TEST_P(HesapKontrolSuite, ResendSendsAnotherMailOnceAndDisablesItself)
{
    const QString email = signedInAccount(QStringLiteral("tekrar"), kPassword);
    run(auth->sendEmailVerification());
    DogrulamaKontrol k;
    wire(k);
    EXPECT_EQ(run(k.tekrarGonderAsync()), DogrulamaKontrol::Sonuc::Gonderildi);
    EXPECT_EQ(txt(shown()), txt(QStringList{"green: Mail gönderildi!"}));
    EXPECT_TRUE(k.mailGonderildi());
    EXPECT_EQ(txt(backend->mailKinds(email)), txt(QStringList{"verify", "verify"}));

    k.tekrarGonder(); // the button, now disabled
    // tekrarGonder does not return the send, so events are drained to let any started send finish
    // before counting.
    drain();
    EXPECT_EQ(txt(backend->mailKinds(email)), txt(QStringList{"verify", "verify"}));
    EXPECT_EQ(shown().size(), 1);
}

// ---- password reset --------------------------------------------------------------------

TEST_P(HesapKontrolSuite, ResetRequestRefusals)
{
    // An empty field stops with EksikAlan before any busy change. Spaces pass that check and go to
    // the service trimmed to nothing, which ends as AuthHatasi after two busy changes, the same as
    // a malformed address.
    struct Case {
        const char *name;
        QString email;
        SifreSifirlamaKontrol::Sonuc sonuc;
        const char *snack;
    };
    const Case cases[] = {
        {"empty field: no request", "", SifreSifirlamaKontrol::Sonuc::EksikAlan, "red: E-posta giriniz"},
        {"spaces pass the check and go as the empty text", "   ", SifreSifirlamaKontrol::Sonuc::AuthHatasi, "red: Hata oluştu"},
        {"malformed address", "ali@example", SifreSifirlamaKontrol::Sonuc::AuthHatasi, "red: Hata oluştu"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        SifreSifirlamaKontrol k;
        wire(k);
        k.setProperty("email", c.email);
        QSignalSpy busy(&k, &SifreSifirlamaKontrol::yukleniyorChanged);
        EXPECT_EQ(run(k.gonderAsync()), c.sonuc);
        EXPECT_EQ(txt(shown()), txt(QStringList{QString::fromUtf8(c.snack)}));
        EXPECT_FALSE(k.gonderildi()) << "the form stays";
        EXPECT_FALSE(k.yukleniyor());
        EXPECT_EQ(busy.count(), c.sonuc == SifreSifirlamaKontrol::Sonuc::EksikAlan ? 0 : 2);
    }
}

// The reset request trims the address, so the reset mail reaches the account and gonderildi turns
// true once. The code in that mail then replaces the old password with the new one.
TEST_P(HesapKontrolSuite, ResetMailGoesToTheTrimmedAddressAndItsCodeSetsTheNewPassword)
{
    const QString email = signedInAccount(QStringLiteral("sifirla"), kPassword);
    run(auth->signOut());
    SifreSifirlamaKontrol k;
    wire(k);
    k.setProperty("email", QStringLiteral(" ") + email + QStringLiteral("  "));
    QSignalSpy confirmation(&k, &SifreSifirlamaKontrol::gonderildiChanged);

    EXPECT_EQ(run(k.gonderAsync()), SifreSifirlamaKontrol::Sonuc::Gonderildi);
    EXPECT_TRUE(k.gonderildi());
    EXPECT_EQ(confirmation.count(), 1);
    EXPECT_FALSE(k.yukleniyor());
    EXPECT_EQ(txt(shown()), txt(QStringList{}));
    EXPECT_EQ(txt(backend->mailKinds(email)), txt(QStringList{"reset"}));

    const QString fresh = QStringLiteral("yeni-şifre-2");
    backend->applyResetCode(email, fresh);
    // After the reset, the old password fails with invalid-credential and the new one succeeds.
    EXPECT_EQ(failureOf(auth->signIn(email, kPassword)), "invalid-credential");
    EXPECT_EQ(failureOf(auth->signIn(email, fresh)), "");
}

// ---- account settings ------------------------------------------------------------------

TEST_P(HesapKontrolSuite, SettingsStartFromTheProfileAndSaveTheIconAndNameOnly)
{
    const QString email = signedInAccount(QStringLiteral("ayarlar"), kPassword, QStringLiteral("Ayşe Kaya"));
    const QString uid = auth->currentUser()->uid;
    // The profile document is written with the original name so the test can show that the save
    // leaves it unchanged.
    run(data::writeSignUpProfile(*store, uid, QStringLiteral("Ayşe Kaya"), email));

    // A new controller starts from the signed-in user: ad comes from the display name, the icon is
    // the default 👤 when there is no photo address, and sifre is empty.
    HesapAyarlariKontrol k;
    wire(k);
    EXPECT_EQ(txt(k.property("ad").toString()), "Ayşe Kaya");
    EXPECT_EQ(txt(k.secilenEmoji()), "👤") << "no photo address yet";
    EXPECT_EQ(txt(k.email().toLower()), txt(email.toLower()));
    EXPECT_EQ(txt(k.property("sifre").toString()), "");
    QSignalSpy saved(&k, &HesapAyarlariKontrol::kaydedildi);

    // Untouched but for the name: the default icon is written all the same.
    k.setProperty("ad", QStringLiteral("  Ayşe Yılmaz "));
    // Only the name changed, trimmed from '  Ayşe Yılmaz ' to 'Ayşe Yılmaz', yet the icon is
    // written as 'emoji:👤' anyway.
    EXPECT_EQ(run(k.kaydetAsync()), HesapAyarlariKontrol::Sonuc::Kaydedildi);
    EXPECT_EQ(txt(shown()), txt(QStringList{"green: Kaydedildi!"}));
    EXPECT_EQ(saved.count(), 1);
    EXPECT_FALSE(k.yukleniyor());

    // Kept by the service, not only in this session.
    run(auth->signOut());
    // Signing in again reads back what the account service stored, not the controller's session
    // state.
    const auth::User again = run(auth->signIn(email, kPassword));
    EXPECT_EQ(txt(again.photoUrl), "emoji:👤");
    EXPECT_EQ(txt(again.displayName), "Ayşe Yılmaz");
    EXPECT_EQ(txt(run(store->get(data::userDoc(uid))).get("ad").toString()), "Ayşe Kaya")
        << "the profile document keeps its older name";

    // The next opening starts from the saved profile.
    HesapAyarlariKontrol next;
    wire(next);
    EXPECT_EQ(txt(next.property("ad").toString()), "Ayşe Yılmaz");
    EXPECT_EQ(txt(next.secilenEmoji()), "👤");
}

// Every offered icon, including those that join two emoji with U+200D, must be saved and read back
// as the whole sequence, not cut at the joiner.
TEST_P(HesapKontrolSuite, EveryIconRoundTripsAsTheWholeSequence)
{
    signedInAccount(QStringLiteral("simge"), kPassword, QStringLiteral("Ali Veli"));
    // The zero-width joiner combines the emoji on either side into one displayed icon.
    const QString zwj(QChar(0x200D));
    const QString icons[] = {
        QStringLiteral("🦊"),
        QStringLiteral("🧑") + zwj + QStringLiteral("💻"),
        QStringLiteral("👨") + zwj + QStringLiteral("💼"),
        QStringLiteral("👩") + zwj + QStringLiteral("💼"),
        QStringLiteral("🧑") + zwj + QStringLiteral("🎨"),
        QStringLiteral("🧑") + zwj + QStringLiteral("🔧"),
        QStringLiteral("🧑") + zwj + QStringLiteral("🚀"),
    };
    for (const QString &icon : icons) {
        SCOPED_TRACE(txt(icon));
        HesapAyarlariKontrol k;
        wire(k);
        k.sec(icon);
        EXPECT_EQ(txt(k.secilenEmoji()), txt(icon)) << "offered as one icon";
        EXPECT_EQ(run(k.kaydetAsync()), HesapAyarlariKontrol::Sonuc::Kaydedildi);
        // The save reloads the profile from the service.
        EXPECT_EQ(txt(auth->currentUser()->photoUrl), txt(QStringLiteral("emoji:") + icon));
        // A fresh controller reads the icon back from the service's photo address.
        HesapAyarlariKontrol reopened;
        wire(reopened);
        EXPECT_EQ(txt(reopened.secilenEmoji()), txt(icon));
    }
}

// Each case gives a new signed-in account the 🦊 icon, a name and a password. The icon and name are
// kept even when the password step fails, and an empty name keeps the old one. The password is
// trimmed before it is sent, but its length is checked as typed.
TEST_P(HesapKontrolSuite, SettingsNameAndPasswordFields)
{
    struct Case {
        const char *name;
        QString ad, sifre;
        HesapAyarlariKontrol::Sonuc sonuc;
        const char *snack;          // the whole text, or its start when `snackPrefix`
        bool snackPrefix;
        const char *displayName;    // afterwards
        QString signsInWith;        // and none of the other two
    };
    const QString fresh = QStringLiteral("yeni-sifre-9");
    const Case cases[] = {
        {"empty name keeps the old one", "", "", HesapAyarlariKontrol::Sonuc::Kaydedildi, "green: Kaydedildi!", false,
         "Ayşe Kaya", kPassword},
        {"five characters: icon and name saved, password not", "Ali Veli", "abcde", HesapAyarlariKontrol::Sonuc::SifreKisa,
         "red: Şifre en az 6 karakter", false, "Ali Veli", kPassword},
        {"three characters outside the basic plane are short", "Ali Veli", "🔑🔑🔑", HesapAyarlariKontrol::Sonuc::SifreKisa,
         "red: Şifre en az 6 karakter", false, "Ali Veli", kPassword},
        {"spaces around the password are dropped", "Ali Veli", "  " + fresh + " ", HesapAyarlariKontrol::Sonuc::Kaydedildi,
         "green: Kaydedildi!", false, "Ali Veli", fresh},
        // Six as typed passes the form; the service refuses the four in the middle.
        {"length counted with the spaces", "Ali Veli", " abcd ", HesapAyarlariKontrol::Sonuc::AuthHatasi, "red: Hata: ", true,
         "Ali Veli", kPassword},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        // The previous case's account is signed out so signedInAccount starts clean.
        if (auth->currentUser())
            run(auth->signOut());
        const QString email = signedInAccount(QStringLiteral("alanlar"), kPassword, QStringLiteral("Ayşe Kaya"));
        HesapAyarlariKontrol k;
        wire(k);
        k.sec(QStringLiteral("🦊"));
        k.setProperty("ad", c.ad);
        k.setProperty("sifre", c.sifre);
        QSignalSpy saved(&k, &HesapAyarlariKontrol::kaydedildi);
        EXPECT_EQ(run(k.kaydetAsync()), c.sonuc);
        const QStringList snacksShown = shown();
        ASSERT_EQ(snacksShown.size(), 1);
        // For a service refusal only the prefix is fixed, and the rest is the service's own text.
        if (c.snackPrefix) {
            EXPECT_TRUE(snacksShown[0].startsWith(QString::fromUtf8(c.snack))) << txt(snacksShown[0]);
            EXPECT_GT(snacksShown[0].size(), QString::fromUtf8(c.snack).size()) << "the service's message follows";
        } else {
            EXPECT_EQ(txt(snacksShown[0]), c.snack);
        }
        EXPECT_EQ(saved.count(), c.sonuc == HesapAyarlariKontrol::Sonuc::Kaydedildi ? 1 : 0);
        EXPECT_FALSE(k.yukleniyor());

        run(auth->signOut());
        // Exactly one of the three candidates must sign in. For example, when signsInWith is
        // fresh, the padded form fails, which shows the trimmed password was stored.
        for (const QString &password : {kPassword, fresh, QStringLiteral("  ") + fresh + QStringLiteral(" ")}) {
            SCOPED_TRACE(txt(password));
            EXPECT_EQ(failureOf(auth->signIn(email, password)), password == c.signsInWith ? "" : "invalid-credential");
        }
        // When the loop's expectations hold, exactly one sign-in succeeded, so a user is current
        // and shows what the save left behind.
        ASSERT_TRUE(auth->currentUser());
        EXPECT_EQ(txt(auth->currentUser()->displayName), c.displayName);
        // The icon was saved in every case, including those where the password failed.
        EXPECT_EQ(txt(auth->currentUser()->photoUrl), "emoji:🦊");
    }
}

} // namespace zuvek::test
