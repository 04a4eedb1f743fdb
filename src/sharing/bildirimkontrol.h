#pragma once
// The notifications screen's answers to an invitation: accepting grants the offered access
// (the user's link, the device's shared-user entry and the invitation's answer, in one
// commit), declining only marks the invitation. An invitation that can no longer be
// accepted is marked on the list, and declining is what dismisses it.

#include "ui/controller.h"
#include "auth/authservice.h"
#include "docstore/documentstore.h"
#include "sharing/bildirimlistesi.h"
#include "sharing/sonuclar.h"

#include <QPointer>

namespace zuvek::sharing {

class BildirimKontrol : public ui::Controller {
    Q_OBJECT
    QML_ELEMENT
    // The list the screen shows; the answer buttons name its rows by document id.
    Q_PROPERTY(zuvek::sharing::BildirimListesi *liste MEMBER liste_ NOTIFY listeChanged)
public:
    explicit BildirimKontrol(QObject *parent = nullptr);

    Q_INVOKABLE void davetKabul(const QString &id);
    Q_INVOKABLE void davetReddet(const QString &id);
    // The notification as read (path and fields). Only a pending invitation among the
    // signed-in user's own notifications is answered.
    QCoro::Task<PaylasimSonuc::Cevap> davetKabulAsync(docstore::DocumentSnapshot notification);
    QCoro::Task<PaylasimSonuc::Cevap> davetReddetAsync(docstore::DocumentSnapshot notification);

Q_SIGNALS:
    void listeChanged();

private:
    // Why `notification` cannot be answered by the signed-in user; nullopt when it can.
    std::optional<PaylasimSonuc::Cevap> cevaplanamaz(const docstore::DocumentSnapshot &notification) const;
    docstore::DocumentSnapshot satir(const QString &id) const;

    QPointer<BildirimListesi> liste_;
};

} // namespace zuvek::sharing
