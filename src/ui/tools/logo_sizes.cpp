// zuvek_logo_sizes SOURCE.png OUTDIR SIDE...: writes the logo scaled smoothly to each SIDE
// pixels square as OUTDIR/zuvek_logo_SIDE.argb, at build time: the pixels as they lie in a
// QImage of Format_ARGB32_Premultiplied (SIDE rows of SIDE 32-bit pixels, this machine's
// byte order). The app takes the smallest copy at least as large as the logo is drawn, with
// nothing to decode, on its first frame.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: zuvek_logo_sizes SOURCE.png OUTDIR SIDE...\n");
        return 2;
    }
    QImageReader reader(QString::fromLocal8Bit(argv[1]), "png");
    const QImage source = reader.read();
    if (source.isNull()) {
        std::fprintf(stderr, "zuvek_logo_sizes: cannot read %s: %s\n", argv[1], qPrintable(reader.errorString()));
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "zuvek_logo_sizes: cannot make %s\n", argv[2]);
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        char *end = nullptr;
        const long side = std::strtol(argv[i], &end, 10);
        if (*end || side <= 0 || side > source.width()) {
            std::fprintf(stderr, "zuvek_logo_sizes: %s is not a side between 1 and %d\n", argv[i], source.width());
            return 2;
        }
        const QString name = out.filePath(QStringLiteral("zuvek_logo_%1.argb").arg(side));
        const QImage scaled = source.scaled(int(side), int(side), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QFile file(name);
        bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        for (int y = 0; written && y < scaled.height(); ++y) // rows without any padding
            written = file.write(reinterpret_cast<const char *>(scaled.constScanLine(y)), qint64(side) * 4) == qint64(side) * 4;
        if (!written || !file.flush()) {
            std::fprintf(stderr, "zuvek_logo_sizes: cannot write %s\n", qPrintable(name));
            return 1;
        }
    }
    return 0;
}
