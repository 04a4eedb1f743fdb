#include "admin/tumcihazlarkontrol.h"

#include "admin/adminlogging.h"
#include "ui/operation.h"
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

TumCihazlarKontrol::TumCihazlarKontrol(QObject *parent) : ui::Controller(parent), liste_(new TumCihazlarListesi(this)) {}

void TumCihazlarKontrol::servislerDegisti() { liste_->setServisler(servisler()); }
void TumCihazlarKontrol::cihazSil(const QString &kod) { cihazSilAsync(kod); }

QCoro::Task<AdminSonuc::Silme> TumCihazlarKontrol::cihazSilAsync(QString kod)
{
    if (!data::isDocumentId(kod))
        co_return AdminSonuc::Silme::Gecersiz;
    QPointer<docstore::DocumentStore> store = this->store();
    // Deletes of different devices may run side by side: no busy flag.
    auto islem = ui::runOperation<AdminSonuc::Silme>(
        this, {.name = "delete device", .category = &lcAdmin, .busy = false, .adminOnly = true},
        [store, kod]() -> QCoro::Task<ui::Outcome<AdminSonuc::Silme>> {
            co_await data::deleteDevice(*store, kod);
            co_return ui::Outcome<AdminSonuc::Silme>(AdminSonuc::Silme::Silindi);
        });
    // Awaited on its own: no temporaries of the call live across the await.
    const auto sonuc = co_await std::move(islem);
    co_return sonuc.value;
}

} // namespace zuvek::admin
