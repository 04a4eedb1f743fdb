#include "account/dogrulamakontrol.h"

namespace zuvek::account {

DogrulamaKontrol::DogrulamaKontrol(QObject *parent) : ui::MesajVeren(parent) {}

void DogrulamaKontrol::setAuth(auth::AuthService *a)
{
    if (auth_ == a)
        return;
    if (userConnection_)
        disconnect(userConnection_);
    auth_ = a;
    if (auth_)
        userConnection_ = connect(auth_, &auth::AuthService::userChanged, this, &DogrulamaKontrol::authChanged);
    Q_EMIT authChanged();
}

QString DogrulamaKontrol::email() const
{
    const auto user = auth_ ? auth_->currentUser() : std::nullopt;
    return user ? user->email : QString();
}

void DogrulamaKontrol::setYukleniyor(bool v)
{
    if (yukleniyor_ == v)
        return;
    yukleniyor_ = v;
    Q_EMIT yukleniyorChanged();
}

ui::Mesaj DogrulamaKontrol::mesaj(Sonuc s)
{
    using ui::MesajTuru;
    switch (s) {
    case Sonuc::Dogrulanmadi:
        return {QStringLiteral("mail_henuz_dogrulanmadi"), MesajTuru::Hata};
    case Sonuc::BaglantiHatasi:
        return {QStringLiteral("baglanti_hatasi"), MesajTuru::Hata};
    case Sonuc::Gonderildi:
        return {QStringLiteral("mail_gonderildi"), MesajTuru::Basari};
    case Sonuc::Gonderilemedi:
        return {QStringLiteral("mail_gonderilemedi"), MesajTuru::Hata};
    case Sonuc::Dogrulandi:
    case Sonuc::Mesgul:
        break;
    }
    return {};
}

void DogrulamaKontrol::kontrol()
{
    kontrolAsync();
}

QCoro::Task<DogrulamaKontrol::Sonuc> DogrulamaKontrol::kontrolAsync()
{
    if (yukleniyor_ || !auth_)
        co_return Sonuc::Mesgul;
    setYukleniyor(true);
    QPointer<DogrulamaKontrol> self(this);
    QPointer<auth::AuthService> service(auth_);
    const QPointer<ui::MesajYolu> yol = mesajlar_;
    Sonuc sonuc = Sonuc::Dogrulanmadi;
    try {
        co_await service->reload();
        const auto user = service ? service->currentUser() : std::nullopt;
        if (user && user->emailVerified)
            sonuc = Sonuc::Dogrulandi;
    } catch (const auth::AuthError &e) {
        // The service answered (the session is gone, for instance): not verified. Only
        // a request that never got an answer is a connection failure.
        if (e.code() == QLatin1String("network-request-failed"))
            sonuc = Sonuc::BaglantiHatasi;
    } catch (const std::exception &) {
        // The verified state could not be asked: saying "not verified" would be a guess,
        // so the user is told what happened instead.
        sonuc = Sonuc::BaglantiHatasi;
    }
    bildir(yol, mesaj(sonuc));
    if (self) {
        self->setYukleniyor(false);
        if (sonuc == Sonuc::Dogrulandi)
            Q_EMIT self->dogrulandi();
    }
    co_return sonuc;
}

void DogrulamaKontrol::tekrarGonder()
{
    if (!mailGonderildi_)
        tekrarGonderAsync();
}

QCoro::Task<DogrulamaKontrol::Sonuc> DogrulamaKontrol::tekrarGonderAsync()
{
    if (!auth_)
        co_return Sonuc::Mesgul;
    QPointer<DogrulamaKontrol> self(this);
    QPointer<auth::AuthService> service(auth_);
    const QPointer<ui::MesajYolu> yol = mesajlar_;
    Sonuc sonuc = Sonuc::Gonderildi;
    try {
        co_await service->sendEmailVerification();
    } catch (const std::exception &) {
        sonuc = Sonuc::Gonderilemedi;
    }
    if (self && sonuc == Sonuc::Gonderildi && !self->mailGonderildi_) {
        self->mailGonderildi_ = true;
        Q_EMIT self->mailGonderildiChanged();
    }
    bildir(yol, mesaj(sonuc));
    co_return sonuc;
}

} // namespace zuvek::account
