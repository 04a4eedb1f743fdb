#pragma once
// Reading a user's device link (`kullanicilar/{uid}/cihazlarim/{code}`), with the readers'
// defaults: the shapes older documents and partial writes leave are read the same way
// everywhere.

#include "docstore/snapshot.h"

namespace zuvek::data {

struct DeviceLink {
    QString kod;     // `cihaz_kod`; empty when absent
    QString isim;    // `cihaz_ismi`; "NEP Cihaz" when absent
    QString tip;     // `cihaz_tipi`; "NEP" when absent
    QString erisim;  // `erisim`; "tam" when absent
    bool sahip = true; // `sahip_mi`; true when absent (the user owns the device)

    bool tamErisim() const;
    bool operator==(const DeviceLink &) const = default;
};

DeviceLink readLink(const docstore::Map &link);
inline DeviceLink readLink(const docstore::DocumentSnapshot &link) { return readLink(link.data); }

} // namespace zuvek::data
