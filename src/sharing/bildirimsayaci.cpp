#include "sharing/bildirimsayaci.h"

#include "data/paths.h"
#include "data/schema.h"

namespace zuvek::sharing {

BildirimSayaci::BildirimSayaci(QObject *parent) : QObject(parent)
{
    connect(&okunmamis_, &ui::DocumentListModel::storeChanged, this, &BildirimSayaci::storeChanged);
    connect(&okunmamis_, &ui::DocumentListModel::countChanged, this, &BildirimSayaci::sayiChanged);
    connect(&okunmamis_, &ui::DocumentListModel::durumChanged, this, &BildirimSayaci::sayiChanged);
}

void BildirimSayaci::setStore(docstore::DocumentStore *s)
{
    okunmamis_.setStore(s);
}

void BildirimSayaci::setUid(const QString &uid)
{
    if (uid_ == uid)
        return;
    uid_ = uid;
    Q_EMIT uidChanged();
    if (data::isDocumentId(uid)) {
        docstore::Query unread(data::notificationsCol(uid));
        unread.whereEquals(data::f::okundu, false);
        okunmamis_.setQuery(unread);
    } else {
        okunmamis_.setQuery(std::nullopt);
    }
}

QString BildirimSayaci::rozet() const
{
    return rozet(sayi());
}

QString BildirimSayaci::rozet(int sayi)
{
    if (sayi <= 0)
        return {};
    return sayi > 9 ? QStringLiteral("9+") : QString::number(sayi);
}

} // namespace zuvek::sharing
