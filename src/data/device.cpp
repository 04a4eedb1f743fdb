/*
 * Turns typed device codes and relay counts into judged values, and reads device documents with
 * fixed defaults. readDevice builds on the smaller readers: type, display name, the online and
 * owner tests, and a relay list. That list comes from the keys of the kontrol map, ordered by
 * sortedRelayKeys, with each relay named from role_isimleri or by defaultRelayName.
 */
#include "device.h"

#include "fields.h"

#include <QRegularExpression>
#include <algorithm>

namespace zuvek::data {

DeviceCode readDeviceCode(const QString &typed)
{
    DeviceCode c;
    // The prefix test sees the trimmed, upper-cased text. Input made only of spaces trims to empty
    // and is judged Empty before any prefix check.
    c.code = typed.trimmed().toUpper();
    c.kind = c.code.isEmpty()                      ? DeviceCode::Empty
           : !c.code.startsWith(val::codePrefix) ? DeviceCode::NoPrefix
                                                   : DeviceCode::Ok;
    return c;
}

std::optional<QString> normalizeDeviceCode(const QString &typed)
{
    const DeviceCode c = readDeviceCode(typed);
    if (c.kind != DeviceCode::Ok)
        return std::nullopt;
    return c.code;
}

RelayCount parseRelayCount(const QString &typed)
{
    const QString text = typed.trimmed();
    bool ok = false;
    // toLongLong fails both for non-numbers and for numbers too long to fit, and the pattern below
    // tells these apart. "abc" or "2.5" gives Ok with 4; "-99999999999999999999" is treated as 0
    // (TooFew); "99999999999999999999" is treated as maxRelays + 1 (TooMany).
    qlonglong n = text.toLongLong(&ok);
    if (!ok) {
        // Digits that do not fit a number are still a number, far out of range on its side.
        static const QRegularExpression digits(QStringLiteral("^([+-]?)[0-9]+$"));
        const QRegularExpressionMatch m = digits.match(text);
        if (!m.hasMatch())
            return {RelayCount::Ok, 4};
        n = m.captured(1) == QLatin1String("-") ? 0 : qlonglong(maxRelays) + 1;
    }
    if (n < 1)
        return {RelayCount::TooFew, 0};
    if (n > maxRelays)
        return {RelayCount::TooMany, 0};
    return {RelayCount::Ok, int(n)};
}

QString relayKey(int number)
{
    return QStringLiteral("role_") + QString::number(number);
}

int relayNumber(const QString &key)
{
    bool ok = false;
    // lastIndexOf returns -1 when there is no "_", so mid(0) takes the whole key. "7" gives 7, and
    // "role_x" gives 0.
    const int n = key.mid(key.lastIndexOf(QLatin1Char('_')) + 1).toInt(&ok);
    return ok ? n : 0;
}

QString defaultRelayName(const QString &key)
{
    return QStringLiteral("Röle ") + key.mid(key.lastIndexOf(QLatin1Char('_')) + 1);
}

QStringList sortedRelayKeys(const QStringList &keys)
{
    QStringList sorted = keys;
    // Keys sort by number, then by text, so "role_2" comes before "role_10". Keys with no number
    // get 0 and come first, in text order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        const int na = relayNumber(a), nb = relayNumber(b);
        return na != nb ? na < nb : a < b;
    });
    return sorted;
}

Device readDevice(const docstore::DocumentSnapshot &device)
{
    Device d;
    d.exists = device.exists;
    d.tip = deviceType(device);
    d.isim = deviceDisplayName(device.data);
    d.online = isOnline(device);
    d.free = isFree(device);
    const docstore::Map kontrol = device.get(f::kontrol).toMap();
    const docstore::Map names = device.get(f::roleIsimleri).toMap();
    for (const QString &key : sortedRelayKeys(kontrol.keys())) {
        const docstore::Value on = kontrol.value(key);
        // A relay is on only when its kontrol value is the boolean true; the text "true" or the
        // number 1 reads as off.
        d.relays.append({key, textOr(names, key, defaultRelayName(key)), on.isBool() && on.toBool()});
    }
    return d;
}

QString foundPanelType(const docstore::DocumentSnapshot &device)
{
    return textOr(device, f::cihazTipi, val::nepCihaz);
}

bool isOnline(const docstore::DocumentSnapshot &device)
{
    // A missing document is offline whatever its data holds.
    return device.exists && device.get(f::durum).toString() == val::online;
}

bool isFree(const docstore::DocumentSnapshot &device)
{
    const docstore::Value owner = device.get(f::kullaniciId);
    // Absent reads as null; any other non-empty value names an owner.
    return owner.isNull() || (owner.isString() && owner.toString().isEmpty());
}

QString deviceDisplayName(const docstore::Map &device)
{
    // An empty cihaz_ismi and a missing one both end up as val::isimsizCihaz.
    const QString name = textOr(device, f::cihazIsmi, QString());
    return name.isEmpty() ? val::isimsizCihaz : name;
}

QString deviceType(const docstore::DocumentSnapshot &device)
{
    return textOr(device, f::cihazTipi, val::nep);
}

} // namespace zuvek::data
