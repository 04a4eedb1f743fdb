#pragma once
// The password reset screen's request: a reset mail to the typed address.

#include "ui/controller.h"
#include "auth/authservice.h"
#include "ui/mesaj.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

namespace zuvek::account {

class SifreSifirlamaKontrol : public ui::Controller {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email MEMBER email_ NOTIFY emailChanged)
    Q_PROPERTY(bool gonderildi READ gonderildi NOTIFY gonderildiChanged)
public:
    enum class Sonuc {
        Gonderildi,
        EksikAlan,  // the field is empty as typed
        AuthHatasi, // any authentication error
        Hata,       // another failure: no message
        Mesgul,
        Kurulmadi, // no services
    };
    Q_ENUM(Sonuc)
    static ui::Mesaj mesaj(Sonuc s);

    explicit SifreSifirlamaKontrol(QObject *parent = nullptr);

    bool gonderildi() const { return gonderildi_; }

    Q_INVOKABLE void gonder();
    QCoro::Task<Sonuc> gonderAsync();

Q_SIGNALS:
    void emailChanged();
    void gonderildiChanged();

private:

    QString email_;
    bool gonderildi_ = false;
};

// The message of an outcome, for the operation helper.
inline ui::Mesaj mesaj(SifreSifirlamaKontrol::Sonuc s, const QString &) { return SifreSifirlamaKontrol::mesaj(s); }

} // namespace zuvek::account
