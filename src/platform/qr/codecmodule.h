#pragma once
// What the code module (ZXing) gives the programs: the functions of qrcodec.h that need ZXing.
// Only qrcodec.cpp loads it; everything else calls qrcodec.h.

#include <QImage>
#include <QList>
#include <QString>

namespace zuvek::qr {

struct CodecModule {
    QList<QString> (*decode)(const QImage &image);
    QImage (*encode)(const QString &text, int size, QString *error);
};

// The module's entry point, looked up by name.
using CodecModuleFn = const CodecModule *(*)();
inline constexpr char kCodecModuleSymbol[] = "zuvek_qr_codec";

} // namespace zuvek::qr
