#pragma once
// The verification screen's operations: check whether the address is verified now, send
// the verification mail again. Nothing checks by itself; only the button asks.

#include "auth/authservice.h"
#include "ui/mesaj.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

namespace zuvek::account {

class DogrulamaKontrol : public ui::MesajVeren {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zuvek::auth::AuthService *auth READ auth WRITE setAuth NOTIFY authChanged)
    Q_PROPERTY(QString email READ email NOTIFY authChanged)
    Q_PROPERTY(bool yukleniyor READ yukleniyor NOTIFY yukleniyorChanged)
    Q_PROPERTY(bool mailGonderildi READ mailGonderildi NOTIFY mailGonderildiChanged)
public:
    enum class Sonuc {
        Dogrulandi,
        Dogrulanmadi,   // the reload worked, the address is still not verified (or nobody signed in)
        BaglantiHatasi, // the reload failed: nothing is known
        Gonderildi,
        Gonderilemedi,
        Mesgul,
    };
    Q_ENUM(Sonuc)
    static ui::Mesaj mesaj(Sonuc s);

    explicit DogrulamaKontrol(QObject *parent = nullptr);

    auth::AuthService *auth() const { return auth_; }
    void setAuth(auth::AuthService *a);
    // The signed-in user's address (empty when there is none).
    QString email() const;
    bool yukleniyor() const { return yukleniyor_; }
    bool mailGonderildi() const { return mailGonderildi_; }

    Q_INVOKABLE void kontrol();
    QCoro::Task<Sonuc> kontrolAsync();
    // No busy state: resends may overlap; the first success disables the button.
    Q_INVOKABLE void tekrarGonder();
    QCoro::Task<Sonuc> tekrarGonderAsync();

Q_SIGNALS:
    void authChanged();
    void yukleniyorChanged();
    void mailGonderildiChanged();
    // The address is verified: the home shell takes the screen's place.
    void dogrulandi();

private:
    void setYukleniyor(bool v);

    QPointer<auth::AuthService> auth_;
    QMetaObject::Connection userConnection_;
    bool yukleniyor_ = false;
    bool mailGonderildi_ = false;
};

} // namespace zuvek::account
