// Qt Quick tests of the views, on a temporary embedded backend.

#include "ui/appayarlari.h"
#include "auth/local/localauth.h"
#include "data/demo.h"
#include "data/paths.h"
#include "data/sequences.h"
#include "docstore/json.h"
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

    // The fields of the newest notification of the user with this profile address.
    Q_INVOKABLE QVariantMap sonBildirim(const QString &email)
    {
        docstore::Query newest(data::notificationsCol(uidOf(email)));
        newest.orderDescending(data::f::tarih).limitTo(1);
        const docstore::QuerySnapshot found = runSync(store_->query(newest));
        return found.documents.isEmpty() ? QVariantMap() : docstore::json::toPlain(found.documents.first().data).toVariantMap();
    }
    // Shares the device `kod` with the user of this address under the name `ad` (none when
    // empty), as accepting an invitation does.
    Q_INVOKABLE void paylas(const QString &kod, const QString &email, const QString &erisim, const QString &ad)
    {
        const QString uid = uidOf(email);
        runSync(store_->set(data::linkDoc(uid, kod), docstore::Map{{data::f::cihazKod, kod}, {data::f::sahipMi, false}, {data::f::erisim, erisim}}));
        const docstore::Map share{{data::f::uid, uid}, {data::f::email, email}, {data::f::erisim, erisim},
                                  {data::f::ad, ad.isEmpty() ? docstore::Value() : docstore::Value(ad)}};
        runSync(store_->set(data::shareDoc(kod, uid), share));
    }
    // The signed-in user's own link to `kod` (as its owner), written whether or not the list
    // held it: a screen of the device stays open only while the link is there.
    Q_INVOKABLE void listede(const QString &kod, const QString &isim)
    {
        runSync(store_->set(data::linkDoc(auth_->currentUser()->uid, kod),
                            docstore::Map{{data::f::cihazKod, kod}, {data::f::cihazIsmi, isim}, {data::f::sahipMi, true}, {data::f::erisim, QStringLiteral("tam")}}));
    }
    // A notification for the signed-in user, sent now.
    Q_INVOKABLE void bildirimEkle(const QString &tip, const QString &baslik, const QString &mesaj)
    {
        const docstore::Map n{{data::f::tip, tip}, {data::f::baslik, baslik}, {data::f::mesaj, mesaj}, {data::f::okundu, false},
                              {data::f::tarih, docstore::Value::serverTimestamp()}};
        runSync(store_->add(data::notificationsCol(auth_->currentUser()->uid), n));
    }
    // Which of the two sharing entries exist: "ikisi" (both), "hicbiri" (none) or "yarim".
    Q_INVOKABLE QString paylasim(const QString &kod, const QString &email)
    {
        const QString uid = uidOf(email);
        const int n = int(runSync(store_->get(data::linkDoc(uid, kod))).exists) + int(runSync(store_->get(data::shareDoc(kod, uid))).exists);
        return n == 2 ? QStringLiteral("ikisi") : n == 0 ? QStringLiteral("hicbiri") : QStringLiteral("yarim");
    }

private:
    QString uidOf(const QString &email)
    {
        docstore::Query byEmail(data::usersCol());
        byEmail.whereEquals(data::f::email, email).limitTo(1);
        const docstore::QuerySnapshot found = runSync(store_->query(byEmail));
        return found.documents.isEmpty() ? QString() : found.documents.first().id();
    }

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
        services_ = std::make_unique<ui::Services>(store_.get(), auth_.get(), &ayarlar_, &mesajlar_);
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
