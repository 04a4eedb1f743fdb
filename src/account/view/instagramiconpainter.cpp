/*
 * Paints a camera outline as a QML item: geometri derives every shape from the item's size, ciz
 * strokes the rounded square and the ring and fills the dot, and paint calls ciz with the current
 * colour.
 */
#include "instagramiconpainter.h"

#include <QPainter>

namespace zuvek::account {

InstagramIconPainter::Geometri InstagramIconPainter::geometri(qreal w, qreal h)
{
    // Radii follow the width only: w = h = 100 gives corner radius 28, a ring of radius 27 at (50,
    // 50) and a dot of radius 7 at (73, 27).
    return {QRectF(0, 0, w, h), 0.28 * w, QPointF(w / 2, h / 2), 0.27 * w, QPointF(0.73 * w, 0.27 * h), 0.07 * w};
}

void InstagramIconPainter::ciz(QPainter &p, qreal w, qreal h, const QColor &color)
{
    const Geometri g = geometri(w, h);
    // save and restore keep the hint, pen and brush changes from leaking into the caller's
    // painter.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, cizgiKalinligi));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(g.kare, g.koseYaricap, g.koseYaricap);
    p.drawEllipse(g.merkez, g.halkaYaricap, g.halkaYaricap);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(g.nokta, g.noktaYaricap, g.noktaYaricap);
    p.restore();
}

InstagramIconPainter::InstagramIconPainter(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void InstagramIconPainter::setColor(const QColor &c)
{
    if (color_ == c)
        return;
    color_ = c;
    // An equal colour returned early above, so repaints and signals happen only on a real change.
    update();
    Q_EMIT colorChanged();
}

void InstagramIconPainter::paint(QPainter *painter)
{
    ciz(*painter, width(), height(), color_);
}

} // namespace zuvek::account
