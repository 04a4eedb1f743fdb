/*
 * Reads notification maps into Notification with defaults, and works out whether one is an
 * invitation and which state it shows.
 */
#include "notification.h"

#include "fields.h"
#include "schema.h"

namespace zuvek::data {

using docstore::Value;

bool Notification::invitation() const
{
    return tip == val::cihazDaveti;
}

Notification::State Notification::state() const
{
    // Only bekliyor is pending and only kabulEdildi is accepted; every other durum, including
    // unknown text, falls to Declined.
    if (durum == val::bekliyor)
        return State::Pending;
    return durum == val::kabulEdildi ? State::Accepted : State::Declined;
}

Notification readNotification(const docstore::Map &n)
{
    Notification r;
    r.tip = textOr(n, f::tip, QString());
    r.baslik = textOr(n, f::baslik, QString());
    r.mesaj = textOr(n, f::mesaj, QString());
    r.kod = textOr(n, f::cihazKod, QString());
    r.cihazIsmi = textOr(n, f::cihazIsmi, val::nepCihaz);
    r.cihazTipi = textOr(n, f::cihazTipi, val::nep);
    r.erisim = textOr(n, f::erisim, val::normal);
    r.gonderen = textOr(n, f::gonderenUid, QString());
    // A missing durum defaults to bekliyor, so such a notification shows as pending.
    r.durum = textOr(n, f::durum, val::bekliyor);
    const Value read = n.value(f::okundu);
    // okundu is read as true only when the stored value is the boolean true.
    r.okundu = read.isBool() && read.toBool();
    return r;
}

} // namespace zuvek::data
