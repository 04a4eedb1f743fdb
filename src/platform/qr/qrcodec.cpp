/*
 * Thin front for reading and writing codes: each function first makes sure the ZXing module is
 * loaded and, when it is not, returns an empty result along with the load error. decodeFile reads
 * the image with QImageReader before decoding it, and encodeToFile encodes first and then writes
 * the result with QImageWriter.
 */
#include "qrcodec.h"

#include "qr/codecmodule.h"
#include "util/module.h"

#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QLoggingCategory>

namespace zuvek::qr {

namespace {

Q_LOGGING_CATEGORY(lcQr, "zuvek.platform.qr")

// The ZXing module, loaded the first time a code is read or written (by whichever thread
// comes first; the others wait for it); null when it cannot be loaded, said once in the log.
struct Loaded {
    const CodecModule *codec = nullptr;
    QString error;
};

const Loaded &module()
{
    static const Loaded loaded = [] {
        Loaded l;
        const auto entry = reinterpret_cast<CodecModuleFn>(
            resolveModule(ZUVEK_CODEC_MODULE_NAME, ZUVEK_CODEC_MODULE_BUILD_PATH, kCodecModuleSymbol, &l.error));
        if (entry)
            l.codec = entry();
        if (!l.codec) {
            // l.error holds resolveModule's message here, or is empty when the entry point itself
            // returned null.
            l.error = QStringLiteral("the code reader cannot be loaded (%1)").arg(l.error);
            qCWarning(lcQr).noquote() << l.error;
        }
        return l;
    }();
    return loaded;
}

} // namespace

QList<QString> decode(const QImage &image)
{
    if (image.isNull() || !module().codec)
        return {};
    return module().codec->decode(image);
}

FileCodes decodeFile(const QString &path)
{
    if (!module().codec)
        return FileCodes{false, module().error, {}};
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull())
        return FileCodes{false, reader.errorString(), {}};
    // opened is true even when no code is found; an empty codes list is left for the caller to
    // judge.
    return FileCodes{true, {}, decode(image)};
}

QImage encode(const QString &text, int size, QString *error)
{
    if (!module().codec) {
        if (error)
            *error = module().error;
        return {};
    }
    return module().codec->encode(text, size, error);
}

bool encodeToFile(const QString &text, const QString &path, int size, QString *error)
{
    // encode() has already filled error when the image is null.
    const QImage image = encode(text, size, error);
    if (image.isNull())
        return false;
    QImageWriter writer(path);
    // QImageWriter picks the format from the suffix, so "code" is written as PNG while "code.jpg"
    // stays JPEG.
    if (QFileInfo(path).suffix().isEmpty())
        writer.setFormat("png");
    if (!writer.write(image)) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(path, writer.errorString());
        return false;
    }
    return true;
}

} // namespace zuvek::qr
