#include "admin/tumcihazlarkontrol.h"

#include "admin/yetki.h"
#include "data/device.h"
#include "data/paths.h"
#include "data/sequences.h"

namespace zuvek::admin {

TumCihazlarListesi::TumCihazlarListesi(QObject *parent) : ui::DocumentListModel(parent)
{
    // No filter and no order: the database's own order, by document id (the code).
    setQuery(docstore::Query(data::devicesCol()));
}

QVariant TumCihazlarListesi::data(const QModelIndex &index, int role) const
{
    if (role <= IdRole)
        return DocumentListModel::data(index, role);
    if (!index.isValid() || index.row() >= count())
        return {};
    const docstore::DocumentSnapshot &d = snapshot(index.row());
    switch (role) {
    case KodRole: return d.id();
    case IsimRole: return data::deviceDisplayName(d.data);
    case OnlineRole: return data::isOnline(d);
    default: return {};
    }
}

QHash<int, QByteArray> TumCihazlarListesi::roleNames() const
{
    QHash<int, QByteArray> roles = DocumentListModel::roleNames();
    roles.insert({{KodRole, "kod"}, {IsimRole, "isim"}, {OnlineRole, "online"}});
    return roles;
}

int TumCihazlarListesi::satir(const QString &kod) const
{
    const QList<docstore::DocumentSnapshot> &rows = snapshots();
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].id() == kod)
            return i;
    return -1;
}

QVariant TumCihazlarListesi::belge(const QString &kod) const
{
    const int i = satir(kod);
    return QVariant::fromValue(i < 0 ? docstore::Map() : snapshot(i).data);
}

TumCihazlarKontrol::TumCihazlarKontrol(QObject *parent) : ui::MesajVeren(parent), liste_(new TumCihazlarListesi(this)) {}

void TumCihazlarKontrol::setStore(docstore::DocumentStore *s)
{
    if (store_ == s)
        return;
    store_ = s;
    liste_->setStore(s);
    Q_EMIT servislerChanged();
}

void TumCihazlarKontrol::cihazSil(const QString &kod) { cihazSilAsync(kod); }

QCoro::Task<Sonuc::Silme> TumCihazlarKontrol::cihazSilAsync(QString kod)
{
    if (!store_ || !auth_ || !data::isDocumentId(kod))
        co_return Sonuc::Silme::Gecersiz;
    const QPointer<ui::MesajYolu> yol = mesajlar_;
    QPointer<docstore::DocumentStore> store = store_;
    Sonuc::Silme sonuc = Sonuc::Silme::Yetkisiz;
    const bool yonetici = co_await yoneticiMi(*store_, *auth_);
    if (yonetici && store) {
        try {
            co_await data::deleteDevice(*store, kod);
            sonuc = Sonuc::Silme::Silindi;
        } catch (const docstore::StoreError &) {
            sonuc = Sonuc::Silme::Hata;
        }
    }
    bildir(yol, mesaj(sonuc));
    co_return sonuc;
}

} // namespace zuvek::admin
