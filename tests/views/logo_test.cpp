// The logo drawn at any size: from the copies made at build time, never scaled up.

#include "logo.h"

#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

namespace {
// The mean difference per channel (0-255) between two pictures of the same size.
double meanDifference(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q))
                   + std::abs(qAlpha(p) - qAlpha(q));
        }
    return sum / (4.0 * a.width() * a.height());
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
        EXPECT_LT(meanDifference(drawn, direct), 4.5);
        EXPECT_EQ(zuvek::ui::Logo::resim(side).cacheKey(), drawn.cacheKey()) << "made once per side";
    }
}
