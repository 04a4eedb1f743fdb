#pragma once
// The registration tab's form: code, type and relay count, and the registration of one
// device in the system.

#include "ui/controller.h"
#include "admin/sonuclar.h"
#include "auth/authservice.h"
#include "docstore/documentstore.h"

#include <QPointer>

namespace zuvek::admin {

class CihazEkleSekmeKontrol : public ui::Controller {
    Q_OBJECT
    QML_ELEMENT
    // The three fields as typed; a registration clears the first two and sets the count to "4".
    Q_PROPERTY(QString kod READ kod WRITE setKod NOTIFY kodChanged)
    Q_PROPERTY(QString tip READ tip WRITE setTip NOTIFY tipChanged)
    Q_PROPERTY(QString roleSayisi READ roleSayisi WRITE setRoleSayisi NOTIFY roleSayisiChanged)
public:
    explicit CihazEkleSekmeKontrol(QObject *parent = nullptr);

    QString kod() const { return kod_; }
    QString tip() const { return tip_; }
    QString roleSayisi() const { return roleSayisi_; }
    void setKod(const QString &v);
    void setTip(const QString &v);
    void setRoleSayisi(const QString &v);

    Q_INVOKABLE void cihazEkle();
    // Checks the fields in order (a failure is reported with no database access), then, as
    // an administrator, registers the device unless its code exists.
    QCoro::Task<AdminSonuc::Kayit> cihazEkleAsync();

Q_SIGNALS:
    void kodChanged();
    void tipChanged();
    void roleSayisiChanged();

private:

    QString kod_, tip_;
    QString roleSayisi_ = QStringLiteral("4");
};

} // namespace zuvek::admin
