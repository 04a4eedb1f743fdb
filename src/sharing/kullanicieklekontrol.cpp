#include "sharing/kullanicieklekontrol.h"

#include "data/paths.h"
#include "data/schema.h"
#include "data/sequences.h"

#include "sharing/sharinglogging.h"
#include "ui/operation.h"

namespace zuvek::sharing {

KullaniciEkleKontrol::KullaniciEkleKontrol(QObject *parent) : ui::Controller(parent), erisim_(data::val::normal) {}

void KullaniciEkleKontrol::setEmail(const QString &e)
{
    if (email_ == e)
        return;
    email_ = e;
    Q_EMIT emailChanged();
}

void KullaniciEkleKontrol::setErisim(const QString &e)
{
    if (e != data::val::tam && e != data::val::normal)
        return;
    if (erisim_ == e)
        return;
    erisim_ = e;
    Q_EMIT erisimChanged();
}

bool KullaniciEkleKontrol::tamSecili() const
{
    return erisim_ == data::val::tam;
}

void KullaniciEkleKontrol::setTamSecili(bool tam)
{
    setErisim(tam ? data::val::tam : data::val::normal);
}


void KullaniciEkleKontrol::davetGonder()
{
    davetGonderAsync();
}

namespace {

PaylasimSonuc::Davet davetSonucu(data::InviteResult r)
{
    switch (r) {
    case data::InviteResult::EmptyEmail: return PaylasimSonuc::Davet::EpostaBos;
    case data::InviteResult::Self: return PaylasimSonuc::Davet::Kendisi;
    case data::InviteResult::NotFound: return PaylasimSonuc::Davet::Bulunamadi;
    case data::InviteResult::AlreadyShared: return PaylasimSonuc::Davet::ZatenEkli;
    case data::InviteResult::Sent: break;
    }
    return PaylasimSonuc::Davet::Gonderildi;
}

} // namespace

QCoro::Task<PaylasimSonuc::Davet> KullaniciEkleKontrol::davetGonderAsync()
{
    if (!servisler() || !store() || !auth() || !ayarlar())
        co_return PaylasimSonuc::Davet::Kurulmadi;
    if (yukleniyor() || !data::isDocumentId(kod_))
        co_return PaylasimSonuc::Davet::Mesgul;
    const std::optional<auth::User> sender = auth()->currentUser();
    if (!sender)
        co_return PaylasimSonuc::Davet::Mesgul;

    // The checks that need no database answer at once, without the busy state.
    if (const std::optional<data::InviteResult> refused = data::checkInvite(*sender, email_)) {
        const PaylasimSonuc::Davet sonuc = davetSonucu(*refused);
        bildir(mesaj(sonuc));
        co_return sonuc;
    }

    const QPointer<KullaniciEkleKontrol> self(this);
    QPointer<docstore::DocumentStore> store = this->store();
    using O = ui::Outcome<PaylasimSonuc::Davet>;
    auto islem = ui::runOperation<PaylasimSonuc::Davet>(
        this, {.name = "invite", .category = &lcSharing},
        [store, sender = *sender, email = email_, kod = kod_, isim = isim_, erisim = erisim_,
         title = ayarlar()->t(QStringLiteral("cihaz_daveti"))]() -> QCoro::Task<O> {
            const data::InviteResult result = co_await data::inviteUser(*store, sender, email, kod, isim, erisim, title);
            co_return O(davetSonucu(result));
        },
        [this](const O &o) {
            if (o.value == PaylasimSonuc::Davet::Gonderildi)
                setEmail(QString());
        });
    // Awaited on its own: no temporaries of the call live across the await.
    const auto sonuc = co_await std::move(islem);
    // The busy state is over when the screen closes.
    if (sonuc.value == PaylasimSonuc::Davet::Gonderildi && self)
        Q_EMIT kapat();
    co_return sonuc.value;
}

} // namespace zuvek::sharing
