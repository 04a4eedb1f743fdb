#include "support/accountjourney.h"

#include "support/testsupport.h"
#include "support/windowdriver.h"

#include <gtest/gtest.h>

namespace zuvek::test {

void accountJourney(const AccountJourneyBackend &b)
{
    AppWindow app(b.store, b.auth);
    ASSERT_TRUE(app.window());
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("GirisEkrani")));

    // From the sign-in form to the sign-up form by keyboard alone.
    ASSERT_TRUE(app.tabTo(QStringLiteral("kayitLink"))) << "focus: " << app.focusedName().toStdString();
    app.key(Qt::Key_Return);
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("KayitOlEkrani")));

    // Five fields, Tab between them (a password field's eye button comes right after it),
    // Return on the last one signs up. The names carry spaces around them; the mismatching
    // repetition is caught first.
    EXPECT_EQ(app.focusedName(), QStringLiteral("adAlan"));
    app.type(QStringLiteral(" Ayşe "));
    app.key(Qt::Key_Tab);
    app.type(QStringLiteral("Çelik "));
    app.key(Qt::Key_Tab);
    app.type(b.email);
    app.key(Qt::Key_Tab);
    app.type(QStringLiteral("ilk-sifre-1"));
    app.key(Qt::Key_Tab);
    EXPECT_EQ(app.focusedName(), QStringLiteral("sifreAlanGoz"));
    app.key(Qt::Key_Tab);
    EXPECT_EQ(app.focusedName(), QStringLiteral("tekrarAlan"));
    app.type(QStringLiteral("ilk-sifre-2"));
    app.key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return app.messages().contains(QStringLiteral("Şifreler eşleşmiyor")); }));
    EXPECT_FALSE(b.auth->currentUser()) << "no account for a refused form";
    app.key(Qt::Key_Backspace);
    app.type(QStringLiteral("1"));
    app.key(Qt::Key_Return);

    // The verification screen takes the form's place: nothing to go back to.
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("DogrulamaEkrani"), 20000));
    EXPECT_EQ(app.stackDepth(), 1);
    ASSERT_TRUE(b.auth->currentUser());
    EXPECT_EQ(b.auth->currentUser()->displayName, QStringLiteral("Ayşe Çelik"));
    const docstore::DocumentSnapshot profile =
        run(b.store->get(docstore::DocumentPath(QStringLiteral("kullanicilar/") + b.auth->currentUser()->uid)));
    EXPECT_EQ(profile.get(QStringLiteral("rol")), docstore::Value(QStringLiteral("user")));
    EXPECT_TRUE(app.byText(app.byName(QStringLiteral("DogrulamaEkrani")), b.email + QStringLiteral(" adresine mail gönderdik.")));

    // Checking before following the link: not verified, and the button works again at once.
    EXPECT_EQ(app.focusedName(), QStringLiteral("kontrolButon"));
    app.key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return app.messages().contains(QStringLiteral("Mail henüz doğrulanmadı")); }, 15000));
    EXPECT_TRUE(app.byName(QStringLiteral("kontrolButon"))->isEnabled());
    EXPECT_EQ(app.topScreen(), QStringLiteral("DogrulamaEkrani"));

    // After following it: the home shell, without signing in again.
    b.followVerificationLink(b.email);
    app.key(Qt::Key_Return);
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("AnaSayfa"), 15000));

    // Signed out, the password is reset from the sign-in screen; what was typed on the
    // sign-in form is still there when the user comes back.
    run(b.auth->signOut());
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("GirisEkrani")));
    app.type(b.email);
    ASSERT_TRUE(app.tabTo(QStringLiteral("unuttumLink")));
    app.key(Qt::Key_Return);
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("SifremiUnuttumEkrani")));
    EXPECT_EQ(app.focusedName(), QStringLiteral("emailAlan"));
    app.type(QStringLiteral("  ") + b.email + QStringLiteral(" "));
    app.key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return app.byName(QStringLiteral("donButon")); }, 15000));
    EXPECT_TRUE(app.byText(app.byName(QStringLiteral("SifremiUnuttumEkrani")), QStringLiteral("Sıfırlama bağlantısı gönderildi")));
    b.applyResetCode(b.email, QStringLiteral("yeni-sifre-9"));
    EXPECT_EQ(app.focusedName(), QStringLiteral("donButon"));
    app.key(Qt::Key_Return);
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("GirisEkrani")));
    QQuickItem *address = app.byName(QStringLiteral("emailAlan"));
    ASSERT_TRUE(address);
    EXPECT_EQ(address->property("text").toString(), b.email);

    // The new password signs in; the old one would not.
    ASSERT_TRUE(app.tabTo(QStringLiteral("sifreAlan")));
    app.type(QStringLiteral("yeni-sifre-9"));
    app.key(Qt::Key_Return);
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("AnaSayfa"), 15000));
    EXPECT_EQ(b.auth->currentUser()->email.toLower(), b.email.toLower());

    // The fox, chosen in the account settings reached from the profile menu, shows on the
    // dashboard's avatar and in the menu once saved.
    const QString fox = QStringLiteral("🦊");
    auto avatarShows = [&](const char *name, const QString &text) {
        QQuickItem *avatar = app.byName(QLatin1String(name));
        return avatar && app.byText(avatar, text);
    };
    ASSERT_TRUE(waitUntil([&] { return avatarShows("avatar", QStringLiteral("AÇ")); }));
    app.click(app.byName(QStringLiteral("avatar")));
    ASSERT_TRUE(waitUntil([&] { return app.byName(QStringLiteral("hesapAyarlariGirisi")); }));
    app.click(app.byName(QStringLiteral("hesapAyarlariGirisi")));
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("HesapAyarlariEkrani")));
    app.click(app.byName(QStringLiteral("simge17")));
    app.click(app.byName(QStringLiteral("kaydetButon")));
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("AnaSayfa"), 15000));
    EXPECT_TRUE(app.messages().contains(QStringLiteral("Kaydedildi!")));
    EXPECT_EQ(b.auth->currentUser()->photoUrl, QStringLiteral("emoji:") + fox);
    EXPECT_TRUE(waitUntil([&] { return avatarShows("avatar", fox); }));
    app.click(app.byName(QStringLiteral("avatar")));
    EXPECT_TRUE(waitUntil([&] { return avatarShows("profilAvatar", fox); }));

    // English and dark mode from the program settings; back on the same tab of the shell.
    app.click(app.byName(QStringLiteral("programAyarlariGirisi")));
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("ProgramAyarlariEkrani")));
    app.click(app.byName(QStringLiteral("dil_en")));
    app.click(app.byName(QStringLiteral("karanlikModSalter")));
    EXPECT_EQ(app.ayarlar().dil(), QStringLiteral("en"));
    EXPECT_TRUE(app.ayarlar().karanlikMod());
    app.key(Qt::Key_Escape);
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("AnaSayfa")));
    EXPECT_TRUE(app.byText(app.byName(QStringLiteral("AnaDashboard")), QStringLiteral("Welcome, Ayşe!")));
    EXPECT_TRUE(avatarShows("avatar", fox));
}

} // namespace zuvek::test
