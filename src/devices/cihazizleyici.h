#pragma once
// Follows one device document live: online state, relays in display order, type.

#include "ui/services.h"
#include "devices/rolelistesi.h"
#include "docstore/documentstore.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>

namespace zuvek::devices {

class CihazIzleyici : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zuvek::ui::Services *servisler READ servisler WRITE setServisler NOTIFY storeChanged)
    Q_PROPERTY(QString kod READ kod WRITE setKod NOTIFY kodChanged)
    Q_PROPERTY(bool yuklendi READ yuklendi NOTIFY degisti)  // a snapshot arrived
    Q_PROPERTY(bool mevcut READ mevcut NOTIFY degisti)      // the document exists
    Q_PROPERTY(bool online READ online NOTIFY degisti)
    // The subscription failed (the device is shown offline from then on), and why.
    Q_PROPERTY(bool hata READ hata NOTIFY degisti)
    Q_PROPERTY(QString hataMetni READ hataMetni NOTIFY degisti)
    // The relays in display order, as rows updated in place.
    Q_PROPERTY(zuvek::devices::RoleListesi *roleListesi READ roleListesi CONSTANT)
    Q_PROPERTY(QString cihazTipi READ cihazTipi NOTIFY degisti)
public:
    explicit CihazIzleyici(QObject *parent = nullptr);

    docstore::DocumentStore *store() const { return store_; }
    bool hata() const { return !hataMetni_.isNull(); }
    QString hataMetni() const { return hataMetni_; }
    void setStore(docstore::DocumentStore *s);
    // The store comes from the services handle.
    ui::Services *servisler() const { return servisler_; }
    void setServisler(ui::Services *s)
    {
        servisler_ = s;
        setStore(s ? s->store() : nullptr);
    }
    QString kod() const { return kod_; }
    void setKod(const QString &kod);

    bool yuklendi() const { return yuklendi_; }
    bool mevcut() const { return snapshot_.exists; }
    bool online() const;
    RoleListesi *roleListesi() { return &roleler_; }
    const QList<Role> &roleler() const { return roleler_.roller(); }
    QString cihazTipi() const;
    const docstore::DocumentSnapshot &snapshot() const { return snapshot_; }
    docstore::Map kontrol() const;
    // Relay writes of the device `kod` that the store has not confirmed yet: their rows show
    // `bekliyor` from the start of the write until it completes, whatever the outcome.
    // Writes started for another code (the screen changed its device meanwhile) are ignored.
    Q_INVOKABLE void yazimBasladi(const QString &kod, const QStringList &keys);
    Q_INVOKABLE void yazimBitti(const QString &kod, const QStringList &keys);

Q_SIGNALS:
    void storeChanged();
    void kodChanged();
    void degisti();

private:
    QPointer<ui::Services> servisler_;
    QString hataMetni_; // null: no failure
    void restart();
    void relaylariGuncelle();

    QPointer<docstore::DocumentStore> store_;
    QString kod_;
    Subscription sub_;
    docstore::DocumentSnapshot snapshot_;
    bool yuklendi_ = false;
    RoleListesi roleler_;
    QHash<QString, int> bekleyen_; // relay key -> writes on their way
};

} // namespace zuvek::devices
