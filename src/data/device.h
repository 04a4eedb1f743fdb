#pragma once
// Reading device documents and device codes, with the readers' defaults.

#include "docstore/snapshot.h"
#include "schema.h"

#include <QStringList>
#include <optional>

namespace zuvek::data {

// Trims and upper-cases a typed code; nullopt unless it then starts with "ZUVEK-".
std::optional<QString> normalizeDeviceCode(const QString &typed);

// "role_{n}" for n >= 1.
QString relayKey(int number);
// The number after the last "_" of a relay key; 0 when it is not a whole number.
int relayNumber(const QString &key);
// The name of a relay without one: "Röle " and the part of its key after the last "_".
QString defaultRelayName(const QString &key);
// Relay keys ordered by number (role_10 after role_9), then by key.
QStringList sortedRelayKeys(const QStringList &keys);

// A device is online exactly when its document says `durum` == "online".
bool isOnline(const docstore::DocumentSnapshot &device);
// True when the device document names no owner (field absent, null or empty).
bool isFree(const docstore::DocumentSnapshot &device);
// The device's own name as the administrators' list shows it: `cihaz_ismi`, or
// "İsimsiz Cihaz" when it is missing, empty or not text.
QString deviceDisplayName(const docstore::Map &device);

} // namespace zuvek::data
