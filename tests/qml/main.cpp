// Qt Quick tests of the views, on a temporary embedded backend.

#include "ui/appayarlari.h"
#include "auth/local/localauth.h"
#include "data/demo.h"
#include "data/paths.h"
#include "data/sequences.h"
#include "docstore/local/localstore.h"
#include "ui/mesaj.h"
#include "ui/services.h"
#include "util/sync.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QtQuickTest>

#include "zuvek_qml_plugins.h"

using namespace zuvek;

// What the views cannot do themselves but a test needs: the device side's writes (a device
// coming online), reading what is stored, and a link made elsewhere. As `TestVerisi` in
// the module ZuvekTest.
class TestVerisi : public QObject {
    Q_OBJECT
public:
    TestVerisi(docstore::DocumentStore *store, auth::AuthService *auth) : store_(store), auth_(auth) {}

    // Writes the device's state ("online" / "offline"), as the device itself does.
    Q_INVOKABLE void durumYaz(const QString &kod, const QString &durum)
    {
        runSync(store_->update(data::deviceDoc(kod), docstore::FieldUpdates{{{data::f::durum}, durum}}));
    }
    // Whether the stored device document has relay `anahtar` on.
    Q_INVOKABLE bool roleAcik(const QString &kod, const QString &anahtar)
    {
        const docstore::DocumentSnapshot device = runSync(store_->get(data::deviceDoc(kod)));
        return device.get(data::f::kontrol + QLatin1Char('.') + anahtar).toBool();
    }
    // Links the free device `kod` to the signed-in user under `isim`.
    Q_INVOKABLE void bagla(const QString &kod, const QString &isim)
    {
        const data::LookupResult bulunan = runSync(data::lookupDevice(*store_, kod));
        runSync(data::linkDevice(*store_, *auth_->currentUser(), kod, isim, bulunan.device));
    }

private:
    docstore::DocumentStore *store_;
    auth::AuthService *auth_;
};

class Setup : public QObject {
    Q_OBJECT
public:
    Setup() { QQuickStyle::setStyle(QStringLiteral("Material")); }

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        store_ = docstore::LocalStore::open(dir_.path());
        auth_ = std::make_unique<auth::LocalAuth>(dir_.path(), QStringLiteral("app"));
        const data::DemoData demo = runSync(data::seedDemo(*store_, *auth_));
        runSync(auth_->signIn(demo.accounts[1].email, demo.accounts[1].password));
        services_ = std::make_unique<ui::Services>(store_.get(), auth_.get());
        ui::Services::setInstance(services_.get());
        ui::AppAyarlari::setInstance(&ayarlar_);
        ui::MesajYolu::setInstance(&mesajlar_);
        testVerisi_ = std::make_unique<TestVerisi>(store_.get(), auth_.get());
        qmlRegisterSingletonInstance("ZuvekTest", 1, 0, "TestVerisi", testVerisi_.get());
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

private:
    QTemporaryDir dir_;
    std::unique_ptr<docstore::LocalStore> store_;
    std::unique_ptr<auth::LocalAuth> auth_;
    std::unique_ptr<ui::Services> services_;
    std::unique_ptr<TestVerisi> testVerisi_;
    ui::AppAyarlari ayarlar_{nullptr};
    ui::MesajYolu mesajlar_{&ayarlar_};
};

QUICK_TEST_MAIN_WITH_SETUP(views, Setup)

#include "main.moc"
