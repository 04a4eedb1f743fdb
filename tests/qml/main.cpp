// Qt Quick tests of the views, on a temporary embedded backend.

#include "ui/appayarlari.h"
#include "auth/local/localauth.h"
#include "data/demo.h"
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
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

private:
    QTemporaryDir dir_;
    std::unique_ptr<docstore::LocalStore> store_;
    std::unique_ptr<auth::LocalAuth> auth_;
    std::unique_ptr<ui::Services> services_;
    ui::AppAyarlari ayarlar_{nullptr};
    ui::MesajYolu mesajlar_{&ayarlar_};
};

QUICK_TEST_MAIN_WITH_SETUP(views, Setup)

#include "main.moc"
