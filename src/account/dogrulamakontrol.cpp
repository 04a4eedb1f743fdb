#include "account/dogrulamakontrol.h"

#include "account/accountlogging.h"
#include "ui/operation.h"

namespace zuvek::account {

DogrulamaKontrol::DogrulamaKontrol(QObject *parent) : ui::Controller(parent) {}

void DogrulamaKontrol::servislerDegisti()
{
    if (userConnection_)
        disconnect(userConnection_);
    if (auth())
        userConnection_ = connect(auth(), &auth::AuthService::userChanged, this, &DogrulamaKontrol::authChanged);
    Q_EMIT authChanged();
}


QString DogrulamaKontrol::email() const
{
    const auto user = auth() ? auth()->currentUser() : std::nullopt;
    return user ? user->email : QString();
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
    case Sonuc::Hata:
    case Sonuc::Mesgul:
    case Sonuc::Kurulmadi:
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
    QPointer<auth::AuthService> service(auth());
    using O = ui::Outcome<Sonuc>;
    auto islem = ui::runOperation<Sonuc>(
        this, {.name = "check verification", .category = &lcAccount, .needsStore = false},
        [service]() -> QCoro::Task<O> {
            try {
                co_await service->reload();
            } catch (const auth::AuthError &e) {
                // The service answered (the session is gone, for instance): not verified.
                // Only a request that never got an answer is a connection failure: saying
                // "not verified" then would be a guess, so the user is told what happened.
                if (e.code() == QLatin1String("network-request-failed"))
                    co_return O(Sonuc::BaglantiHatasi, e.message());
                co_return O(Sonuc::Dogrulanmadi, e.message());
            }
            const auto user = service ? service->currentUser() : std::nullopt;
            co_return O(user && user->emailVerified ? Sonuc::Dogrulandi : Sonuc::Dogrulanmadi);
        },
        [this](const O &o) {
            if (o.value == Sonuc::Dogrulandi)
                Q_EMIT dogrulandi();
        });
    // Awaited on its own: no temporaries of the call live across the await.
    const auto sonuc = co_await std::move(islem);
    co_return sonuc.value;
}

void DogrulamaKontrol::tekrarGonder()
{
    if (!mailGonderildi_)
        tekrarGonderAsync();
}

QCoro::Task<DogrulamaKontrol::Sonuc> DogrulamaKontrol::tekrarGonderAsync()
{
    QPointer<auth::AuthService> service(auth());
    using O = ui::Outcome<Sonuc>;
    // Sending again while a check runs is allowed: no busy flag.
    auto islem = ui::runOperation<Sonuc>(
        this, {.name = "send verification mail", .category = &lcAccount, .needsStore = false, .busy = false},
        [service]() -> QCoro::Task<O> {
            try {
                co_await service->sendEmailVerification();
            } catch (const auth::AuthError &e) {
                co_return O(Sonuc::Gonderilemedi, e.message());
            }
            co_return O(Sonuc::Gonderildi);
        },
        [this](const O &o) {
            if (o.value == Sonuc::Gonderildi && !mailGonderildi_) {
                mailGonderildi_ = true;
                Q_EMIT mailGonderildiChanged();
            }
        });
    // Awaited on its own: no temporaries of the call live across the await.
    const auto sonuc = co_await std::move(islem);
    co_return sonuc.value;
}

} // namespace zuvek::account
