#include "app/anasayfakontrol.h"

#include "data/paths.h"
#include "data/sequences.h"

namespace zuvek::app {

AnaSayfaKontrol::AnaSayfaKontrol(QObject *parent) : ui::Controller(parent) {}

void AnaSayfaKontrol::setSeciliSekme(int index)
{
    if (index < 0 || index >= sekmeSayisi() || index == seciliSekme_)
        return;
    seciliSekme_ = index;
    Q_EMIT seciliSekmeChanged();
}

void AnaSayfaKontrol::adminKontrol() { adminKontrolAsync(); }

QCoro::Task<> AnaSayfaKontrol::adminKontrolAsync()
{
    if (!auth() || !store())
        co_return;
    const auto user = auth()->currentUser();
    if (!user || !data::isDocumentId(user->uid))
        co_return;
    QPointer<AnaSayfaKontrol> self(this);
    bool admin = false;
    try {
        admin = co_await data::isAdmin(*store(), user->uid);
    } catch (const docstore::StoreError &) {
        co_return; // the admin tab stays hidden, no message
    }
    if (!self || admin == adminMi_)
        co_return;
    adminMi_ = admin;
    Q_EMIT adminMiChanged();
}

} // namespace zuvek::app
