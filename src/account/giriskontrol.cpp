#include "account/giriskontrol.h"

namespace zuvek::account {


GirisKontrol::GirisKontrol(QObject *parent) : ui::MesajVeren(parent) {}

void GirisKontrol::setAuth(auth::AuthService *a)
{
    if (auth_ == a)
        return;
    auth_ = a;
    Q_EMIT authChanged();
}

void GirisKontrol::sifreGizliDegistir()
{
    sifreGizli_ = !sifreGizli_;
    Q_EMIT sifreGizliChanged();
}

void GirisKontrol::setYukleniyor(bool v)
{
    if (yukleniyor_ == v)
        return;
    yukleniyor_ = v;
    Q_EMIT yukleniyorChanged();
}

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
    case Sonuc::SessizHata:
    case Sonuc::Mesgul:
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
    if (yukleniyor_ || !auth_)
        co_return Sonuc::Mesgul;
    // Emptiness is tested as typed: a field of spaces passes and is sent trimmed.
    if (email_.isEmpty() || sifre_.isEmpty()) {
        bildir(mesaj(Sonuc::EksikAlan));
        co_return Sonuc::EksikAlan;
    }
    setYukleniyor(true);
    QPointer<GirisKontrol> self(this);
    QPointer<auth::AuthService> service(auth_);
    const QPointer<ui::MesajYolu> yol = mesajlar_;
    Sonuc sonuc = Sonuc::GirisYapildi;
    try {
        const auth::User user = co_await service->signIn(email_.trimmed(), sifre_.trimmed());
        if (!user.emailVerified && service)
            co_await service->sendEmailVerification();
    } catch (const auth::AuthError &e) {
        sonuc = hataSonucu(e.code());
    } catch (const std::exception &) {
        sonuc = Sonuc::SessizHata;
    }
    if (self)
        bildir(yol, mesaj(sonuc));
    if (self)
        self->setYukleniyor(false);
    co_return sonuc;
}

} // namespace zuvek::account
