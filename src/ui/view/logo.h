#pragma once
// Our logo as the kit's QML type `Logo`: the picture fitted into the item (aspect kept,
// centred), made at the whole pixels it covers and drawn as made.
//
// Drawn from the picture decoded by Qt's own PNG reader, named explicitly: an Image of a file
// would make Qt Quick list the image formats, which loads every image format plugin (and the
// libraries of TIFF, WebP, JPEG, ...) at the first frame. Only the picture at the size drawn
// is kept, not the full one, and it is scaled from the smallest copy made at build time that
// is at least that large (the sides are set beside the sources), so the first frame decodes
// a few kilobytes, not the full picture.

#include <QQuickItem>

namespace zuvek::ui {

class Logo : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit Logo(QQuickItem *parent = nullptr);

    // The picture at `side` pixels square (made once per side, whichever thread asks first);
    // null if the resource cannot be read.
    static QImage resim(int side);

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
};

} // namespace zuvek::ui
