#pragma once
// Looking a device code up and linking the found device to the signed-in user.

#include "ui/controller.h"
#include "auth/authservice.h"
#include "devices/sonuclar.h"
#include "docstore/documentstore.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

namespace zuvek::devices {

class CihazEkleKontrol : public ui::Controller {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString kod MEMBER kod_ NOTIFY kodChanged)       // the code field as typed
    Q_PROPERTY(QString isim MEMBER isim_ NOTIFY isimChanged)    // the name field as typed
    Q_PROPERTY(bool bulundu READ bulundu NOTIFY durumChanged)
    Q_PROPERTY(QString bulunanKod READ bulunanKod NOTIFY durumChanged)
    // The found device's type for the found panel ("NEP Cihaz" when it has none).
    Q_PROPERTY(QString bulunanTip READ bulunanTip NOTIFY durumChanged)
    Q_PROPERTY(bool araEtkin READ araEtkin NOTIFY durumChanged)
    Q_PROPERTY(bool baglaEtkin READ baglaEtkin NOTIFY durumChanged)
public:
    explicit CihazEkleKontrol(QObject *parent = nullptr);

    bool bulundu() const { return bulundu_; }
    QString bulunanKod() const { return bulunanKod_; }
    QString bulunanTip() const;
    bool araEtkin() const { return !yukleniyor() && !bulundu_; }
    bool baglaEtkin() const { return !yukleniyor() && bulundu_; }

    Q_INVOKABLE void koduAra();
    QCoro::Task<CihazSonuc::Arama> koduAraAsync();
    Q_INVOKABLE void cihaziBagla();
    // Links; after success waits `kapatmaGecikmesiMs` and asks the screen to close.
    QCoro::Task<CihazSonuc::Baglama> cihaziBaglaAsync();
    int kapatmaGecikmesiMs = 1000;

Q_SIGNALS:
    void kodChanged();
    void isimChanged();
    void durumChanged();
    // The link is done and a second has passed: close every screen above the home shell.
    void kapat();

private:

    QString kod_, isim_;
    bool bulundu_ = false;
    QString bulunanKod_;
    docstore::DocumentSnapshot bulunan_;
};

} // namespace zuvek::devices
