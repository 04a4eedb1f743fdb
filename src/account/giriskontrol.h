#pragma once
// State and the sign-in operation of the sign-in screen.

#include "ui/controller.h"
#include "auth/authservice.h"
#include "ui/mesaj.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

namespace zuvek::account {

class GirisKontrol : public ui::Controller {
    Q_OBJECT
    QML_ELEMENT
    Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")
    Q_PROPERTY(QString email MEMBER email_ NOTIFY emailChanged)
    Q_PROPERTY(QString sifre MEMBER sifre_ NOTIFY sifreChanged)
    Q_PROPERTY(bool sifreGizli READ sifreGizli NOTIFY sifreGizliChanged)
public:
    enum class Sonuc {
        GirisYapildi,
        EksikAlan,        // a field is empty
        KimlikHatali,     // "invalid-credential"
        SifreHatali,      // "wrong-password"
        KullaniciYok,     // "user-not-found"
        DigerHata,        // another authentication error
        Hata,             // another failure: the attempt ends without a message
        Mesgul,           // a sign-in runs already
        Kurulmadi, // no services
    };
    Q_ENUM(Sonuc)
    // The one place a sign-in outcome becomes a bottom message.
    static ui::Mesaj mesaj(Sonuc s);
    static Sonuc hataSonucu(const QString &code);

    explicit GirisKontrol(QObject *parent = nullptr);

    bool sifreGizli() const { return sifreGizli_; }

    Q_INVOKABLE void sifreGizliDegistir();
    // Bound to the sign-in button; a press while a sign-in runs does nothing.
    Q_INVOKABLE void giris();
    QCoro::Task<Sonuc> girisAsync();


Q_SIGNALS:
    void emailChanged();
    void sifreChanged();
    void sifreGizliChanged();

private:

    QString email_, sifre_;
    bool sifreGizli_ = true;
};

// The message of an outcome, for the operation helper.
inline ui::Mesaj mesaj(GirisKontrol::Sonuc s, const QString &) { return GirisKontrol::mesaj(s); }

} // namespace zuvek::account
