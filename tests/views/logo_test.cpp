// The logo drawn at any size: from the copies made at build time, never scaled up, and shown
// as made.

#include "logo.h"

#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace {
// How far apart two pictures of the same size are, per channel (0-255): on average and at worst.
struct Difference {
    double mean = 0;
    int worst = 0;
};
Difference difference(const QImage &a, const QImage &b)
{
    Difference d;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (const int channel : {std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                      std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))}) {
                sum += channel;
                d.worst = std::max(d.worst, channel);
            }
        }
    d.mean = sum / (4.0 * a.width() * a.height());
    return d;
}
} // namespace

// Each side on and around the copies' sides (and beyond the largest) gives the picture at
// exactly that side, close to the full picture scaled down at once: a mean difference under
// 4.5 of 255 per channel (scaling down twice differs by up to about 4.1 near 40 pixels,
// under 1 from 49 up; a copy of half the side scaled up differs by 5 to 18 below 160).
TEST(Logo, EverySideLooksLikeTheFullPictureScaledDown)
{
    const QImage full = QImageReader(QStringLiteral(":/qt/qml/Zuvek/Ui/Views/assets/images/zuvek_logo.png")).read();
    ASSERT_FALSE(full.isNull());
    for (const int side : {1, 39, 40, 41, 48, 49, 96, 97, 158, 192, 193, 316, 384, 385, 512, 640}) {
        SCOPED_TRACE(side);
        const QImage drawn = zuvek::ui::Logo::resim(side);
        ASSERT_EQ(drawn.size(), QSize(side, side));
        EXPECT_EQ(drawn.format(), QImage::Format_ARGB32_Premultiplied);
        const QImage direct = full.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_LT(difference(drawn, direct).mean, 4.5);
        EXPECT_EQ(zuvek::ui::Logo::resim(side).cacheKey(), drawn.cacheKey()) << "made once per side";
    }
}

// The picture made for the item's size is drawn as it is, at a whole pixel, wherever the item
// lies: the window shows exactly that picture over the background, not a filtered rescaling
// of it (which blurs its edges and, in the software renderer, starts threads to scale it).
TEST(Logo, APictureMadeForItsSizeIsDrawnPixelForPixel)
{
    QQuickWindow window;
    window.resize(240, 240);
    window.setColor(Qt::white);
    zuvek::ui::Logo logo(window.contentItem());
    logo.setPosition(QPointF(10.4, 20.6));
    logo.setSize(QSizeF(158.67, 158.67));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage shown = window.grabWindow().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(shown.isNull());

    QImage expected(158, 158, QImage::Format_ARGB32);
    expected.fill(Qt::white);
    QPainter(&expected).drawImage(0, 0, zuvek::ui::Logo::resim(158));
    // The picture's place: centred in the item, then moved to the nearest whole pixel.
    const QImage drawn = shown.copy(11, 21, 158, 158);
    EXPECT_LE(difference(drawn, expected).worst, 2) << "at most a rounding step of the blending, anywhere in the picture";
}
