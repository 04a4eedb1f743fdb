#include "sharing/bildirimlistesi.h"

#include "data/notification.h"
#include "data/paths.h"
#include "data/schema.h"

namespace zuvek::sharing {

using data::Notification;

BildirimListesi::BildirimListesi(QObject *parent) : ui::DocumentListModel(parent) {}

void BildirimListesi::setUid(const QString &uid)
{
    if (uid_ == uid)
        return;
    uid_ = uid;
    Q_EMIT uidChanged();
    if (data::isDocumentId(uid)) {
        docstore::Query newestFirst(data::notificationsCol(uid));
        newestFirst.orderDescending(data::f::tarih);
        setQuery(newestFirst);
    } else {
        setQuery(std::nullopt);
    }
}

void BildirimListesi::setServisler(ui::Services *s)
{
    DocumentListModel::setServisler(s);
    setAyarlar(s ? s->ayarlar() : nullptr);
}

void BildirimListesi::setAyarlar(ui::AppAyarlari *a)
{
    if (ayarlar_ == a)
        return;
    ayarlar_ = a;
    dilAboneligi_.reset();
    auto retitle = [this] {
        if (count() > 0)
            Q_EMIT dataChanged(index(0), index(count() - 1), {BaslikRole, EtiketRole});
    };
    if (a)
        dilAboneligi_ = a->subscribe(retitle);
    Q_EMIT ayarlarChanged();
    retitle();
}

QString BildirimListesi::metin(const QString &key) const
{
    return ayarlar_ ? ayarlar_->t(key) : key;
}

const docstore::DocumentSnapshot *BildirimListesi::bul(const QString &id) const
{
    for (const docstore::DocumentSnapshot &s : snapshots())
        if (s.id() == id)
            return &s;
    return nullptr;
}

void BildirimListesi::gecersizIsaretle(const QString &id)
{
    if (gecersiz_.contains(id))
        return;
    gecersiz_.insert(id);
    const QList<docstore::DocumentSnapshot> &rows = snapshots();
    for (int row = 0; row < rows.size(); ++row)
        if (rows.at(row).id() == id)
            Q_EMIT dataChanged(index(row), index(row), {GecersizRole});
}

QVariant BildirimListesi::data(const QModelIndex &index, int role) const
{
    if (role <= IdRole)
        return DocumentListModel::data(index, role);
    if (!index.isValid() || index.row() >= count())
        return {};
    const Notification n = data::readNotification(snapshot(index.row()));
    const bool davet = n.invitation();
    switch (role) {
    case DavetRole: return davet;
    case BaslikRole: return davet ? metin(QStringLiteral("cihaz_daveti")) : n.baslik;
    case MesajRole: return n.mesaj;
    case OkunduRole: return n.okundu;
    case DurumRole:
        switch (n.state()) {
        case Notification::State::Pending: return data::val::bekliyor;
        case Notification::State::Accepted: return data::val::kabulEdildi;
        case Notification::State::Declined: return data::val::reddedildi;
        }
        return {};
    case BekliyorRole: return davet && n.state() == Notification::State::Pending;
    case GecersizRole:
        return davet && n.state() == Notification::State::Pending && gecersiz_.contains(snapshot(index.row()).id());
    case KabulEdildiRole: return davet && n.state() == Notification::State::Accepted;
    case EtiketRole:
        if (!davet || n.state() == Notification::State::Pending)
            return QString();
        return metin(n.state() == Notification::State::Accepted ? QStringLiteral("davet_kabul_etiketi")
                                                                : QStringLiteral("davet_red_etiketi"));
    default: return {};
    }
}

QHash<int, QByteArray> BildirimListesi::roleNames() const
{
    QHash<int, QByteArray> roles = DocumentListModel::roleNames();
    roles.insert({{DavetRole, "davet"}, {BaslikRole, "baslik"}, {MesajRole, "mesaj"}, {OkunduRole, "okundu"},
                  {DurumRole, "durum"}, {BekliyorRole, "bekliyor"}, {KabulEdildiRole, "kabulEdildi"},
                  {EtiketRole, "etiket"}, {GecersizRole, "gecersiz"}});
    return roles;
}

} // namespace zuvek::sharing
