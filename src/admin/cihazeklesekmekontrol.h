#pragma once
// The registration tab's form: code, type and relay count, and the registration of one
// device in the system.

#include "admin/sonuclar.h"
#include "auth/authservice.h"
#include "docstore/documentstore.h"

#include <QPointer>

namespace zuvek::admin {

class CihazEkleSekmeKontrol : public ui::MesajVeren {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zuvek::docstore::DocumentStore *store MEMBER store_ NOTIFY servislerChanged)
    Q_PROPERTY(zuvek::auth::AuthService *auth MEMBER auth_ NOTIFY servislerChanged)
    // The three fields as typed; a registration clears the first two and sets the count to "4".
    Q_PROPERTY(QString kod READ kod WRITE setKod NOTIFY kodChanged)
    Q_PROPERTY(QString tip READ tip WRITE setTip NOTIFY tipChanged)
    Q_PROPERTY(QString roleSayisi READ roleSayisi WRITE setRoleSayisi NOTIFY roleSayisiChanged)
    Q_PROPERTY(bool yukleniyor READ yukleniyor NOTIFY yukleniyorChanged)
public:
    explicit CihazEkleSekmeKontrol(QObject *parent = nullptr);

    bool yukleniyor() const { return yukleniyor_; }
    QString kod() const { return kod_; }
    QString tip() const { return tip_; }
    QString roleSayisi() const { return roleSayisi_; }
    void setKod(const QString &v);
    void setTip(const QString &v);
    void setRoleSayisi(const QString &v);

    Q_INVOKABLE void cihazEkle();
    // Checks the fields in order (a failure is reported with no database access), then, as
    // an administrator, registers the device unless its code exists.
    QCoro::Task<Sonuc::Kayit> cihazEkleAsync();

Q_SIGNALS:
    void servislerChanged();
    void kodChanged();
    void tipChanged();
    void roleSayisiChanged();
    void yukleniyorChanged();

private:
    void setYukleniyor(bool v);

    QPointer<docstore::DocumentStore> store_;
    QPointer<auth::AuthService> auth_;
    QString kod_, tip_;
    QString roleSayisi_ = QStringLiteral("4");
    bool yukleniyor_ = false;
};

} // namespace zuvek::admin
