// Glyphs the views draw themselves.

#include "instagramiconpainter.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

// Checks the geometry for a 100×100 box against fixed numbers, then paints into an image and
// probes pixels that those numbers place inside or outside the drawing.
TEST(InstagramIconPainter, GeometryAndDrawing)
{
    using zuvek::account::InstagramIconPainter;
    const auto g = InstagramIconPainter::geometri(100, 100);
    EXPECT_EQ(g.kare, QRectF(0, 0, 100, 100));
    EXPECT_DOUBLE_EQ(g.koseYaricap, 28);
    EXPECT_EQ(g.merkez, QPointF(50, 50));
    EXPECT_DOUBLE_EQ(g.halkaYaricap, 27);
    EXPECT_EQ(g.nokta, QPointF(73, 27));
    EXPECT_DOUBLE_EQ(g.noktaYaricap, 7);

    QImage img(100, 100, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    InstagramIconPainter::ciz(p, 100, 100, Qt::red);
    p.end();
    // A pixel counts as drawn only above half opacity, so faint antialiased fringes around the
    // shapes neither pass nor fail a probe.
    auto inked = [&](int x, int y) { return qAlpha(img.pixel(x, y)) > 128; };
    EXPECT_TRUE(inked(73, 27)) << "the dot";
    EXPECT_TRUE(inked(50, 23)) << "the ring, 27 above the centre";
    EXPECT_TRUE(inked(50, 0)) << "the square's top edge";
    EXPECT_FALSE(inked(50, 50)) << "the centre stays empty";
    EXPECT_FALSE(inked(2, 2)) << "the rounded corner stays empty";
}
