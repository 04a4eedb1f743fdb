// Writes the program's icon in the sizes of the hicolor icon theme:
// zuvek_icons LOGO.png OUTDIR NAME SIZE... -> OUTDIR/<size>x<size>/apps/NAME.png
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

int main(int argc, char **argv)
{
    // The offscreen platform is set before QGuiApplication is built, so scaling runs without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Needs the logo, the output folder, the icon name and at least one size.
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: zuvek_icons LOGO.png OUTDIR NAME SIZE...\n");
        return 2;
    }
    const QImage logo(args[1]);
    if (logo.isNull()) {
        std::fprintf(stderr, "zuvek_icons: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    for (const QString &sizeText : args.mid(4)) {
        // toInt gives 0 for text that is not a number, so such a size is refused below before any
        // folder is made.
        const int size = sizeText.toInt();
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(args[2]).arg(size);
        if (size <= 0 || !QDir().mkpath(dir)) {
            std::fprintf(stderr, "zuvek_icons: bad size or folder %s\n", qPrintable(dir));
            return 1;
        }
        // The aspect ratio is kept, so a 200x100 logo at size 48 becomes a 48x24 icon.
        const QImage icon = logo.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (!icon.save(dir + QLatin1Char('/') + args[3] + QStringLiteral(".png"))) {
            std::fprintf(stderr, "zuvek_icons: cannot write into %s\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
