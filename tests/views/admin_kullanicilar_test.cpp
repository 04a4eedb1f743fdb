// The administrators' user list in the app's real window on a temporary embedded backend:
// searching as one types, promoting a user (who finds the admin tab at the next sign-in),
// the e-mail/password dialog and deleting a profile after the question.

#include "auth/local/localauth.h"
#include "backend.h"
#include "data/demo.h"
#include "support/testsupport.h"
#include "support/windowdriver.h"

#include <QAccessible>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zuvek;
using zuvek::test::findItem;
using zuvek::test::run;
using zuvek::test::visibleOnScreen;
using zuvek::test::waitUntil;

namespace {

class AdminKullanicilarPenceresi : public ::testing::Test {
protected:
    QTemporaryDir dir;
    Backend backend = open(dir.path());
    auth::LocalAuth *accounts = qobject_cast<auth::LocalAuth *>(backend.auth.get());
    std::unique_ptr<test::AppWindow> app;

    static Backend open(const QString &path)
    {
        BackendOptions options;
        options.dataDir = path;
        return openBackend(options);
    }
    auth::User addUser(const QString &email, const QString &name, bool admin)
    {
        return run(data::createLocalUser(*backend.store, *accounts, email, QStringLiteral("sifre-123"), name, admin, true));
    }
    // `email` signs in (whoever was signed in signs out) and the gate shows the home shell.
    void signInAs(const QString &email)
    {
        if (accounts->currentUser())
            run(accounts->signOut());
        run(accounts->signIn(email, QStringLiteral("sifre-123")));
        if (!app)
            app = std::make_unique<test::AppWindow>(backend.store.get(), accounts);
        ASSERT_TRUE(app->waitForScreen(QStringLiteral("AnaSayfa")));
    }
    // Whether the home shell's bottom navigation offers the admin tab.
    bool adminTabShown()
    {
        QQuickItem *shell = app->byName(QStringLiteral("AnaSayfa"));
        return shell && findItem(shell, [](QQuickItem *i) {
                   return i->property("text").toString() == QLatin1String("Admin Paneli") && visibleOnScreen(i);
               });
    }
    void js(const QString &code)
    {
        QQmlExpression expression(qmlContext(app->window()), app->window(), code);
        expression.evaluate();
        ASSERT_FALSE(expression.hasError()) << expression.error().toString().toStdString();
    }
    QQuickItem *card(const QString &uid) { return app->byName(QStringLiteral("kullanici-") + uid); }
    QQuickItem *in(QQuickItem *root, const char *name) { return root ? app->byName(root, QLatin1String(name)) : nullptr; }
    // A filled dialog button (the cards' actions are not buttons of this kind).
    QQuickItem *dialogButton(const QString &text)
    {
        return findItem(app->window()->contentItem(), [&](QQuickItem *i) {
            return i->inherits("QQuickButton") && i->property("text").toString() == text && visibleOnScreen(i);
        });
    }
    // Every dialog has gone, its closing included (until then it takes the clicks).
    bool popupsClosed()
    {
        return app->window()->property("nav").value<QObject *>()->property("openPopups").toList().isEmpty();
    }
    void search(const QString &text)
    {
        QQuickItem *field = app->byName(QStringLiteral("aramaAlani"));
        ASSERT_TRUE(field);
        app->click(field);
        field->setProperty("text", QString());
        app->type(text);
        ASSERT_EQ(field->property("text").toString(), text);
    }
};

TEST_F(AdminKullanicilarPenceresi, SearchPromoteMailAndDeleteFromTheList)
{
    const auth::User yonetici = addUser(QStringLiteral("yonetici@ornek.test"), QStringLiteral("Yönetici"), true);
    const auth::User deniz = addUser(QStringLiteral("deniz@ornek.test"), QStringLiteral("Deniz Kaya"), false);
    const auth::User giden = addUser(QStringLiteral("giden@ornek.test"), QStringLiteral("Giden Kişi"), false);

    signInAs(deniz.email);
    EXPECT_FALSE(waitUntil([&] { return adminTabShown(); }, 1500)) << "not an administrator yet";

    signInAs(yonetici.email);
    ASSERT_TRUE(waitUntil([&] { return adminTabShown(); }));
    js(QStringLiteral("Nav.push(Qt.resolvedUrl(\"qrc:/qt/qml/Zuvek/Admin/Views/AdminKullanicilarEkrani.qml\"))"));
    ASSERT_TRUE(app->waitForScreen(QStringLiteral("AdminKullanicilarEkrani")));
    ASSERT_TRUE(waitUntil([&] { return card(yonetici.uid) && card(deniz.uid) && card(giden.uid); }));

    // Typed in capitals with a trailing space: only the name it is part of.
    search(QStringLiteral("DENIZ "));
    ASSERT_TRUE(waitUntil([&] { return !card(giden.uid) && !card(yonetici.uid); }));
    EXPECT_TRUE(card(deniz.uid));
    search(QStringLiteral("deniz  "));
    ASSERT_TRUE(waitUntil([&] { return app->byName(QStringLiteral("bosListe")); }));
    EXPECT_TRUE(app->byText(app->byName(QStringLiteral("AdminKullanicilarEkrani")), QStringLiteral("Kullanıcı bulunamadı")));
    search(QStringLiteral("@ORNEK.TEST"));
    ASSERT_TRUE(waitUntil([&] { return card(yonetici.uid) && card(deniz.uid) && card(giden.uid); }));

    // Promote: no question; the card follows the stored profile.
    QQuickItem *denizCard = card(deniz.uid);
    EXPECT_FALSE(in(denizCard, "adminRozeti"));
    // A screen reader tells the cards' actions apart by whose card they are on.
    for (const char *action : {"duzenleDugmesi", "rolDugmesi", "silDugmesi"}) {
        QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(in(denizCard, action));
        ASSERT_TRUE(spoken) << action;
        EXPECT_EQ(spoken->text(QAccessible::Description).toStdString(), "Deniz Kaya") << action;
    }
    app->click(in(denizCard, "rolDugmesi"));
    ASSERT_TRUE(waitUntil([&] { return in(card(deniz.uid), "adminRozeti"); }));
    EXPECT_TRUE(app->messages().contains(QStringLiteral("Admin yapıldı ✓")));
    EXPECT_EQ(in(card(deniz.uid), "rolDugmesi")->property("metin").toString(), QStringLiteral("Admin Kaldır"));
    EXPECT_EQ(card(deniz.uid), denizCard) << "the card was updated in place";
    const docstore::DocumentSnapshot promoted = run(backend.store->get(docstore::DocumentPath(QStringLiteral("kullanicilar/") + deniz.uid)));
    EXPECT_EQ(promoted.get(QStringLiteral("rol")), docstore::Value(QStringLiteral("admin")));
    EXPECT_EQ(promoted.get(QStringLiteral("isAdmin")), docstore::Value(true));

    // The e-mail/password dialog, confirmed with the address as it is: the same record,
    // and the reset mail to it.
    app->click(in(card(deniz.uid), "duzenleDugmesi"));
    QQuickItem *field = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (field = app->byName(QStringLiteral("yeniEposta"))); }));
    EXPECT_EQ(field->property("text").toString(), deniz.email);
    EXPECT_TRUE(app->byText(app->window()->contentItem(), QStringLiteral("Mail Güncelle / Şifre Sıfırla")));
    app->click(app->byName(QStringLiteral("kaydetDugmesi")));
    const QString updated = QStringLiteral("Bilgiler güncellendi ve şifre sıfırlama maili gönderildi!");
    ASSERT_TRUE(waitUntil([&] { return app->messages().contains(updated) && !app->byName(QStringLiteral("yeniEposta")); }));
    ASSERT_TRUE(waitUntil([&] { return popupsClosed(); }));
    ASSERT_FALSE(accounts->mail().isEmpty());
    EXPECT_EQ(accounts->mail().first().to, deniz.email);

    // An address without an account: the record changes, but no mail goes and nothing
    // says one went.
    const auto mailBefore = accounts->mail();
    const qsizetype saidBefore = app->messages().count(updated);
    app->click(in(card(deniz.uid), "duzenleDugmesi"));
    ASSERT_TRUE(waitUntil([&] { return (field = app->byName(QStringLiteral("yeniEposta"))); }));
    app->click(field);
    field->setProperty("text", QString());
    app->type(QStringLiteral("kimse@ornek.test"));
    app->click(app->byName(QStringLiteral("kaydetDugmesi")));
    ASSERT_TRUE(waitUntil([&] { return popupsClosed() && app->byText(card(deniz.uid), QStringLiteral("kimse@ornek.test")); }));
    EXPECT_EQ(app->messages().count(updated), saidBefore);
    EXPECT_EQ(accounts->mail().size(), mailBefore.size());

    // Delete: cancelling the question keeps the profile, confirming it removes the card.
    app->click(in(card(giden.uid), "silDugmesi"));
    const QString question = giden.email + QStringLiteral(" hesabını silmek istediğinize emin misiniz?");
    ASSERT_TRUE(waitUntil([&] { return app->byText(app->window()->contentItem(), question) && dialogButton(QStringLiteral("İptal")); }));
    app->click(dialogButton(QStringLiteral("İptal")));
    ASSERT_TRUE(waitUntil([&] { return popupsClosed(); }));
    EXPECT_TRUE(card(giden.uid));
    app->click(in(card(giden.uid), "silDugmesi"));
    ASSERT_TRUE(waitUntil([&] { return dialogButton(QStringLiteral("Sil")); }));
    app->click(dialogButton(QStringLiteral("Sil")));
    ASSERT_TRUE(waitUntil([&] { return !card(giden.uid); }));
    EXPECT_TRUE(app->messages().contains(QStringLiteral("Kullanıcı silindi")));
    EXPECT_FALSE(run(backend.store->get(docstore::DocumentPath(QStringLiteral("kullanicilar/") + giden.uid))).exists);

    // The promoted user's next sign-in offers the admin tab.
    signInAs(deniz.email);
    EXPECT_TRUE(waitUntil([&] { return adminTabShown(); }));
}

} // namespace
