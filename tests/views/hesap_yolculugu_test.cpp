// A new user's account journey in the real window on the embedded backend: the mails go to
// the outbox and their codes are applied as the operator tool applies them.

#include "auth/local/localauth.h"
#include "backend.h"
#include "data/demo.h"
#include "support/accountjourney.h"
#include "support/testsupport.h"
#include "support/windowdriver.h"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The code of the newest outbox message to `email`.
QString newestCode(zuvek::auth::LocalAuth &accounts, const QString &email)
{
    for (const zuvek::auth::MailInfo &m : accounts.mail()) {
        if (m.to.compare(email, Qt::CaseInsensitive) != 0)
            continue;
        const auto match = QRegularExpression(QStringLiteral("apply-code (\\S+)"))
                               .match(QString::fromUtf8(accounts.mailMessage(m.id)));
        return match.hasMatch() ? match.captured(1) : QString();
    }
    return {};
}

// The embedded backend on a temporary data folder, as the app opens it.
struct HesapFixture {
    QTemporaryDir dir;
    zuvek::Backend backend = open(dir.path());
    zuvek::auth::LocalAuth *accounts = qobject_cast<zuvek::auth::LocalAuth *>(backend.auth.get());

    static zuvek::Backend open(const QString &path)
    {
        zuvek::BackendOptions options;
        options.dataDir = path;
        return zuvek::openBackend(options);
    }
};

} // namespace

TEST(HesapYolculugu, SignUpVerifyResetAndSignInOnTheEmbeddedBackend)
{
    HesapFixture f;
    zuvek::Backend &backend = f.backend;
    zuvek::auth::LocalAuth *accounts = f.accounts;

    zuvek::test::AccountJourneyBackend b;
    b.store = backend.store.get();
    b.auth = accounts;
    b.email = QStringLiteral("ayse.celik@ornek.test");
    b.followVerificationLink = [&](const QString &email) {
        const QString code = newestCode(*accounts, email);
        ASSERT_FALSE(code.isEmpty());
        zuvek::test::run(accounts->applyActionCode(code));
    };
    b.applyResetCode = [&](const QString &email, const QString &password) {
        const QString code = newestCode(*accounts, email);
        ASSERT_FALSE(code.isEmpty());
        zuvek::test::run(accounts->applyActionCode(code, password));
    };
    zuvek::test::accountJourney(b);
}

// The outbox cannot take the verification mail (a file stands where its folder belongs):
// the account exists and is signed in, the form stays on top with the message, and leaving
// it shows the verification screen the gate chose meanwhile, not the sign-in screen.
TEST(HesapYolculugu, AFailedMailKeepsTheFormAboveTheVerificationScreen)
{
    HesapFixture f;
    zuvek::Backend &backend = f.backend;
    const QTemporaryDir &dir = f.dir;
    QDir(dir.path() + QStringLiteral("/mail")).removeRecursively();
    QFile blocker(dir.path() + QStringLiteral("/mail"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    zuvek::test::AppWindow app(backend.store.get(), backend.auth.get());
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("GirisEkrani")));
    app.click(app.byName(QStringLiteral("kayitLink")));
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("KayitOlEkrani")));
    for (const QString &text : {QStringLiteral("Ayşe"), QStringLiteral("Çelik"), QStringLiteral("ayse@ornek.test"),
                                QStringLiteral("sifre-123"), QStringLiteral("sifre-123")}) {
        app.type(text);
        app.key(Qt::Key_Tab);
        if (app.focusedName().endsWith(QLatin1String("Goz")))
            app.key(Qt::Key_Tab); // past a password's eye button
    }
    ASSERT_EQ(app.focusedName(), QStringLiteral("kayitButon"));
    app.key(Qt::Key_Return);
    ASSERT_TRUE(zuvek::test::waitUntil([&] { return app.messages().contains(QStringLiteral("Bir hata oluştu")); }, 15000));
    ASSERT_TRUE(backend.auth->currentUser());
    EXPECT_EQ(app.topScreen(), QStringLiteral("KayitOlEkrani"));
    EXPECT_EQ(app.stackDepth(), 2);
    QQuickItem *button = app.byName(QStringLiteral("kayitButon"));
    ASSERT_TRUE(zuvek::test::waitUntil([&] { return button->isEnabled(); })) << "the form is usable again";

    app.key(Qt::Key_Escape);
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("DogrulamaEkrani")));
    EXPECT_EQ(app.stackDepth(), 1);
}

// The fox chosen in the account settings (reached from the profile menu) is what the
// dashboard's avatar and the menu show once saved; the stored profile document keeps its
// name.
TEST(HesapYolculugu, TheChosenIconShowsOnTheDashboardAndInTheMenu)
{
    HesapFixture f;
    zuvek::Backend &backend = f.backend;
    zuvek::auth::LocalAuth *accounts = f.accounts;
    const zuvek::auth::User user = zuvek::test::run(zuvek::data::createLocalUser(
        *backend.store, *accounts, QStringLiteral("tilki@ornek.test"), QStringLiteral("sifre-123"),
        QStringLiteral("Deniz Kaya"), false, true));
    zuvek::test::run(accounts->signIn(user.email, QStringLiteral("sifre-123")));

    zuvek::test::AppWindow app(backend.store.get(), accounts);
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("AnaSayfa")));
    auto avatarShows = [&](const char *name, const QString &text) {
        QQuickItem *avatar = app.byName(QLatin1String(name));
        return avatar && app.byText(avatar, text);
    };
    ASSERT_TRUE(zuvek::test::waitUntil([&] { return avatarShows("avatar", QStringLiteral("DK")); }));

    app.click(app.byName(QStringLiteral("avatar")));
    ASSERT_TRUE(zuvek::test::waitUntil([&] { return app.byName(QStringLiteral("hesapAyarlariGirisi")); }));
    app.click(app.byName(QStringLiteral("hesapAyarlariGirisi")));
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("HesapAyarlariEkrani")));
    const QString fox = QStringLiteral("🦊");
    QQuickItem *tile = app.byName(QStringLiteral("simge17"));
    ASSERT_TRUE(tile && app.byText(tile, fox));
    app.click(tile);
    EXPECT_TRUE(app.byText(app.byName(QStringLiteral("secilenSimge")), fox)) << "the circle shows the choice at once";
    EXPECT_NE(accounts->currentUser()->photoUrl, QStringLiteral("emoji:") + fox) << "nothing saved before Kaydet";
    app.click(app.byName(QStringLiteral("kaydetButon")));

    ASSERT_TRUE(app.waitForScreen(QStringLiteral("AnaSayfa")));
    EXPECT_TRUE(app.messages().contains(QStringLiteral("Kaydedildi!")));
    EXPECT_EQ(accounts->currentUser()->photoUrl, QStringLiteral("emoji:") + fox);
    EXPECT_TRUE(zuvek::test::waitUntil([&] { return avatarShows("avatar", fox); }));
    app.click(app.byName(QStringLiteral("avatar")));
    EXPECT_TRUE(zuvek::test::waitUntil([&] { return avatarShows("profilAvatar", fox); }));
    const zuvek::docstore::DocumentSnapshot profile =
        zuvek::test::run(backend.store->get(zuvek::docstore::DocumentPath(QStringLiteral("kullanicilar/") + user.uid)));
    EXPECT_EQ(profile.get(QStringLiteral("ad")), zuvek::docstore::Value(QStringLiteral("Deniz Kaya")));
}

// While the sign-in screen waits for the user, the home shell and the dashboard are compiled
// in the background; a sign-in then shows the dashboard made from them.
TEST(HesapYolculugu, TheHomeShellIsReadWhileTheSignInScreenWaits)
{
    HesapFixture f;
    const QString email = QStringLiteral("onden@ornek.test"), password = QStringLiteral("secret-123");
    zuvek::test::run(f.accounts->addAccount(email, password, QStringLiteral("Önden Okuma"), true));
    zuvek::test::AppWindow w(f.backend.store.get(), f.accounts);
    ASSERT_TRUE(w.waitForScreen(QStringLiteral("GirisEkrani")));

    QStringList states;
    const auto compiled = [&] {
        states.clear();
        for (const QVariant &c : w.window()->property("ondenOkunanlar").toList())
            if (auto *component = qobject_cast<QQmlComponent *>(c.value<QObject *>()))
                states.append(component->url().fileName() + (component->isReady() ? "" : " " + component->errorString()));
        return states.size() == 2 && std::none_of(states.begin(), states.end(), [](const QString &s) { return s.contains(' '); });
    };
    ASSERT_TRUE(zuvek::test::waitUntil(compiled, 10000)) << states.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(states, (QStringList{QStringLiteral("AnaSayfa.qml"), QStringLiteral("AnaDashboard.qml")}));

    w.type(email);
    w.key(Qt::Key_Tab);
    w.type(password);
    w.key(Qt::Key_Return);
    ASSERT_TRUE(w.waitForScreen(QStringLiteral("AnaSayfa")));
    EXPECT_TRUE(zuvek::test::waitUntil([&] { return w.byName(QStringLiteral("AnaDashboard")) != nullptr; }, 10000));
}
