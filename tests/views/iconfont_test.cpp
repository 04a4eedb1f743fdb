// The icon font is drawn from its TrueType file, mapped as it is, not from the packed WOFF2
// copy of the same family that the system also lists (unpacked into memory when drawn).

#include "iconfont.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <gtest/gtest.h>

TEST(IconFont, IconsAreDrawnFromTheTrueTypeFile)
{
    const QString ttf = QStandardPaths::locate(
        QStandardPaths::GenericDataLocation,
        QStringLiteral("fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"));
    if (ttf.isEmpty())
        GTEST_SKIP() << "the icon font's TrueType file is not installed";
    zuvek::ui::loadIconFont();

    QFont font(QStringLiteral("Material Icons"));
    font.setPixelSize(48);
    // A name is one square glyph through the font's ligatures, not four letters.
    EXPECT_EQ(QFontMetrics(font).horizontalAdvance(QStringLiteral("home")), 48);
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("home"));
    painter.end();

    // The face being drawn keeps its file mapped.
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    EXPECT_TRUE(mapped.contains(QFile::encodeName(ttf))) << "the TrueType file is not what is drawn";
    EXPECT_FALSE(mapped.contains("MaterialIcons-Regular.woff"));
}
