// Qt Quick tests of the views, on a temporary embedded backend.

#include "appayarlari.h"
#include "auth/local/localauth.h"
#include "data/demo.h"
#include "docstore/local/localstore.h"
#include "services.h"
#include "util/sync.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(ZuvekPlugin)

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
        services_ = std::make_unique<app::Services>(store_.get(), auth_.get());
        app::Services::setInstance(services_.get());
        app::AppAyarlari::setInstance(&ayarlar_);
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

private:
    QTemporaryDir dir_;
    std::unique_ptr<docstore::LocalStore> store_;
    std::unique_ptr<auth::LocalAuth> auth_;
    std::unique_ptr<app::Services> services_;
    app::AppAyarlari ayarlar_{nullptr};
};

QUICK_TEST_MAIN_WITH_SETUP(views, Setup)

#include "main.moc"
