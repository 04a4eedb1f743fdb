#pragma once
// The password reset screen's request: a reset mail to the typed address.

#include "auth/authservice.h"
#include "ui/mesaj.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

namespace zuvek::account {

class SifreSifirlamaKontrol : public ui::MesajVeren {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zuvek::auth::AuthService *auth MEMBER auth_ NOTIFY authChanged)
    Q_PROPERTY(QString email MEMBER email_ NOTIFY emailChanged)
    Q_PROPERTY(bool gonderildi READ gonderildi NOTIFY gonderildiChanged)
    Q_PROPERTY(bool yukleniyor READ yukleniyor NOTIFY yukleniyorChanged)
public:
    enum class Sonuc {
        Gonderildi,
        EksikAlan,  // the field is empty as typed
        AuthHatasi, // any authentication error
        SessizHata, // another failure: no message
        Mesgul,
    };
    Q_ENUM(Sonuc)
    static ui::Mesaj mesaj(Sonuc s);

    explicit SifreSifirlamaKontrol(QObject *parent = nullptr);

    bool gonderildi() const { return gonderildi_; }
    bool yukleniyor() const { return yukleniyor_; }

    Q_INVOKABLE void gonder();
    QCoro::Task<Sonuc> gonderAsync();

Q_SIGNALS:
    void authChanged();
    void emailChanged();
    void gonderildiChanged();
    void yukleniyorChanged();

private:
    void setYukleniyor(bool v);

    QPointer<auth::AuthService> auth_;
    QString email_;
    bool gonderildi_ = false;
    bool yukleniyor_ = false;
};

} // namespace zuvek::account
