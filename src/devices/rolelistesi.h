#pragma once
// The relays of one device as list rows (key, name, on, write on its way), updated in place
// from each snapshot: a relay keeps its row, so its switch keeps its animation and keyboard
// focus.

#include "ui/keyedlistmodel.h"

#include <QQmlEngine>

namespace zuvek::devices {

struct Role {
    QString anahtar;
    QString ad;
    bool acik = false;
    bool bekliyor = false; // a write of this relay is not yet confirmed by the store
    bool operator==(const Role &) const = default;
};

class RoleListesi : public ui::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a device's relays come from CihazIzleyici.roleListesi")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Roles { AnahtarRole = Qt::UserRole + 1, AdRole, AcikRole, BekliyorRole };

    explicit RoleListesi(QObject *parent = nullptr);

    int count() const { return int(rows_.size()); }
    const QList<Role> &roller() const { return rows_; }
    // Takes the new relays in display order: removes, inserts and moves rows as needed and
    // reports changed rows; unchanged rows are left alone.
    void guncelle(const QList<Role> &next);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<Role> rows_;
};

} // namespace zuvek::devices
