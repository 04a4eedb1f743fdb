#pragma once
// State and the sign-in operation of the sign-in screen.

#include "auth/authservice.h"
#include "ui/mesaj.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

namespace zuvek::account {

class GirisKontrol : public ui::MesajVeren {
    Q_OBJECT
    QML_ELEMENT
    Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")
    Q_PROPERTY(zuvek::auth::AuthService *auth READ auth WRITE setAuth NOTIFY authChanged)
    Q_PROPERTY(QString email MEMBER email_ NOTIFY emailChanged)
    Q_PROPERTY(QString sifre MEMBER sifre_ NOTIFY sifreChanged)
    Q_PROPERTY(bool sifreGizli READ sifreGizli NOTIFY sifreGizliChanged)
    Q_PROPERTY(bool yukleniyor READ yukleniyor NOTIFY yukleniyorChanged)
public:
    enum class Sonuc {
        GirisYapildi,
        EksikAlan,        // a field is empty
        KimlikHatali,     // "invalid-credential"
        SifreHatali,      // "wrong-password"
        KullaniciYok,     // "user-not-found"
        DigerHata,        // another authentication error
        SessizHata,       // another failure: the attempt ends without a message
        Mesgul,           // a sign-in runs already
    };
    Q_ENUM(Sonuc)
    // The one place a sign-in outcome becomes a bottom message.
    static ui::Mesaj mesaj(Sonuc s);
    static Sonuc hataSonucu(const QString &code);

    explicit GirisKontrol(QObject *parent = nullptr);

    auth::AuthService *auth() const { return auth_; }
    void setAuth(auth::AuthService *a);
    bool sifreGizli() const { return sifreGizli_; }
    bool yukleniyor() const { return yukleniyor_; }

    Q_INVOKABLE void sifreGizliDegistir();
    // Bound to the sign-in button; a press while a sign-in runs does nothing.
    Q_INVOKABLE void giris();
    QCoro::Task<Sonuc> girisAsync();


Q_SIGNALS:
    void authChanged();
    void emailChanged();
    void sifreChanged();
    void sifreGizliChanged();
    void yukleniyorChanged();

private:
    void setYukleniyor(bool v);

    QPointer<auth::AuthService> auth_;
    QString email_, sifre_;
    bool sifreGizli_ = true;
    bool yukleniyor_ = false;
};

} // namespace zuvek::account
