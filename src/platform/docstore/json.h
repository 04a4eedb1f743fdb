#pragma once
// Two JSON forms of values:
// - the wire form of the cloud database ({"stringValue": "x"}, {"mapValue": {"fields": ...}}),
//   which the embedded store keeps on disk so documents move between backends unchanged;
// - plain JSON for people (the command line): JSON types map onto the store's types, with
//   {"$serverTimestamp":true}, {"$delete":true}, {"$timestamp":"<RFC 3339>"} and
//   {"$bytes":"<base64>"} for what JSON cannot say.

#include "value.h"

#include <QJsonObject>
#include <QJsonValue>
#include <optional>

namespace zuvek::docstore::json {

QJsonObject toWire(const Value &v);            // sentinels are not allowed here
QJsonObject toWireFields(const Map &fields);   // {"name": {<wire value>}, ...}
// Throws StoreError("invalid-argument") for a malformed wire value.
Value fromWire(const QJsonObject &o);
// The doubles the wire form writes as strings ("NaN", "Infinity", "-Infinity"); else nothing.
std::optional<double> doubleFromWireText(QStringView text);
Map fromWireFields(const QJsonObject &fields);

QJsonValue toPlain(const Value &v);
QJsonObject toPlain(const Map &m);
// Throws StoreError("invalid-argument") for an unknown "$" form.
Value fromPlain(const QJsonValue &v);
Map fromPlainObject(const QJsonObject &o);

} // namespace zuvek::docstore::json
