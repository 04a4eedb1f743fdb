#include "ui/baglantilistesi.h"

#include "data/link.h"
#include "data/paths.h"

namespace zuvek::ui {

BaglantiListesi::BaglantiListesi(QObject *parent) : DocumentListModel(parent) {}

void BaglantiListesi::setUid(const QString &uid)
{
    if (uid_ == uid)
        return;
    uid_ = uid;
    Q_EMIT uidChanged();
    // An id that cannot name a document lists nothing.
    if (data::isDocumentId(uid))
        setQuery(docstore::Query(data::linksCol(uid)));
    else
        setQuery(std::nullopt);
}

QVariant BaglantiListesi::data(const QModelIndex &index, int role) const
{
    if (role <= IdRole)
        return DocumentListModel::data(index, role);
    if (!index.isValid() || index.row() >= count())
        return {};
    const data::DeviceLink link = data::readLink(snapshot(index.row()));
    switch (role) {
    case KodRole: return link.kod;
    case IsimRole: return link.isim;
    case TipRole: return link.tip;
    case ErisimRole: return link.erisim;
    case SahipRole: return link.sahip;
    case TamErisimRole: return link.tamErisim();
    default: return {};
    }
}

QHash<int, QByteArray> BaglantiListesi::roleNames() const
{
    QHash<int, QByteArray> roles = DocumentListModel::roleNames();
    roles.insert({{KodRole, "kod"}, {IsimRole, "isim"}, {TipRole, "tip"}, {ErisimRole, "erisim"},
                  {SahipRole, "sahip"}, {TamErisimRole, "tamErisim"}});
    return roles;
}

} // namespace zuvek::ui
