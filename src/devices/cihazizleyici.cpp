/*
 * Keeps one live subscription to the device document named by the current store and code. It
 * republishes that document as a snapshot, an error state and relay rows. Changing the store or
 * the code tears everything down in restart and subscribes again, and each snapshot or failure
 * rebuilds the rows and emits degisti. yazimBasladi and yazimBitti count each relay's writes in
 * flight. Together with the store's queued offline writes, these counts decide each row's waiting
 * flag.
 */
#include "cihazizleyici.h"

#include "docstore/offlinestore.h"

#include "data/device.h"
#include "devices/deviceslogging.h"
#include "data/paths.h"

namespace zuvek::devices {

using namespace docstore;

CihazIzleyici::CihazIzleyici(QObject *parent) : QObject(parent) {}

void CihazIzleyici::setStore(DocumentStore *s)
{
    if (store_ == s)
        return;
    store_ = s;
    Q_EMIT storeChanged();
    restart();
}

void CihazIzleyici::setKod(const QString &kod)
{
    if (kod_ == kod)
        return;
    kod_ = kod;
    Q_EMIT kodChanged();
    restart();
}

void CihazIzleyici::restart()
{
    sub_.reset();
    // Notes whether anything visible was set, so the reset emits degisti only when there is
    // something to clear.
    const bool hadState = yuklendi_ || snapshot_.exists;
    yuklendi_ = false;
    snapshot_ = {};
    // The counts belong to the previous device; a late yazimBitti for the old code is dropped by
    // its code check.
    bekleyen_.clear();
    const bool hadError = hata();
    hataMetni_ = QString();
    relaylariGuncelle();
    if (hadState || hadError)
        Q_EMIT degisti();
    if (!store_ || !data::isDocumentId(kod_))
        return; // names no device document: shown as offline
    sub_ = store_->listen(data::deviceDoc(kod_),
                          [this](const DocumentSnapshot &s) {
                              snapshot_ = s;
                              yuklendi_ = true;
                              relaylariGuncelle();
                              Q_EMIT degisti();
                          },
                          [this](const StoreError &e) {
                              // Shown as offline from here on.
                              qCWarning(lcDevices) << "device" << kod_ << "failed:" << e.message();
                              // hata() tests for a null text, so a null message is replaced with
                              // an empty non-null one to keep the failure visible.
                              hataMetni_ = e.message().isNull() ? QStringLiteral("") : e.message();
                              snapshot_ = {};
                              relaylariGuncelle();
                              Q_EMIT degisti();
                          });
}

bool CihazIzleyici::online() const
{
    return data::isOnline(snapshot_);
}

Map CihazIzleyici::kontrol() const
{
    return snapshot_.get(data::f::kontrol).toMap();
}

void CihazIzleyici::relaylariGuncelle()
{
    // Besides the writes started here, the store's queue may hold writes of this device made
    // before the app was restarted (or by zuvekctl), which no task here waits for.
    QStringList queued;
    // Asked only when the snapshot reports pending writes, and only an OfflineStore can list the
    // fields they touch.
    if (snapshot_.hasPendingWrites)
        if (auto *offline = dynamic_cast<docstore::OfflineStore *>(store_.data()))
            queued = offline->pendingFields(snapshot_.path);
    const QString kontrol = data::f::kontrol;
    auto waiting = [&](const QString &key) {
        // A relay waits when its own counter is positive or the queue holds an empty entry, the
        // whole kontrol field, or kontrol.<key>; e.g. a queued kontrol.k1 marks k1 but not k2.
        return bekleyen_.value(key) > 0 || queued.contains(QString()) || queued.contains(kontrol)
            || queued.contains(kontrol + QLatin1Char('.') + key);
    };
    QList<Role> rows;
    for (const data::Relay &relay : data::readDevice(snapshot_).relays)
        rows.append(Role{relay.key, relay.name, relay.on, waiting(relay.key)});
    roleler_.guncelle(rows);
}

void CihazIzleyici::yazimBasladi(const QString &kod, const QStringList &keys)
{
    if (kod != kod_)
        return;
    for (const QString &key : keys)
        ++bekleyen_[key];
    relaylariGuncelle();
}

void CihazIzleyici::yazimBitti(const QString &kod, const QStringList &keys)
{
    if (kod != kod_)
        return;
    for (const QString &key : keys) {
        auto it = bekleyen_.find(key);
        // Decrements and erases at zero, so bekleyen_ holds only keys with writes still on their
        // way; a key that was never started is skipped.
        if (it != bekleyen_.end() && --it.value() <= 0)
            bekleyen_.erase(it);
    }
    relaylariGuncelle();
}

QString CihazIzleyici::cihazTipi() const
{
    return data::deviceType(snapshot_);
}

} // namespace zuvek::devices
