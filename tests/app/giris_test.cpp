// The sign-in operation: validation, trimming, error messages, the resend for unverified
// accounts, and the busy state.

#include "fakeauth.h"
#include "account/giriskontrol.h"

#include "ui/appayarlari.h"
#include "ui/mesaj.h"
#include "auth/local/localauth.h"
#include "support/testsupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using zuvek::account::GirisKontrol;
using zuvek::auth::AuthError;
using zuvek::test::FakeAuth;
using zuvek::test::run;

namespace {

// The message route a screen's controller reports through, with what it showed.
struct Route {
    // Declaration order is construction order: ayarlar must exist before yol takes its address,
    // and yol must exist before the spy attaches to its goster signal.
    zuvek::ui::AppAyarlari ayarlar{nullptr};
    zuvek::ui::MesajYolu yol{&ayarlar};
    QSignalSpy shown{&yol, &zuvek::ui::MesajYolu::goster};
};

// Each spy entry is the argument list of one goster emission, and its first argument is the
// message text, so this yields the texts in the order they were shown.
QStringList messages(const QSignalSpy &spy)
{
    QStringList texts;
    for (const auto &args : spy)
        texts << args.at(0).toString();
    return texts;
}

// Empty fields stop before the service, so calls is 0. Fields of spaces pass the emptiness check
// and reach signIn, whose invalid-email answer falls back to 'Bir hata oluştu'. A failure that is
// not an AuthError leaves girisAsync as the exception, and nothing is shown.
TEST(Giris, MessagesForEachOutcome)
{
    struct Case {
        const char *name;
        QString email, sifre;
        std::optional<AuthError> error;
        bool otherFailure;
        QStringList expected;
        int calls;
    };
    const Case cases[] = {
        {"empty email", "", "secret", {}, false, {"Lütfen tüm alanları doldurun"}, 0},
        {"empty password", "a@b.c", "", {}, false, {"Lütfen tüm alanları doldurun"}, 0},
        {"both empty", "", "", {}, false, {"Lütfen tüm alanları doldurun"}, 0},
        {"spaces pass the check", "   ", "   ", AuthError("invalid-email", "x"), false, {"Bir hata oluştu"}, 1},
        {"invalid-credential", "a@b.c", "x", AuthError("invalid-credential", "x"), false, {"E-posta veya şifre hatalı"}, 1},
        {"wrong-password", "a@b.c", "x", AuthError("wrong-password", "x"), false, {"Şifre hatalı"}, 1},
        {"user-not-found", "a@b.c", "x", AuthError("user-not-found", "x"), false, {"Kullanıcı bulunamadı"}, 1},
        {"other code", "a@b.c", "x", AuthError("too-many-requests", "x"), false, {"Bir hata oluştu"}, 1},
        {"other failure reaches the caller, silently", "a@b.c", "x", {}, true, {}, 1},
        {"success is silent", "a@b.c", "x", {}, false, {}, 1},
    };
    // Every case builds its own fake, controller and route, so call counts and spied messages
    // never carry over between cases.
    for (const Case &c : cases) {
        FakeAuth auth;
        auth.signInError = c.error;
        auth.signInThrowsOther = c.otherFailure;
        GirisKontrol k;
        k.setProperty("email", c.email);
        k.setProperty("sifre", c.sifre);
        Route route;
        zuvek::ui::Services services(nullptr, &auth, &route.ayarlar, &route.yol);
        k.setServisler(&services);
        const QSignalSpy &snacks = route.shown;
        if (c.otherFailure)
            EXPECT_THROW(run(k.girisAsync()), std::runtime_error) << c.name;
        else
            run(k.girisAsync());
        EXPECT_EQ(messages(snacks), c.expected) << c.name;
        EXPECT_EQ(auth.signInCalls, c.calls) << c.name;
        // This is checked for the throwing case too: the busy flag is cleared even when the
        // failure propagates out of girisAsync.
        EXPECT_FALSE(k.yukleniyor()) << c.name;
        // The second goster argument is the message kind, and every message here must be of kind
        // Hata whatever the outcome.
        for (const auto &args : snacks)
            EXPECT_EQ(args.at(1).value<zuvek::ui::MesajTuru>(), zuvek::ui::MesajTuru::Hata) << "always an error: " << c.name;
    }
}

TEST(Giris, SendsTrimmedTextsAndKeepsMessagesTurkish)
{
    Route route;
    route.ayarlar.dilDegistir("en");
    FakeAuth auth;
    auth.signInError = AuthError("invalid-credential", "x");
    GirisKontrol k;
    k.setProperty("email", "  ayse@example.com ");
    k.setProperty("sifre", " secret123  ");
    zuvek::ui::Services services(nullptr, &auth, &route.ayarlar, &route.yol);
    k.setServisler(&services);
    run(k.girisAsync());
    EXPECT_EQ(auth.lastEmail, "ayse@example.com");
    EXPECT_EQ(auth.lastPassword, "secret123");
    EXPECT_EQ(messages(route.shown), QStringList{"E-posta veya şifre hatalı"});
}

// With hold set, the fake's signIn polls a 5 ms timer until release(), so the controller stays mid
// sign-in while the test presses again.
TEST(Giris, BusyWhileSigningInAndIgnoresASecondPress)
{
    FakeAuth auth;
    auth.hold = true;
    GirisKontrol k;
    zuvek::ui::Services services(nullptr, &auth);
    k.setServisler(&services);
    k.setProperty("email", "a@b.c");
    k.setProperty("sifre", "secret");
    QSignalSpy busy(&k, &GirisKontrol::yukleniyorChanged);
    // giris starts the sign-in without waiting for it, so control returns here while signIn is
    // still parked.
    k.giris();
    EXPECT_TRUE(k.yukleniyor());
    k.giris(); // a second press while busy
    // There is only one call, because the press made while yukleniyor is true starts nothing.
    EXPECT_EQ(auth.signInCalls, 1);
    auth.release();
    ASSERT_TRUE(zuvek::test::waitUntil([&] { return !k.yukleniyor(); }));
    // Two notifications are expected: one when yukleniyor turned on and one when it turned off.
    EXPECT_EQ(busy.count(), 2);
}

// On LocalAuth the last addAccount argument sets whether the account starts verified. Every
// sign-in of the unverified one, even a repeated one while it is already signed in, adds one
// message to mail().
TEST(Giris, UnverifiedAccountGetsAFreshVerificationMail)
{
    // Real embedded accounts: the message lands in the outbox.
    QTemporaryDir dir;
    zuvek::auth::LocalAuth auth(dir.path(), "app");
    run(auth.addAccount("new@example.com", "secret123", "Yeni", false));
    run(auth.addAccount("old@example.com", "secret123", "Eski", true));
    GirisKontrol k;
    zuvek::ui::Services services(nullptr, &auth);
    k.setServisler(&services);

    k.setProperty("email", "new@example.com");
    k.setProperty("sifre", "secret123");
    run(k.girisAsync());
    ASSERT_TRUE(auth.currentUser());
    EXPECT_EQ(auth.mail().size(), 1);
    run(k.girisAsync());
    EXPECT_EQ(auth.mail().size(), 2) << "every sign-in of an unverified account sends one";

    // The user is signed out first so the verified account signs in fresh, and the count must stay
    // at the two earlier messages.
    run(auth.signOut());
    k.setProperty("email", "old@example.com");
    run(k.girisAsync());
    EXPECT_EQ(auth.mail().size(), 2) << "a verified account gets none";
}

// The fake answers signIn with an unverified user and refuses the resend. The refusal is shown as
// 'Bir hata oluştu', but it does not undo the sign-in.
TEST(Giris, FailedVerificationMailIsReportedButTheUserStaysSignedIn)
{
    FakeAuth auth;
    auth.signInUser = zuvek::auth::User{"u1", "a@b.c", {}, {}, false};
    auth.verificationError = AuthError("too-many-requests", "x");
    GirisKontrol k;
    k.setProperty("email", "a@b.c");
    k.setProperty("sifre", "secret");
    Route route;
    zuvek::ui::Services services(nullptr, &auth, &route.ayarlar, &route.yol);
    k.setServisler(&services);
    run(k.girisAsync());
    EXPECT_EQ(messages(route.shown), QStringList{"Bir hata oluştu"});
    EXPECT_TRUE(auth.currentUser().has_value());
}

TEST(Giris, EyeButtonFlipsTheHiddenFlag)
{
    GirisKontrol k;
    // The password starts hidden, and each sifreGizliDegistir call inverts sifreGizli.
    EXPECT_TRUE(k.sifreGizli());
    k.sifreGizliDegistir();
    EXPECT_FALSE(k.sifreGizli());
    k.sifreGizliDegistir();
    EXPECT_TRUE(k.sifreGizli());
}

// The controller is deleted while the fake holds its sign-in. After release, the pending signIn
// still finishes and sets the user, which the wait below detects.
TEST(Giris, ControllerDestroyedMidSignInIsSafe)
{
    FakeAuth auth;
    auth.hold = true;
    auto *k = new GirisKontrol;
    zuvek::ui::Services services(nullptr, &auth);
    k->setServisler(&services);
    k->setProperty("email", "a@b.c");
    k->setProperty("sifre", "secret");
    k->giris();
    delete k; // the screen went away
    auth.release();
    EXPECT_TRUE(zuvek::test::waitUntil([&] { return auth.currentUser().has_value(); }));
}

} // namespace
