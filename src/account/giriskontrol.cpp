#include "giriskontrol.h"

#include "app/snack.h"

namespace zuvek::account {

using app::SnackStil;

GirisKontrol::GirisKontrol(QObject *parent) : QObject(parent) {}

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

QString GirisKontrol::hataMesaji(const QString &code)
{
    if (code == QLatin1String("invalid-credential"))
        return QStringLiteral("E-posta veya şifre hatalı");
    if (code == QLatin1String("wrong-password"))
        return QStringLiteral("Şifre hatalı");
    if (code == QLatin1String("user-not-found"))
        return QStringLiteral("Kullanıcı bulunamadı");
    return QStringLiteral("Bir hata oluştu");
}

void GirisKontrol::giris()
{
    girisAsync();
}

QCoro::Task<> GirisKontrol::girisAsync()
{
    if (yukleniyor_ || !auth_)
        co_return;
    // Emptiness is tested as typed: a field of spaces passes and is sent trimmed.
    if (email_.isEmpty() || sifre_.isEmpty()) {
        Q_EMIT snack(QStringLiteral("Lütfen tüm alanları doldurun"), app::renk::kirmizi, SnackStil::Yuvarlak);
        co_return;
    }
    setYukleniyor(true);
    QPointer<GirisKontrol> self(this);
    QPointer<auth::AuthService> service(auth_);
    try {
        const auth::User user = co_await service->signIn(email_.trimmed(), sifre_.trimmed());
        if (!user.emailVerified && service)
            co_await service->sendEmailVerification();
    } catch (const auth::AuthError &e) {
        if (self)
            Q_EMIT self->snack(hataMesaji(e.code()), app::renk::kirmizi, SnackStil::Yuvarlak);
    } catch (const std::exception &) {
        // Other failures end the attempt without a message.
    }
    if (self)
        self->setYukleniyor(false);
}

} // namespace zuvek::account
