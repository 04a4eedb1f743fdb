#pragma once
// Reading device documents (`cihazlar/{code}`) and the device form's fields, with the
// readers' defaults: every screen, the labels and the command line read a device here.

#include "docstore/snapshot.h"
#include "schema.h"

#include <QList>
#include <QStringList>
#include <optional>

namespace zuvek::data {

// ---- device codes -----------------------------------------------------------------------

// A typed device code: trimmed and upper-cased, then judged. Nothing else about it is
// checked here (whether it can name a document is the store's path rule, isDocumentId).
struct DeviceCode {
    enum Kind {
        Ok,       // starts with "ZUVEK-"
        Empty,    // nothing but white space was typed
        NoPrefix, // something else
    };
    Kind kind = Empty;
    QString code; // the normalised text, whatever the kind
};
DeviceCode readDeviceCode(const QString &typed);
// The normalised code when it starts with "ZUVEK-", else nullopt.
std::optional<QString> normalizeDeviceCode(const QString &typed);

// ---- relay count ------------------------------------------------------------------------

// The most relays a controller can be registered with.
inline constexpr int maxRelays = 64;
// The relay count typed at registration. Text that is not a whole number (letters,
// nothing, "2.5") means 4. A whole number below 1 is too few, one above maxRelays too many,
// whatever its number of digits.
struct RelayCount {
    enum Kind { Ok, TooFew, TooMany };
    Kind kind = Ok;
    int count = 4; // the count when Ok
};
RelayCount parseRelayCount(const QString &typed);

// ---- relays -----------------------------------------------------------------------------

// "role_{n}" for n >= 1.
QString relayKey(int number);
// The number after the last "_" of a relay key; 0 when it is not a whole number.
int relayNumber(const QString &key);
// The name of a relay without one: "Röle " and the part of its key after the last "_".
QString defaultRelayName(const QString &key);
// Relay keys ordered by number (role_10 after role_9), then by key.
QStringList sortedRelayKeys(const QStringList &keys);

struct Relay {
    QString key;     // the key in `kontrol`
    QString name;    // its `role_isimleri` text; defaultRelayName(key) when absent or not text
    bool on = false; // only the boolean true counts as on
    bool operator==(const Relay &) const = default;
};

// ---- the device document ----------------------------------------------------------------

struct Device {
    bool exists = false;
    QString tip;         // `cihaz_tipi`; "NEP" when absent or not text
    QString isim;        // `cihaz_ismi`; "İsimsiz Cihaz" when absent, empty or not text
    bool online = false; // `durum` is exactly "online"
    bool free = true;    // no owner: `kullanici_id` absent, null or the empty text
    // Every key of `kontrol` (a missing map has none) in number order, named from
    // `role_isimleri`; names of keys not in `kontrol` are not relays.
    QList<Relay> relays;
    bool operator==(const Device &) const = default;
};
Device readDevice(const docstore::DocumentSnapshot &device);

// The found device's type as the add screen's found panel shows it: `cihaz_tipi`, or
// "NEP Cihaz" when the document has none (a link written from it still gets "NEP").
QString foundPanelType(const docstore::DocumentSnapshot &device);

// A device is online exactly when its document says `durum` == "online".
bool isOnline(const docstore::DocumentSnapshot &device);
// True when the device document names no owner (field absent, null or empty).
bool isFree(const docstore::DocumentSnapshot &device);
// The device's own name as the administrators' list shows it: `cihaz_ismi`, or
// "İsimsiz Cihaz" when it is missing, empty or not text.
QString deviceDisplayName(const docstore::Map &device);
// The device's type: `cihaz_tipi`, or "NEP" when it is missing or not text.
QString deviceType(const docstore::DocumentSnapshot &device);

} // namespace zuvek::data
