#include "device.h"

#include <algorithm>

namespace zuvek::data {

std::optional<QString> normalizeDeviceCode(const QString &typed)
{
    const QString code = typed.trimmed().toUpper();
    if (!code.startsWith(val::codePrefix))
        return std::nullopt;
    return code;
}

QString relayKey(int number)
{
    return QStringLiteral("role_") + QString::number(number);
}

int relayNumber(const QString &key)
{
    bool ok = false;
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
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        const int na = relayNumber(a), nb = relayNumber(b);
        return na != nb ? na < nb : a < b;
    });
    return sorted;
}

bool isOnline(const docstore::DocumentSnapshot &device)
{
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
    const docstore::Value name = device.value(f::cihazIsmi);
    return name.isString() && !name.toString().isEmpty() ? name.toString() : val::isimsizCihaz;
}

} // namespace zuvek::data
