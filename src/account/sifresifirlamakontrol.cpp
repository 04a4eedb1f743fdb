/*
 * Password reset screen controller: gonderAsync checks the auth service, a running operation and
 * an empty field, then hands the mail request to runOperation with needsStore false, since only
 * the authentication service is called. On success the completion callback sets gonderildi_ and
 * signals it for the screen's gonderildi property.
 */
#include "account/sifresifirlamakontrol.h"

#include "account/accountlogging.h"
#include "ui/operation.h"

namespace zuvek::account {

SifreSifirlamaKontrol::SifreSifirlamaKontrol(QObject *parent) : ui::Controller(parent) {}


ui::Mesaj SifreSifirlamaKontrol::mesaj(Sonuc s)
{
    using ui::MesajTuru;
    switch (s) {
    case Sonuc::EksikAlan:
        return {QStringLiteral("eposta_giriniz"), MesajTuru::Hata};
    // Every AuthError maps here whatever its code, so all of them share one generic key.
    case Sonuc::AuthHatasi:
        return {QStringLiteral("hata_olustu"), MesajTuru::Hata};
    case Sonuc::Gonderildi:
    case Sonuc::Hata:
    case Sonuc::Mesgul:
    case Sonuc::Kurulmadi:
        break;
    }
    return {};
}

void SifreSifirlamaKontrol::gonder()
{
    gonderAsync();
}

QCoro::Task<SifreSifirlamaKontrol::Sonuc> SifreSifirlamaKontrol::gonderAsync()
{
    if (!servisler() || !auth())
        co_return Sonuc::Kurulmadi;
    if (yukleniyor())
        co_return Sonuc::Mesgul;
    // Tested as typed: a field of spaces passes and is sent as the empty text.
    if (email_.isEmpty()) {
        bildir(mesaj(Sonuc::EksikAlan));
        co_return Sonuc::EksikAlan;
    }
    QPointer<auth::AuthService> service(auth());
    using O = ui::Outcome<Sonuc>;
    auto islem = ui::runOperation<Sonuc>(
        this, {.name = "password reset", .category = &lcAccount, .needsStore = false},
        [service, email = email_.trimmed()]() -> QCoro::Task<O> {
            try {
                co_await service->sendPasswordResetEmail(email);
            } catch (const auth::AuthError &e) {
                // The error's message travels with the outcome.
                co_return O(Sonuc::AuthHatasi, e.message());
            }
            co_return O(Sonuc::Gonderildi);
        },
        [this](const O &o) {
            if (o.value != Sonuc::Gonderildi)
                return;
            // Only ever set to true here; a second successful send sets it again and signals
            // again.
            gonderildi_ = true;
            Q_EMIT gonderildiChanged();
        });
    // Awaited on its own: no temporaries of the call live across the await.
    const auto sonuc = co_await std::move(islem);
    co_return sonuc.value;
}

} // namespace zuvek::account
