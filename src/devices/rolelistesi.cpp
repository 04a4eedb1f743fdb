/*
 * Holds a device's relay rows as a keyed list model. guncelle matches old and new rows by key
 * through updateInPlace and reports only the roles that changed.
 */
#include "devices/rolelistesi.h"


namespace zuvek::devices {

RoleListesi::RoleListesi(QObject *parent) : ui::KeyedListModel(parent) {}

void RoleListesi::guncelle(const QList<Role> &next)
{
    const int before = count();
    // The key is the match, so only name, on and waiting are compared; e.g. a toggled relay
    // reports just AcikRole.
    updateInPlace(rows_, next, [](const Role &r) { return r.anahtar; }, [](const Role &old, const Role &now) {
        QList<int> roles;
        if (old.ad != now.ad)
            roles.append(AdRole);
        if (old.acik != now.acik)
            roles.append(AcikRole);
        if (old.bekliyor != now.bekliyor)
            roles.append(BekliyorRole);
        return roles;
    });
    // countChanged fires only when the row count differs, not on reorders or edits.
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
    case BekliyorRole: return r.bekliyor;
    default: return {};
    }
}

QHash<int, QByteArray> RoleListesi::roleNames() const
{
    return {{AnahtarRole, "anahtar"}, {AdRole, "ad"}, {AcikRole, "acik"}, {BekliyorRole, "bekliyor"}};
}

} // namespace zuvek::devices
