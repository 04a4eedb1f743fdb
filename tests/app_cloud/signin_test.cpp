// The real window on the cloud backend (Authentication and Firestore emulators): a person
// signs in through the form, sees the linked controller, switches a relay, follows the
// controller going offline and signs out again.

#include "ui/appayarlari.h"
#include "data/device.h"
#include "data/paths.h"
#include "data/sequences.h"
#include "platform/cloud/cloudtesting.h"
#include "support/windowdriver.h"
#include "ui/mesaj.h"
#include "ui/services.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <functional>

using namespace zuvek;
using namespace zuvek::test;
using docstore::DocumentPath;

namespace {

QQuickItem *byObjectName(QQuickWindow *w, const QString &name)
{
    return findItem(w->contentItem(), [&](QQuickItem *i) { return i->objectName() == name && visibleOnScreen(i); });
}

QQuickItem *byText(QQuickItem *root, const QString &text)
{
    return findItem(root, [&](QQuickItem *i) { return i->property("text").toString() == text && visibleOnScreen(i); });
}

void click(QQuickWindow *w, QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void type(QQuickWindow *w, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(w, c.toLatin1());
}

docstore::Value relay(docstore::DocumentStore &store, const QString &code, const QString &key)
{
    return run(store.get(data::deviceDoc(code))).get(QStringLiteral("kontrol")).toMap().value(key);
}

} // namespace

TEST(CloudWindow, SignInSwitchARelayFollowTheControllerAndSignOut)
{
    auto owner = ownerStore();
    const QString code = QStringLiteral("ZUVEK-C") + QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000);

    // A verified account with a profile and one linked, online controller.
    QString email;
    {
        CloudClient setup = newAccount(QStringLiteral("window"));
        email = setup.email;
        run(data::writeSignUpProfile(*setup.store, setup.uid, QStringLiteral("Deniz Yıldız"), setup.email));
        ASSERT_EQ(run(data::registerDevice(*owner, code, QStringLiteral("Röle Kartı"), 2)), data::RegisterResult::Created);
        const data::LookupResult found = run(data::lookupDevice(*setup.store, code));
        run(data::linkDevice(*setup.store, *setup.auth->currentUser(), code, QStringLiteral("Salon"), found.device));
        run(owner->update(data::deviceDoc(code),
                          docstore::FieldUpdates{{{QStringLiteral("durum")}, QStringLiteral("online")}}));
        run(setup.auth->sendEmailVerification());
        AuthEmulator::instance().verifyEmail(kProject, setup.email);
        run(setup.auth->signOut());
    }

    // The app as it starts: nobody signed in.
    CloudClient client = openClient({});
    ASSERT_FALSE(client.auth->currentUser());
    ui::AppAyarlari ayarlar(nullptr);
    ui::AppAyarlari::setInstance(&ayarlar);
    ui::MesajYolu mesajlar(&ayarlar);
    ui::MesajYolu::setInstance(&mesajlar);
    ui::Services services(client.store.get(), client.auth.get(), &ayarlar, &mesajlar);
    ui::Services::setInstance(&services);
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Zuvek/ZuvekApp.qml")));
    ASSERT_FALSE(engine.rootObjects().isEmpty());
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    ASSERT_TRUE(window);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    // The sign-in form, by keyboard: address, Return, password, Return.
    ASSERT_TRUE(waitUntil([&] { return byObjectName(window, QStringLiteral("GirisEkrani")); }, 10000));
    QQuickItem *form = byObjectName(window, QStringLiteral("GirisEkrani"));
    QQuickItem *address = findItem(form, [](QQuickItem *i) {
        return i->inherits("QQuickTextInput") && i->property("echoMode").toInt() == 0;
    });
    ASSERT_TRUE(address);
    click(window, address);
    type(window, email);
    QTest::keyClick(window, Qt::Key_Return);
    type(window, QStringLiteral("secret-123"));
    QTest::keyClick(window, Qt::Key_Return);

    // Home: the dashboard lists the controller as online.
    const bool home = waitUntil([&] { return byObjectName(window, QStringLiteral("AnaDashboard")); }, 15000);
    ASSERT_TRUE(home);
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *home = byObjectName(window, QStringLiteral("AnaDashboard"));
        return home && byText(home, QStringLiteral("Salon")) && byText(home, QStringLiteral("Online"));
    }, 15000));
    EXPECT_EQ(client.auth->currentUser()->email, email);

    // Its detail screen: the first relay's switch writes to the cloud document.
    click(window, byText(byObjectName(window, QStringLiteral("AnaDashboard")), QStringLiteral("Salon")));
    ASSERT_TRUE(waitUntil([&] { return byObjectName(window, QStringLiteral("CihazDetayEkrani")); }, 10000));
    QQuickItem *detail = byObjectName(window, QStringLiteral("CihazDetayEkrani"));
    auto firstSwitch = [&] {
        return findItem(detail, [](QQuickItem *i) { return i->inherits("QQuickSwitch") && visibleOnScreen(i); });
    };
    // Enabled once the document says online; clicked once the push transition has ended.
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *s = firstSwitch();
        return s && s->isEnabled() && !stackBusy(detail)
            && window->contentItem()->contains(s->mapToScene(QPointF(s->width() / 2, s->height() / 2)));
    }, 10000));
    EXPECT_FALSE(firstSwitch()->property("checked").toBool());
    click(window, firstSwitch());
    ASSERT_TRUE(waitUntil([&] { return relay(*owner, code, QStringLiteral("role_1")) == docstore::Value(true); }, 10000));
    EXPECT_TRUE(waitUntil([&] { return firstSwitch()->property("checked").toBool(); }));

    // The controller reports a relay change and goes offline: the screen follows both.
    run(owner->update(data::deviceDoc(code),
                      docstore::FieldUpdates{{{QStringLiteral("kontrol"), QStringLiteral("role_1")}, false},
                                             {{QStringLiteral("durum")}, QStringLiteral("offline")}}));
    EXPECT_TRUE(waitUntil([&] { return !firstSwitch()->property("checked").toBool() && !firstSwitch()->isEnabled(); },
                          10000));

    // Signing out returns to the form and forgets the session.
    services.cikisYap();
    EXPECT_TRUE(waitUntil([&] { return byObjectName(window, QStringLiteral("GirisEkrani")); }, 10000));
    EXPECT_FALSE(client.auth->currentUser());
}
