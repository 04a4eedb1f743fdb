#pragma once
// The verification screen's operations: check whether the address is verified now, send
// the verification mail again. Nothing checks by itself; only the button asks.

#include "ui/controller.h"
#include "auth/authservice.h"
#include "ui/mesaj.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

namespace zuvek::account {

class DogrulamaKontrol : public ui::Controller {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email READ email NOTIFY authChanged)
    Q_PROPERTY(bool mailGonderildi READ mailGonderildi NOTIFY mailGonderildiChanged)
public:
    enum class Sonuc {
        Dogrulandi,
        Dogrulanmadi,   // the reload worked, the address is still not verified (or nobody signed in)
        BaglantiHatasi, // the reload failed: nothing is known
        Gonderildi,
        Gonderilemedi,
        Mesgul,
        Hata,      // another failure of the account service: no message
        Kurulmadi, // no services
    };
    Q_ENUM(Sonuc)
    static ui::Mesaj mesaj(Sonuc s);

    explicit DogrulamaKontrol(QObject *parent = nullptr);

    // The signed-in user's address (empty when there is none).
    QString email() const;
    bool mailGonderildi() const { return mailGonderildi_; }

    Q_INVOKABLE void kontrol();
    QCoro::Task<Sonuc> kontrolAsync();
    // No busy state: resends may overlap; the first success disables the button.
    Q_INVOKABLE void tekrarGonder();
    QCoro::Task<Sonuc> tekrarGonderAsync();

Q_SIGNALS:
    void authChanged();
    void mailGonderildiChanged();
    // The address is verified: the home shell takes the screen's place.
    void dogrulandi();

protected:
    void servislerDegisti() override;

private:

    QMetaObject::Connection userConnection_;
    bool mailGonderildi_ = false;
};

// The message of an outcome, for the operation helper.
inline ui::Mesaj mesaj(DogrulamaKontrol::Sonuc s, const QString &) { return DogrulamaKontrol::mesaj(s); }

} // namespace zuvek::account
