#include "logo.h"

#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

namespace zuvek::ui {

namespace {
const QString kResim = QStringLiteral(":/qt/qml/Zuvek/Ui/Views/assets/images/zuvek_logo.png");
} // namespace

QImage Logo::resim(int side)
{
    static QMutex lock;
    static QHash<int, QImage> decoded;
    const QMutexLocker locked(&lock);
    auto found = decoded.constFind(side);
    if (found != decoded.cend())
        return *found;
    QFile file(kResim);
    QImage image;
    if (file.open(QIODevice::ReadOnly)) {
        // The format named and not guessed: Qt's built-in PNG reader, no plugin asked.
        QImageReader reader(&file, "png");
        reader.setAutoDetectImageFormat(false);
        image = reader.read();
    }
    if (image.isNull()) {
        qWarning("Logo: cannot read %s", qPrintable(kResim));
        return image;
    }
    if (image.size() != QSize(side, side))
        image = image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    decoded.insert(side, image);
    return image;
}

Logo::Logo(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void Logo::setKaynakBoyutu(int side)
{
    if (side <= 0 || side == kaynakBoyutu_)
        return;
    kaynakBoyutu_ = side;
    yeniResim_ = true;
    update();
    Q_EMIT kaynakBoyutuChanged();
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
    if (side <= 0) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        yeniResim_ = true;
    }
    if (yeniResim_) {
        const QImage image = resim(kaynakBoyutu_);
        if (image.isNull()) {
            delete node;
            return nullptr;
        }
        node->setTexture(window()->createTextureFromImage(image));
        yeniResim_ = false;
    }
    node->setFiltering(smooth() ? QSGTexture::Linear : QSGTexture::Nearest);
    node->setSourceRect(QRectF(QPointF(0, 0), node->texture()->textureSize()));
    node->setRect(QRectF((width() - side) / 2, (height() - side) / 2, side, side));
    return node;
}

} // namespace zuvek::ui
