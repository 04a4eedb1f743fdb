// The administrators' user list in the real window on the emulators, under the deployment's
// access rules: an administrator finds a user by searching and promotes them, and the
// user's next sign-in offers the admin tab.

#include "data/paths.h"
#include "data/sequences.h"
#include "platform/cloud/cloudtesting.h"
#include "support/windowdriver.h"

#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>

using namespace zuvek;
using namespace zuvek::test;

namespace {

// A verified account with the profile sign-up writes; signed out again.
CloudClient verifiedAccount(const QString &tag, const QString &name)
{
    CloudClient c = newAccount(tag);
    run(data::writeSignUpProfile(*c.store, c.uid, name, c.email));
    run(c.auth->sendEmailVerification());
    AuthEmulator::instance().verifyEmail(kProject, c.email);
    run(c.auth->signOut());
    return c;
}

} // namespace

TEST(CloudAdminKullanicilar, APromotedUserFindsTheAdminTabAtTheNextSignIn)
{
    auto owner = ownerStore();
    const CloudClient yonetici = verifiedAccount(QStringLiteral("yonetici"), QStringLiteral("Yönetici Kişi"));
    run(owner->update(data::userDoc(yonetici.uid),
                      docstore::FieldUpdates{{{QStringLiteral("rol")}, QStringLiteral("admin")}, {{QStringLiteral("isAdmin")}, true}}));
    const CloudClient uye = verifiedAccount(QStringLiteral("uye"), QStringLiteral("Deniz Bulut"));

    // The app as it starts: nobody signed in.
    CloudClient client = openClient({});
    ASSERT_FALSE(client.auth->currentUser());
    AppWindow app(client.store.get(), client.auth.get());
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("GirisEkrani")));
    auto signInAs = [&](const QString &email) {
        if (client.auth->currentUser())
            run(client.auth->signOut());
        run(client.auth->signIn(email, QStringLiteral("secret-123")));
        return app.waitForScreen(QStringLiteral("AnaSayfa"), 15000);
    };
    auto adminTabShown = [&] {
        QQuickItem *shell = app.byName(QStringLiteral("AnaSayfa"));
        return shell && app.byText(shell, QStringLiteral("Admin Paneli"));
    };

    ASSERT_TRUE(signInAs(uye.email));
    EXPECT_FALSE(waitUntil(adminTabShown, 3000)) << "not an administrator yet";

    ASSERT_TRUE(signInAs(yonetici.email));
    ASSERT_TRUE(waitUntil(adminTabShown, 15000));
    QQmlExpression push(qmlContext(app.window()), app.window(),
                        QStringLiteral("Nav.push(Qt.resolvedUrl(\"qrc:/qt/qml/Zuvek/Admin/Views/AdminKullanicilarEkrani.qml\"))"));
    push.evaluate();
    ASSERT_FALSE(push.hasError()) << push.error().toString().toStdString();
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("AdminKullanicilarEkrani")));

    // Other suites' profiles share the database: the search finds this one.
    app.click(app.byName(QStringLiteral("aramaAlani")));
    app.type(uye.email.toUpper());
    auto card = [&] { return app.byName(QStringLiteral("kullanici-") + uye.uid); };
    ASSERT_TRUE(waitUntil([&] { return card() && !app.byName(QStringLiteral("kullanici-") + yonetici.uid); }, 15000));
    app.click(app.byName(card(), QStringLiteral("rolDugmesi")));
    ASSERT_TRUE(waitUntil([&] { return card() && app.byName(card(), QStringLiteral("adminRozeti")); }, 15000));
    // The card shows the write at once; the message waits for the database to take it.
    ASSERT_TRUE(waitUntil([&] { return app.messages().contains(QStringLiteral("Admin yapıldı ✓")); }, 15000));
    const docstore::DocumentSnapshot promoted = run(owner->get(data::userDoc(uye.uid)));
    EXPECT_EQ(promoted.get(QStringLiteral("rol")), docstore::Value(QStringLiteral("admin")));
    EXPECT_EQ(promoted.get(QStringLiteral("isAdmin")), docstore::Value(true));

    ASSERT_TRUE(signInAs(uye.email));
    EXPECT_TRUE(waitUntil(adminTabShown, 15000));
}
