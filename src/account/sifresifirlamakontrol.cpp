#include "account/sifresifirlamakontrol.h"

namespace zuvek::account {

SifreSifirlamaKontrol::SifreSifirlamaKontrol(QObject *parent) : ui::MesajVeren(parent) {}

void SifreSifirlamaKontrol::setYukleniyor(bool v)
{
    if (yukleniyor_ == v)
        return;
    yukleniyor_ = v;
    Q_EMIT yukleniyorChanged();
}

ui::Mesaj SifreSifirlamaKontrol::mesaj(Sonuc s)
{
    using ui::MesajTuru;
    switch (s) {
    case Sonuc::EksikAlan:
        return {QStringLiteral("eposta_giriniz"), MesajTuru::Hata};
    case Sonuc::AuthHatasi:
        return {QStringLiteral("hata_olustu"), MesajTuru::Hata};
    case Sonuc::Gonderildi:
    case Sonuc::SessizHata:
    case Sonuc::Mesgul:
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
    if (yukleniyor_ || !auth_)
        co_return Sonuc::Mesgul;
    // Tested as typed: a field of spaces passes and is sent as the empty text.
    if (email_.isEmpty()) {
        bildir(mesaj(Sonuc::EksikAlan));
        co_return Sonuc::EksikAlan;
    }
    setYukleniyor(true);
    QPointer<SifreSifirlamaKontrol> self(this);
    QPointer<auth::AuthService> service(auth_);
    const QPointer<ui::MesajYolu> yol = mesajlar_;
    const QString email = email_.trimmed();
    Sonuc sonuc = Sonuc::Gonderildi;
    try {
        co_await service->sendPasswordResetEmail(email);
    } catch (const auth::AuthError &) {
        sonuc = Sonuc::AuthHatasi;
    } catch (const std::exception &) {
        sonuc = Sonuc::SessizHata;
    }
    bildir(yol, mesaj(sonuc));
    if (self) {
        if (sonuc == Sonuc::Gonderildi) {
            self->gonderildi_ = true;
            Q_EMIT self->gonderildiChanged();
        }
        self->setYukleniyor(false);
    }
    co_return sonuc;
}

} // namespace zuvek::account
