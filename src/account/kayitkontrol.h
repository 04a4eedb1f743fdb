#pragma once
// State and the sign-up operation of the sign-up screen: create the account, name it,
// send the verification mail, write the profile document.

#include "ui/controller.h"
#include "auth/authservice.h"
#include "docstore/documentstore.h"
#include "ui/mesaj.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

namespace zuvek::account {

class KayitKontrol : public ui::Controller {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString ad MEMBER ad_ NOTIFY alanChanged)
    Q_PROPERTY(QString soyad MEMBER soyad_ NOTIFY alanChanged)
    Q_PROPERTY(QString email MEMBER email_ NOTIFY alanChanged)
    Q_PROPERTY(QString sifre MEMBER sifre_ NOTIFY alanChanged)
    Q_PROPERTY(QString sifreTekrar MEMBER sifreTekrar_ NOTIFY alanChanged)
    Q_PROPERTY(bool sifreGizli READ sifreGizli NOTIFY gizlilikChanged)
    Q_PROPERTY(bool sifreTekrarGizli READ sifreTekrarGizli NOTIFY gizlilikChanged)
public:
    enum class Sonuc {
        KayitOldu,
        EksikAlan,        // a field is empty as typed
        SifrelerFarkli,   // password and repetition differ as typed
        SifreKisa,        // fewer than 6 characters as typed
        ZayifSifre,       // "weak-password"
        EpostaKullanimda, // "email-already-in-use"
        GecersizEposta,   // "invalid-email"
        DigerHata,        // another authentication error, also while naming or mailing
        Hata,             // another failure (the profile write): no message
        Mesgul,           // a sign-up runs already
        Kurulmadi, // no services
    };
    Q_ENUM(Sonuc)
    static ui::Mesaj mesaj(Sonuc s);
    static Sonuc hataSonucu(const QString &code);
    // The checks before any call, in their order (KayitOldu: all pass).
    static Sonuc dogrula(const QString &ad, const QString &soyad, const QString &email, const QString &sifre,
                         const QString &sifreTekrar);

    explicit KayitKontrol(QObject *parent = nullptr);

    bool sifreGizli() const { return sifreGizli_; }
    bool sifreTekrarGizli() const { return sifreTekrarGizli_; }

    Q_INVOKABLE void sifreGizliDegistir();
    Q_INVOKABLE void sifreTekrarGizliDegistir();
    // Bound to the sign-up button; a press while a sign-up runs does nothing.
    Q_INVOKABLE void kayit();
    // The steps go on when the screen (and this object) goes away in the middle: the gate
    // replaces the screens once the new account is signed in.
    QCoro::Task<Sonuc> kayitAsync();

Q_SIGNALS:
    void alanChanged();
    void gizlilikChanged();
    // Every step succeeded: the verification screen takes the form's place.
    void tamamlandi();

private:

    QString ad_, soyad_, email_, sifre_, sifreTekrar_;
    bool sifreGizli_ = true;
    bool sifreTekrarGizli_ = true;
};

// The message of an outcome, for the operation helper.
inline ui::Mesaj mesaj(KayitKontrol::Sonuc s, const QString &) { return KayitKontrol::mesaj(s); }

} // namespace zuvek::account
