#include "sharing/kullanicieklekontrol.h"

#include "data/paths.h"
#include "data/schema.h"
#include "data/sequences.h"

namespace zuvek::sharing {

KullaniciEkleKontrol::KullaniciEkleKontrol(QObject *parent) : ui::MesajVeren(parent), erisim_(data::val::normal) {}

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

void KullaniciEkleKontrol::setYukleniyor(bool v)
{
    if (yukleniyor_ == v)
        return;
    yukleniyor_ = v;
    Q_EMIT yukleniyorChanged();
}

void KullaniciEkleKontrol::davetGonder()
{
    davetGonderAsync();
}

QCoro::Task<Sonuc::Davet> KullaniciEkleKontrol::davetGonderAsync()
{
    if (yukleniyor_ || !store_ || !auth_ || !ayarlar_ || !data::isDocumentId(kod_))
        co_return Sonuc::Davet::Mesgul;
    const std::optional<auth::User> sender = auth_->currentUser();
    if (!sender)
        co_return Sonuc::Davet::Mesgul;

    // The checks that need no database answer at once, without the busy state.
    const QString typed = email_.trimmed().toLower();
    if (typed.isEmpty() || typed == sender->email.toLower()) {
        const Sonuc::Davet sonuc = typed.isEmpty() ? Sonuc::Davet::EpostaBos : Sonuc::Davet::Kendisi;
        bildir(mesaj(sonuc));
        co_return sonuc;
    }

    setYukleniyor(true);
    QPointer<KullaniciEkleKontrol> self(this);
    const QPointer<ui::MesajYolu> yol = mesajlar_;
    docstore::DocumentStore &store = *store_;
    const QString title = ayarlar_->t(QStringLiteral("cihaz_daveti"));
    Sonuc::Davet sonuc = Sonuc::Davet::Hata;
    QString error;
    try {
        const data::InviteResult result = co_await data::inviteUser(store, *sender, email_, kod_, isim_, erisim_, title);
        switch (result) {
        case data::InviteResult::EmptyEmail: sonuc = Sonuc::Davet::EpostaBos; break;
        case data::InviteResult::Self: sonuc = Sonuc::Davet::Kendisi; break;
        case data::InviteResult::NotFound: sonuc = Sonuc::Davet::Bulunamadi; break;
        case data::InviteResult::AlreadyShared: sonuc = Sonuc::Davet::ZatenEkli; break;
        case data::InviteResult::Sent: sonuc = Sonuc::Davet::Gonderildi; break;
        }
    } catch (const docstore::StoreError &e) {
        error = e.message();
    }
    bildir(yol, mesaj(sonuc, error));
    if (!self)
        co_return sonuc;
    if (sonuc == Sonuc::Davet::Gonderildi)
        setEmail(QString());
    setYukleniyor(false);
    if (sonuc == Sonuc::Davet::Gonderildi)
        Q_EMIT kapat();
    co_return sonuc;
}

} // namespace zuvek::sharing
