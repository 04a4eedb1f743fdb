#pragma once
// Reading a notification (`kullanicilar/{uid}/bildirimler/{id}`) with the readers' defaults.

#include "docstore/snapshot.h"

namespace zuvek::data {

struct Notification {
    enum class State { Pending, Accepted, Declined };

    QString tip;       // `tip`; empty when absent (then not an invitation)
    QString baslik;    // `baslik`; empty when absent
    QString mesaj;     // `mesaj`; empty when absent
    QString kod;       // `cihaz_kod`; empty when absent
    QString cihazIsmi; // `cihaz_ismi`; "NEP Cihaz" when absent
    QString cihazTipi; // `cihaz_tipi`; "NEP" when absent
    QString erisim;    // `erisim`; "normal" when absent
    QString gonderen;  // `gonderen_uid`, the sender's user id; empty when absent
    QString durum;     // `durum`; "bekliyor" when absent
    bool okundu = false; // `okundu`; false (unread) unless exactly true

    // A device invitation (`tip` "cihaz_daveti").
    bool invitation() const;
    // The invitation's state as shown: any `durum` other than pending or accepted shows as
    // declined.
    State state() const;
    bool operator==(const Notification &) const = default;
};

Notification readNotification(const docstore::Map &notification);
inline Notification readNotification(const docstore::DocumentSnapshot &n) { return readNotification(n.data); }

} // namespace zuvek::data
