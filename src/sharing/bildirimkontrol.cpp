#include "sharing/bildirimkontrol.h"

#include "data/notification.h"
#include "data/paths.h"
#include "data/sequences.h"

namespace zuvek::sharing {

BildirimKontrol::BildirimKontrol(QObject *parent) : ui::Controller(parent) {}

docstore::DocumentSnapshot BildirimKontrol::satir(const QString &id) const
{
    const docstore::DocumentSnapshot *row = liste_ ? liste_->bul(id) : nullptr;
    return row ? *row : docstore::DocumentSnapshot{};
}

void BildirimKontrol::davetKabul(const QString &id)
{
    davetKabulAsync(satir(id));
}

void BildirimKontrol::davetReddet(const QString &id)
{
    davetReddetAsync(satir(id));
}

std::optional<Sonuc::Cevap> BildirimKontrol::cevaplanamaz(const docstore::DocumentSnapshot &notification) const
{
    const std::optional<auth::User> user = auth() ? auth()->currentUser() : std::nullopt;
    if (!store() || !user || !notification.exists || !data::isDocumentId(user->uid)
        || notification.path.parent() != data::notificationsCol(user->uid))
        return Sonuc::Cevap::Bulunamadi;
    const data::Notification n = data::readNotification(notification);
    if (!n.invitation() || n.kod.isEmpty())
        return Sonuc::Cevap::DavetDegil;
    if (n.state() != data::Notification::State::Pending)
        return Sonuc::Cevap::Yanitlanmis;
    return std::nullopt;
}

QCoro::Task<Sonuc::Cevap> BildirimKontrol::davetKabulAsync(docstore::DocumentSnapshot notification)
{
    if (const auto refused = cevaplanamaz(notification))
        co_return *refused;
    const auth::User user = *auth()->currentUser();
    QPointer<BildirimKontrol> self(this);
    const QPointer<ui::MesajYolu> yol = mesajlar();
    docstore::DocumentStore &store = *this->store();
    Sonuc::Cevap sonuc = Sonuc::Cevap::Hata;
    try {
        const data::AcceptResult result = co_await data::acceptInvitation(store, user, notification);
        sonuc = result == data::AcceptResult::Accepted    ? Sonuc::Cevap::KabulEdildi
              : result == data::AcceptResult::OwnerKept ? Sonuc::Cevap::SahipKorundu
                                                        : Sonuc::Cevap::DavetDegil;
    } catch (const docstore::StoreError &) {
        // Nothing is said; the invitation is still pending and can be accepted again.
    }
    if (self)
        bildir(yol, mesaj(sonuc));
    co_return sonuc;
}

QCoro::Task<Sonuc::Cevap> BildirimKontrol::davetReddetAsync(docstore::DocumentSnapshot notification)
{
    if (const auto refused = cevaplanamaz(notification))
        co_return *refused;
    QPointer<BildirimKontrol> self(this);
    const QPointer<ui::MesajYolu> yol = mesajlar();
    docstore::DocumentStore &store = *this->store();
    Sonuc::Cevap sonuc = Sonuc::Cevap::Reddedildi;
    try {
        co_await data::declineInvitation(store, notification.path);
    } catch (const docstore::StoreError &) {
        sonuc = Sonuc::Cevap::Hata;
    }
    if (self)
        bildir(yol, mesaj(sonuc));
    co_return sonuc;
}

} // namespace zuvek::sharing
