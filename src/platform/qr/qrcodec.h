#pragma once
// Reading and writing machine-readable codes in images (ZXing underneath).

#include <QImage>
#include <QList>
#include <QString>

namespace zuvek::qr {

// The raw text of every code found in the image, of any format (QR, Data Matrix, EAN,
// Code 128, ...), in the order the decoder finds them. A code without text content
// gives an empty string. Colour, transparent, rotated, very small and very large
// images are handled; a null image gives an empty list. Safe to call from any thread.
QList<QString> decode(const QImage &image);

// The codes in a still image file. `opened` is false when the file cannot be read as an
// image; `error` then says why (the image reader's words). Safe to call from any thread.
struct FileCodes {
    bool opened = false;
    QString error;
    QList<QString> codes;
};
FileCodes decodeFile(const QString &path);

// A square QR code image of `size` pixels per side holding `text` (UTF-8 when it is not
// plain ASCII), black modules on white with a quiet zone of four modules. When `size`
// is too small for one pixel per module the image is made as large as that needs.
// A null image when the text cannot be encoded (too long); `error` then says why.
QImage encode(const QString &text, int size = 256, QString *error = nullptr);

// encode() written to `path`, in the format its suffix names (PNG without a suffix).
bool encodeToFile(const QString &text, const QString &path, int size = 256, QString *error = nullptr);

} // namespace zuvek::qr
