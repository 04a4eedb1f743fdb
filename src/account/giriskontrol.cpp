/*
 * Runs the sign-in screen. girisAsync checks for services, for a running attempt and for empty
 * fields, then signs in through the account service with the trimmed fields and sends the
 * verification mail when the address is not verified. hataSonucu maps a failure's error code to an
 * outcome, and mesaj turns an outcome into a bottom message; outcomes without a message give an
 * empty one.
 */
#include "account/giriskontrol.h"

#include "account/accountlogging.h"
#include "ui/operation.h"

namespace zuvek::account {


GirisKontrol::GirisKontrol(QObject *parent) : ui::Controller(parent) {}


void GirisKontrol::sifreGizliDegistir()
{
    sifreGizli_ = !sifreGizli_;
    Q_EMIT sifreGizliChanged();
}


// Only these three codes get their own outcome; any other code, an empty one included, becomes
// DigerHata.
GirisKontrol::Sonuc GirisKontrol::hataSonucu(const QString &code)
{
    if (code == QLatin1String("invalid-credential"))
        return Sonuc::KimlikHatali;
    if (code == QLatin1String("wrong-password"))
        return Sonuc::SifreHatali;
    if (code == QLatin1String("user-not-found"))
        return Sonuc::KullaniciYok;
    return Sonuc::DigerHata;
}

ui::Mesaj GirisKontrol::mesaj(Sonuc s)
{
    using ui::MesajTuru;
    switch (s) {
    case Sonuc::EksikAlan:
        return {QStringLiteral("tum_alanlari_doldurun"), MesajTuru::Hata};
    case Sonuc::KimlikHatali:
        return {QStringLiteral("eposta_veya_sifre_hatali"), MesajTuru::Hata};
    case Sonuc::SifreHatali:
        return {QStringLiteral("sifre_hatali"), MesajTuru::Hata};
    case Sonuc::KullaniciYok:
        return {QStringLiteral("giris_kullanici_bulunamadi"), MesajTuru::Hata};
    case Sonuc::DigerHata:
        return {QStringLiteral("bir_hata_olustu"), MesajTuru::Hata};
    case Sonuc::GirisYapildi:
    case Sonuc::Hata:
    case Sonuc::Mesgul:
    case Sonuc::Kurulmadi:
        break;
    }
    return {};
}

void GirisKontrol::giris()
{
    girisAsync();
}

QCoro::Task<GirisKontrol::Sonuc> GirisKontrol::girisAsync()
{
    // Missing services are tested before a running attempt, and both before the fields, so
    // Kurulmadi wins over Mesgul and EksikAlan.
    if (!servisler() || !auth())
        co_return Sonuc::Kurulmadi;
    if (yukleniyor())
        co_return Sonuc::Mesgul;
    // Emptiness is tested as typed: a field of spaces passes and is sent trimmed.
    if (email_.isEmpty() || sifre_.isEmpty()) {
        bildir(mesaj(Sonuc::EksikAlan));
        co_return Sonuc::EksikAlan;
    }
    QPointer<auth::AuthService> service(auth());
    auto islem = ui::runOperation<Sonuc>(
        this, {.name = "sign in", .category = &lcAccount, .needsStore = false, .messageWhenGone = false},
        [service, email = email_.trimmed(), sifre = sifre_.trimmed()]() -> QCoro::Task<ui::Outcome<Sonuc>> {
            try {
                const auth::User user = co_await service->signIn(email, sifre);
                // service is checked again because the QPointer may have been cleared while signIn
                // was awaited.
                if (!user.emailVerified && service)
                    co_await service->sendEmailVerification();
            } catch (const auth::AuthError &e) {
                // A failure of the verification mail ends up here as well, so the attempt reports
                // the mail's error code.
                co_return ui::Outcome<Sonuc>(hataSonucu(e.code()), e.message());
            }
            co_return ui::Outcome<Sonuc>(Sonuc::GirisYapildi);
        });
    // Awaited on its own: no temporaries of the call live across the await.
    const auto sonuc = co_await std::move(islem);
    co_return sonuc.value;
}

} // namespace zuvek::account
