#pragma once
// The bottom messages screens show: text, background colour and shape.

#include <QColor>
#include <QObject>
#include <QQmlEngine>

namespace zuvek::app {

namespace renk {
// Primary shades of the Material palette, used for success, refusal and failure.
inline const QColor kirmizi = QColor::fromRgb(0xF44336);
inline const QColor yesil = QColor::fromRgb(0x4CAF50);
inline const QColor turuncu = QColor::fromRgb(0xFF9800);
} // namespace renk

class SnackStil : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("an enumeration")
public:
    enum Stil {
        Yuvarlak, // floating, corners rounded to 10
        Kare,     // floating, the toolkit's default square shape
        Serit,    // plain strip along the bottom edge
    };
    Q_ENUM(Stil)
};

} // namespace zuvek::app
