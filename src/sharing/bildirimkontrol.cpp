#include "sharing/bildirimkontrol.h"

#include "data/notification.h"
#include "data/paths.h"
#include "data/sequences.h"

#include "sharing/sharinglogging.h"
#include "ui/operation.h"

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

std::optional<PaylasimSonuc::Cevap> BildirimKontrol::cevaplanamaz(const docstore::DocumentSnapshot &notification) const
{
    const std::optional<auth::User> user = auth() ? auth()->currentUser() : std::nullopt;
    if (!user || !notification.exists || !data::isDocumentId(user->uid)
        || notification.path.parent() != data::notificationsCol(user->uid))
        return PaylasimSonuc::Cevap::Bulunamadi;
    const data::Notification n = data::readNotification(notification);
    if (!n.invitation() || n.kod.isEmpty())
        return PaylasimSonuc::Cevap::DavetDegil;
    if (n.state() != data::Notification::State::Pending)
        return PaylasimSonuc::Cevap::Yanitlanmis;
    return std::nullopt;
}

QCoro::Task<PaylasimSonuc::Cevap> BildirimKontrol::davetKabulAsync(docstore::DocumentSnapshot notification)
{
    // A failed acceptance says nothing: the invitation is still pending and can be
    // accepted again. One that can no longer be accepted is marked on the list, whose card
    // then says so and offers only to dismiss it.
    using O = ui::Outcome<PaylasimSonuc::Cevap>;
    using C = PaylasimSonuc::Cevap;
    QPointer<BildirimKontrol> self(this);
    QPointer<docstore::DocumentStore> store = this->store();
    auto islem = ui::runOperation<C>(
        this, {.name = "accept invitation", .category = &lcSharing, .busy = false, .messageWhenGone = false},
        [self, store, notification]() -> QCoro::Task<O> {
            // Runs at once, before anything is awaited: the controller is still there.
            if (const auto refused = self->cevaplanamaz(notification))
                co_return O(*refused);
            const auth::User user = *self->auth()->currentUser();
            data::AcceptResult result = data::AcceptResult::NoLongerValid;
            QString why;
            try {
                result = co_await data::acceptInvitation(*store, user, notification);
            } catch (const docstore::StoreError &e) {
                if (!data::acceptanceRefused(e))
                    throw;
                why = e.message().isEmpty() ? e.code() : e.message();
            }
            switch (result) {
            case data::AcceptResult::Accepted: co_return O(C::KabulEdildi);
            case data::AcceptResult::OwnerKept: co_return O(C::SahipKorundu);
            case data::AcceptResult::NoLongerValid: co_return O(C::Gecersiz, why);
            case data::AcceptResult::Invalid: break;
            }
            co_return O(C::DavetDegil);
        },
        [self, id = notification.id()](const O &sonuc) {
            if (sonuc.value == C::Gecersiz && self->liste_)
                self->liste_->gecersizIsaretle(id);
        });
    const auto sonuc = co_await std::move(islem);
    co_return sonuc.value;
}

QCoro::Task<PaylasimSonuc::Cevap> BildirimKontrol::davetReddetAsync(docstore::DocumentSnapshot notification)
{
    using O = ui::Outcome<PaylasimSonuc::Cevap>;
    QPointer<BildirimKontrol> self(this);
    QPointer<docstore::DocumentStore> store = this->store();
    auto islem = ui::runOperation<PaylasimSonuc::Cevap>(
        this, {.name = "decline invitation", .category = &lcSharing, .busy = false, .messageWhenGone = false},
        [self, store, notification]() -> QCoro::Task<O> {
            if (const auto refused = self->cevaplanamaz(notification))
                co_return O(*refused);
            co_await data::declineInvitation(*store, notification.path);
            co_return O(PaylasimSonuc::Cevap::Reddedildi);
        });
    const auto sonuc = co_await std::move(islem);
    co_return sonuc.value;
}

} // namespace zuvek::sharing
