#include "devices/rolelistesi.h"

#include <QSet>

namespace zuvek::devices {

RoleListesi::RoleListesi(QObject *parent) : QAbstractListModel(parent) {}

void RoleListesi::guncelle(const QList<Role> &next)
{
    const int before = count();
    QSet<QString> keys;
    for (const Role &r : next)
        keys.insert(r.anahtar);
    for (int i = count() - 1; i >= 0; --i) {
        if (!keys.contains(rows_[i].anahtar)) {
            beginRemoveRows({}, i, i);
            rows_.removeAt(i);
            endRemoveRows();
        }
    }
    for (int i = 0; i < next.size(); ++i) {
        int found = -1;
        for (int j = i; j < rows_.size(); ++j) {
            if (rows_[j].anahtar == next[i].anahtar) {
                found = j;
                break;
            }
        }
        if (found < 0) {
            beginInsertRows({}, i, i);
            rows_.insert(i, next[i]);
            endInsertRows();
            continue;
        }
        if (found != i) {
            beginMoveRows({}, found, found, {}, i);
            rows_.move(found, i);
            endMoveRows();
        }
        if (!(rows_[i] == next[i])) {
            QList<int> changed;
            if (rows_[i].ad != next[i].ad)
                changed.append(AdRole);
            if (rows_[i].acik != next[i].acik)
                changed.append(AcikRole);
            rows_[i] = next[i];
            Q_EMIT dataChanged(index(i), index(i), changed);
        }
    }
    if (count() != before)
        Q_EMIT countChanged();
}

int RoleListesi::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant RoleListesi::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const Role &r = rows_[index.row()];
    switch (role) {
    case AnahtarRole: return r.anahtar;
    case AdRole: return r.ad;
    case AcikRole: return r.acik;
    default: return {};
    }
}

QHash<int, QByteArray> RoleListesi::roleNames() const
{
    return {{AnahtarRole, "anahtar"}, {AdRole, "ad"}, {AcikRole, "acik"}};
}

} // namespace zuvek::devices
