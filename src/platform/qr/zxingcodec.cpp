// The code reader and writer on ZXing: a library of its own that the programs load when they
// first read or write a code (qrcodec.cpp), so that a start without one does not load ZXing.

#include "qr/codecmodule.h"

#include <QPainter>

// Result::text() as UTF-8 (std::string) rather than the older std::wstring.
#define ZX_USE_UTF8 1
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <exception>

namespace zuvek::qr {

namespace {

// One byte of luminance per pixel, with transparent areas shown on white (a code
// saved with a transparent background would otherwise read as all black).
QImage toLuminance(const QImage &image)
{
    if (image.format() == QImage::Format_Grayscale8)
        return image;
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_Grayscale8);
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter p(&flat);
        p.drawImage(0, 0, image);
    }
    return flat.convertToFormat(QImage::Format_Grayscale8);
}

QList<QString> decodeLuminance(const QImage &lum, const ZXing::DecodeHints &hints)
{
    const ZXing::ImageView view(lum.constBits(), lum.width(), lum.height(), ZXing::ImageFormat::Lum,
                                int(lum.bytesPerLine()));
    QList<QString> codes;
    for (const ZXing::Result &r : ZXing::ReadBarcodes(view, hints)) {
        if (r.isValid())
            codes.append(QString::fromStdString(r.text()));
    }
    return codes;
}

} // namespace

QList<QString> decode(const QImage &image)
{
    if (image.isNull())
        return {};
    const QImage lum = toLuminance(image);
    ZXing::DecodeHints hints;
    hints.setTryHarder(true).setTryRotate(true).setTryDownscale(true);
    return decodeLuminance(lum, hints);
}

QImage encode(const QString &text, int size, QString *error)
{
    ZXing::BitMatrix matrix;
    try {
        ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
        writer.setMargin(0);
        const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
        if (!ascii)
            writer.setEncoding(ZXing::CharacterSet::UTF8);
        // Width and height 0: one pixel per module; the quiet zone and scaling are done below.
        matrix = writer.encode(text.toStdWString(), 0, 0);
    } catch (const std::exception &e) {
        if (error)
            *error = QStringLiteral("cannot encode the text as a QR code: %1").arg(QString::fromUtf8(e.what()));
        return {};
    }

    constexpr int quietZone = 4; // modules of white around the code, as the QR standard asks
    const int modules = matrix.width();
    const int scale = std::max(1, size / (modules + 2 * quietZone));
    const int side = std::max(size, (modules + 2 * quietZone) * scale);
    const int offset = (side - modules * scale) / 2;

    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            if (!matrix.get(x, y))
                continue;
            for (int dy = 0; dy < scale; ++dy) {
                uchar *row = image.scanLine(offset + y * scale + dy);
                std::fill_n(row + offset + x * scale, scale, uchar(0));
            }
        }
    }
    return image;
}

namespace {
const CodecModule codec{&decode, &encode};
} // namespace

} // namespace zuvek::qr

// The entry point the loader resolves by name.
extern "C" __attribute__((visibility("default"))) const zuvek::qr::CodecModule *zuvek_qr_codec()
{
    return &zuvek::qr::codec;
}
