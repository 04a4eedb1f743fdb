#pragma once
// The administrators' list of every registered device, live, and the deletion of a device
// from the system.

#include "ui/controller.h"
#include "admin/sonuclar.h"
#include "auth/authservice.h"
#include "ui/documentlistmodel.h"

#include <QPointer>

namespace zuvek::admin {

// Every device document, in code order, as rows: code, the name as listed ("İsimsiz Cihaz"
// without one), online. A change to one device changes its row only.
class TumCihazlarListesi : public ui::DocumentListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the list of TumCihazlarKontrol")
public:
    enum Roles { KodRole = IdRole + 1, IsimRole, OnlineRole };

    explicit TumCihazlarListesi(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The fields of the device `kod` as the latest update gave them (a docstore::Map; an
    // empty one when the device is not listed), for the relay editor.
    Q_INVOKABLE QVariant belge(const QString &kod) const;
    // The row of the device `kod`, -1 when it is not listed.
    Q_INVOKABLE int satir(const QString &kod) const;
};

class TumCihazlarKontrol : public ui::Controller {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zuvek::admin::TumCihazlarListesi *liste READ liste CONSTANT)
public:
    explicit TumCihazlarKontrol(QObject *parent = nullptr);

    TumCihazlarListesi *liste() const { return liste_; }

    // Deletes the device document (after the view's question was answered yes); its
    // shared-user entries and the users' links stay. A failure says nothing.
    Q_INVOKABLE void cihazSil(const QString &kod);
    QCoro::Task<AdminSonuc::Silme> cihazSilAsync(QString kod);

Q_SIGNALS:

protected:
    void servislerDegisti() override;

private:
    TumCihazlarListesi *liste_;
};

} // namespace zuvek::admin
