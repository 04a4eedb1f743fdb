/*
 * Judges a camera detection by its first code alone, which acceptScannedCode upper-cases and
 * checks for the device prefix.
 */
#include "qrrule.h"

#include "schema.h"

namespace zuvek::data {

std::optional<QString> acceptScannedCode(const QString &raw)
{
    // Upper-casing comes first, so "zuvek-12" passes as "ZUVEK-12".
    const QString upper = raw.toUpper();
    if (!upper.startsWith(val::codePrefix))
        return std::nullopt;
    return upper;
}

QrKarari judgeDetection(const QStringList &codes)
{
    if (codes.isEmpty() || codes.constFirst().isEmpty())
        return {};
    if (const auto code = acceptScannedCode(codes.constFirst()))
        return {QrKarari::Accept, *code};
    return {QrKarari::Refuse, {}};
}

} // namespace zuvek::data
