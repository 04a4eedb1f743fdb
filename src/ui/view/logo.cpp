#include "logo.h"

#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QResource>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>
#include <QtMath>

#include <cmath>
#include <cstring>

namespace zuvek::ui {

namespace {
const QString kResim = QStringLiteral(":/qt/qml/Zuvek/Ui/Views/assets/images/zuvek_logo.png");
// The sides of the smaller copies made at build time, smallest first.
constexpr int kKopyalar[] = {ZUVEK_LOGO_SIDES};

// The copy for a picture of `side` pixels: the smallest at least that large, so it is only
// ever scaled down, and by less than half; 0 above them all (the full picture then).
int kopyaFor(int side)
{
    for (const int kopya : kKopyalar)
        if (kopya >= side)
            return kopya;
    return 0;
}

// A copy made at build time: its raw pixels (see tools/logo_sizes.cpp), stored uncompressed
// in the program, so the picture is the program's own pages: nothing decoded or copied.
QImage kopyaOku(int kopya)
{
    const QResource copy(QStringLiteral(":/qt/qml/Zuvek/Ui/Views/assets/images/zuvek_logo_%1.argb").arg(kopya));
    const qsizetype row = qsizetype(kopya) * 4;
    if (!copy.isValid() || copy.compressionAlgorithm() != QResource::NoCompression || copy.size() != row * kopya)
        return {};
    if (quintptr(copy.data()) % alignof(quint32) == 0)
        return QImage(copy.data(), kopya, kopya, row, QImage::Format_ARGB32_Premultiplied);
    // Pixels must lie on 32-bit boundaries; a copy placed otherwise is copied once (its rows
    // are as long as a 32-bit image's, so it goes in one piece).
    QImage image(kopya, kopya, QImage::Format_ARGB32_Premultiplied);
    std::memcpy(image.bits(), copy.data(), size_t(copy.size()));
    return image;
}

QImage tamResim()
{
    QFile file(kResim);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The format named and not guessed: Qt's built-in PNG reader, no plugin asked.
    QImageReader reader(&file, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}
} // namespace

QImage Logo::resim(int side)
{
    static QMutex lock;
    static QHash<int, QImage> made;
    const QMutexLocker locked(&lock);
    auto found = made.constFind(side);
    if (found != made.cend())
        return *found;
    const int kopya = kopyaFor(side);
    QImage image = kopya > 0 ? kopyaOku(kopya) : tamResim();
    if (image.isNull()) {
        qWarning("Logo: cannot read the picture for %d pixels", side);
        return image;
    }
    if (image.width() != side || image.height() != side)
        image = image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    made.insert(side, image);
    return image;
}

Logo::Logo(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void Logo::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QSGNode *Logo::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(old);
    const qreal side = std::min(width(), height());
    const qreal dpr = window()->effectiveDevicePixelRatio();
    const int pixels = qFloor(side * dpr);
    if (pixels <= 0) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
    }
    // A new picture when the item outgrows its texture or shrinks to well below it; in between
    // (a window being resized) the texture is scaled.
    const int made = node->texture() ? node->texture()->textureSize().width() : 0;
    if (made < pixels || made > 2 * pixels) {
        const QImage image = resim(pixels);
        if (image.isNull()) {
            delete node;
            return nullptr;
        }
        node->setTexture(window()->createTextureFromImage(image));
        node->setSourceRect(QRectF(0, 0, image.width(), image.height()));
    }
    // A picture made for this size is drawn pixel for pixel at a whole-pixel place: a copy, not
    // a filtered scaling (which the software renderer spreads over threads it starts for it).
    // In between new pictures it is scaled to the item, filtered.
    const QSize texture = node->texture()->textureSize();
    const bool exact = texture.width() == pixels;
    const qreal drawn = exact ? texture.width() / dpr : side;
    QPointF at((width() - drawn) / 2, (height() - drawn) / 2);
    if (exact) {
        const QPointF scene = mapToScene(at);
        at += QPointF(std::round(scene.x() * dpr) / dpr - scene.x(), std::round(scene.y() * dpr) / dpr - scene.y());
    }
    node->setFiltering(exact ? QSGTexture::Nearest : QSGTexture::Linear);
    node->setRect(QRectF(at, QSizeF(drawn, drawn)));
    return node;
}

} // namespace zuvek::ui
