#pragma once
// State and the sign-in operation of the sign-in screen.

#include "auth/authservice.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

namespace zuvek::account {

class GirisKontrol : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zuvek::auth::AuthService *auth READ auth WRITE setAuth NOTIFY authChanged)
    Q_PROPERTY(QString email MEMBER email_ NOTIFY emailChanged)
    Q_PROPERTY(QString sifre MEMBER sifre_ NOTIFY sifreChanged)
    Q_PROPERTY(bool sifreGizli READ sifreGizli NOTIFY sifreGizliChanged)
    Q_PROPERTY(bool yukleniyor READ yukleniyor NOTIFY yukleniyorChanged)
public:
    explicit GirisKontrol(QObject *parent = nullptr);

    auth::AuthService *auth() const { return auth_; }
    void setAuth(auth::AuthService *a);
    bool sifreGizli() const { return sifreGizli_; }
    bool yukleniyor() const { return yukleniyor_; }

    Q_INVOKABLE void sifreGizliDegistir();
    // Bound to the sign-in button; a press while a sign-in runs does nothing.
    Q_INVOKABLE void giris();
    QCoro::Task<> girisAsync();

    // The fixed message for an authentication error code.
    static QString hataMesaji(const QString &code);

Q_SIGNALS:
    void authChanged();
    void emailChanged();
    void sifreChanged();
    void sifreGizliChanged();
    void yukleniyorChanged();
    // A bottom message: text, background colour, SnackStil.
    void snack(const QString &metin, const QColor &renk, int stil);

private:
    void setYukleniyor(bool v);

    QPointer<auth::AuthService> auth_;
    QString email_, sifre_;
    bool sifreGizli_ = true;
    bool yukleniyor_ = false;
};

} // namespace zuvek::account
