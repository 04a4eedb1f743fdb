#pragma once
// Our logo as the kit's QML type `Logo`: the picture fitted into the item (aspect kept,
// centred), scaled smoothly as an Image with `smooth: true` draws it.
//
// Drawn from the picture decoded by Qt's own PNG reader, named explicitly: an Image of a file
// would make Qt Quick list the image formats, which loads every image format plugin (and the
// libraries of TIFF, WebP, JPEG, ...) at the first frame.

#include <QQuickItem>

namespace zuvek::ui {

class Logo : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // The side in pixels the picture is decoded at (an Image's sourceSize): 512, its own size,
    // by default; a smaller one for a small logo.
    Q_PROPERTY(int kaynakBoyutu READ kaynakBoyutu WRITE setKaynakBoyutu NOTIFY kaynakBoyutuChanged)
public:
    explicit Logo(QQuickItem *parent = nullptr);

    int kaynakBoyutu() const { return kaynakBoyutu_; }
    void setKaynakBoyutu(int side);

    // The picture at `side` pixels (decoded once per side, on the thread that asks first).
    static QImage resim(int side);

Q_SIGNALS:
    void kaynakBoyutuChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    int kaynakBoyutu_ = 512;
    bool yeniResim_ = true; // the texture must be made again
};

} // namespace zuvek::ui
