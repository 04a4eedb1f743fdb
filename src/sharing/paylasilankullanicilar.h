#pragma once
// The users a device is shared with, live, and taking one of them off the device.

#include "ui/controller.h"
#include "sharing/sonuclar.h"
#include "ui/documentlistmodel.h"

namespace zuvek::sharing {

// The device's shared-user entries in the database's order (by user id), as rows with the
// readers' defaults applied.
class PaylasilanKullaniciListesi : public ui::DocumentListModel {
    Q_OBJECT
    QML_ELEMENT
    // The device whose shared users are listed; empty: none.
    Q_PROPERTY(QString kod READ kod WRITE setKod NOTIFY kodChanged)
public:
    enum Roles { UidRole = IdRole + 1, AdRole, EmailRole, ErisimRole, TamErisimRole, HarfRole, BaslikRole };

    explicit PaylasilanKullaniciListesi(QObject *parent = nullptr);
    QString kod() const { return kod_; }
    void setKod(const QString &kod);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void kodChanged();

private:
    QString kod_;
};

// The shared-users card: the list, and the removal the card runs after its question.
class PaylasilanKullanicilarKontrol : public ui::Controller {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString kod READ kod WRITE setKod NOTIFY kodChanged)
    Q_PROPERTY(zuvek::sharing::PaylasilanKullaniciListesi *liste READ liste CONSTANT)
public:
    explicit PaylasilanKullanicilarKontrol(QObject *parent = nullptr);

    QString kod() const { return liste_.kod(); }
    void setKod(const QString &k);
    PaylasilanKullaniciListesi *liste() { return &liste_; }

    // Takes the user `uid` off the device: their entry under the device, then the device
    // in their own list. Asked for by the card once its question was confirmed.
    Q_INVOKABLE void cikar(const QString &uid);
    QCoro::Task<PaylasimSonuc::Cikarma> cikarAsync(QString uid);

Q_SIGNALS:
    void kodChanged();

protected:
    void servislerDegisti() override;

private:
    PaylasilanKullaniciListesi liste_;
};

} // namespace zuvek::sharing
