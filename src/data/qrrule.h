#pragma once
// What the scan screen does with the codes the camera scanner reports: only the first
// code counts, and it names a device when, upper-cased, it starts with "ZUVEK-".

#include <QString>
#include <QStringList>
#include <optional>

namespace zuvek::data {

// The red message shown for a code that names no device.
inline const QString invalidQrMessage = QStringLiteral("Geçersiz QR kod");

// The upper-cased content when it starts with "ZUVEK-", else nullopt. Nothing is trimmed:
// a leading space makes the code refused (the lookup trims later).
std::optional<QString> acceptScannedCode(const QString &raw);

// The decision for one detection.
struct QrKarari {
    enum Kind {
        Ignore, // no code, or the first code has no text: nothing happens
        Accept, // `code` is the device code to look up
        Refuse, // show invalidQrMessage and keep scanning
    };
    Kind kind = Ignore;
    QString code;
};

QrKarari judgeDetection(const QStringList &codes);

} // namespace zuvek::data
