#pragma once
// The small camera glyph of the contact box, drawn with three strokes in one colour.

#include <QColor>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QRectF>

namespace zuvek::account {

class InstagramIconPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
public:
    struct Geometri {
        QRectF kare;          // the outlined rounded square
        qreal koseYaricap;    // its corner radius
        QPointF merkez;       // centre of the outlined ring
        qreal halkaYaricap;
        QPointF nokta;        // centre of the filled dot
        qreal noktaYaricap;
    };
    static constexpr qreal cizgiKalinligi = 1.5;
    static Geometri geometri(qreal w, qreal h);
    static void ciz(QPainter &p, qreal w, qreal h, const QColor &color);

    explicit InstagramIconPainter(QQuickItem *parent = nullptr);
    QColor color() const { return color_; }
    void setColor(const QColor &c);
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void colorChanged();

private:
    QColor color_ = Qt::white;
};

} // namespace zuvek::account
