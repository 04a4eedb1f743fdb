#pragma once
// The relay editor of one device (the administrators' edit sheet): relay names, relays
// added and removed, saved in one update that leaves the other relays' states as they are
// in the database.

#include "ui/controller.h"
#include "admin/sonuclar.h"
#include "auth/authservice.h"
#include "data/relayeditor.h"
#include "docstore/documentstore.h"
#include "ui/keyedlistmodel.h"

#include <QPointer>
#include <optional>

namespace zuvek::admin {

// The editor's rows: one per relay key in plain text order, with the name its field holds.
// Adding or removing a relay inserts or removes its row; typing into a field changes its
// row's name only (one dataChanged), so a field made again shows what was typed.
class DuzenlemeSatirlari : public ui::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the rows of CihazDuzenleKontrol")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    struct Satir {
        QString anahtar;
        QString isim;
    };
    enum Roles { AnahtarRole = Qt::UserRole + 1, IsimRole };

    using KeyedListModel::KeyedListModel;
    int count() const { return int(rows_.size()); }
    void guncelle(const data::RelayEditor &editor);
    // The row of a relay key, -1 when there is none.
    Q_INVOKABLE int satir(const QString &anahtar) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<Satir> rows_;
};

class CihazDuzenleKontrol : public ui::Controller {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString kod MEMBER kod_ NOTIFY kodChanged)
    // The device document's fields as the opening list last received them (a docstore::Map);
    // setting them starts the edit afresh.
    Q_PROPERTY(QVariant cihaz READ cihaz WRITE setCihaz NOTIFY cihazChanged)
    Q_PROPERTY(zuvek::admin::DuzenlemeSatirlari *satirlar READ satirlar CONSTANT)
public:
    explicit CihazDuzenleKontrol(QObject *parent = nullptr);

    QVariant cihaz() const { return cihaz_; }
    void setCihaz(const QVariant &v);
    void setCihaz(const docstore::Map &fields);
    DuzenlemeSatirlari *satirlar() const { return satirlar_; }

    // The relay keys in the editor's order, and the name field of each.
    QStringList anahtarlar() const;
    Q_INVOKABLE QString isim(const QString &anahtar) const;
    Q_INVOKABLE void isimDegistir(const QString &anahtar, const QString &isim);
    // Adds a relay (off, "Röle n") under the first unused key role_n, n from the number of
    // relays plus 1 upwards; returns the key.
    Q_INVOKABLE QString yeniRoleEkle();
    Q_INVOKABLE void roleSil(const QString &anahtar);

    Q_INVOKABLE void kaydet();
    // Writes the edit in one update; on success `kapat` is raised. A failure keeps the
    // edit and says nothing.
    QCoro::Task<AdminSonuc::Duzenleme> kaydetAsync();

Q_SIGNALS:
    void kodChanged();
    void cihazChanged();
    // The edit is saved: close the sheet.
    void kapat();

private:

    QString kod_;
    QVariant cihaz_;
    data::RelayEditor editor_{docstore::Map()};
    DuzenlemeSatirlari *satirlar_;
};

} // namespace zuvek::admin
