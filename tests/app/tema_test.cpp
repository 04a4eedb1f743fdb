#include "ui/tema.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zuvek::ui;

namespace {

// `fg` drawn over the opaque `bg` (a colour with alpha shows the background through).
QColor over(const QColor &fg, const QColor &bg)
{
    const double a = fg.alphaF();
    return QColor::fromRgbF(float(fg.redF() * a + bg.redF() * (1 - a)), float(fg.greenF() * a + bg.greenF() * (1 - a)),
                            float(fg.blueF() * a + bg.blueF() * (1 - a)));
}

double luminance(const QColor &c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The contrast ratio of `fg` on `bg` (1 to 21), as accessibility guidelines measure it.
double contrast(const QColor &fg, const QColor &bg)
{
    const double a = luminance(over(fg, bg)), b = luminance(bg);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace

// Every pair of a colour and what it is drawn on is readable in both themes: text 4.5:1,
// the marks of a control 3:1.
TEST(Tema, ColoursAreReadableOnWhatTheyAreDrawnOn)
{
    constexpr double text = 4.5, control = 3.0;
    for (const TemaVerisi &t : {lightTheme(), darkTheme()}) {
        const char *theme = t.karanlik ? "dark" : "light";
        struct Pair { const char *what; QColor fg, bg; double least; };
        const Pair pairs[] = {
            {"text on the screen", t.metinRenk, t.ekranArkaPlan, text},
            {"text on a card", t.metinRenk, t.kartRenk, text},
            {"small text on a card", t.kucukMetinRenk, t.kartRenk, text},
            {"app bar text", t.appBarOnPlan, t.appBarArkaPlan, text},
            {"tab label", t.navEtiket, t.navArkaPlan, text},
            {"text on the primary colour", t.onPrimary, t.primary, text},
            {"a filled control on a card", t.primary, t.kartRenk, control},
            {"success text on the screen", t.basari, t.ekranArkaPlan, text},
            {"success text on a card", t.basari, t.kartRenk, text},
            {"warning text on the screen", t.uyari, t.ekranArkaPlan, text},
            {"warning text on a card", t.uyari, t.kartRenk, text},
            {"error text on the screen", t.hata, t.ekranArkaPlan, text},
            {"error text on a card", t.hata, t.kartRenk, text},
            {"text on a success message", t.basariUzeri, t.basari, text},
            {"text on a warning message", t.uyariUzeri, t.uyari, text},
            {"text on an error message", t.hataUzeri, t.hata, text},
            {"text on a notice", t.bilgiUzeri, t.bilgi, text},
        };
        for (const Pair &p : pairs)
            EXPECT_GE(contrast(p.fg, p.bg), p.least)
                << theme << " " << p.what << ": " << p.fg.name(QColor::HexArgb).toStdString() << " on "
                << p.bg.name(QColor::HexArgb).toStdString();
        // The kinds of message stay apart from each other.
        EXPECT_NE(t.basari, t.uyari) << theme;
        EXPECT_NE(t.uyari, t.hata) << theme;
        EXPECT_NE(t.basari, t.hata) << theme;
    }
    EXPECT_EQ(lightTheme().appBarBaslikBoyut, 18);
    EXPECT_EQ(darkTheme().appBarBaslikKalinlik, 700);
    // The light scheme comes from the brand colour: its primary keeps the brand's hue.
    EXPECT_NEAR(lightTheme().primary.hslHueF(), QColor::fromRgba(markaRenk).hslHueF(), 0.01);
}

// The ratio itself, on pairs whose contrast is known.
TEST(Tema, ContrastRatio)
{
    EXPECT_NEAR(contrast(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(contrast(Qt::white, Qt::white), 1.0, 0.01);
    EXPECT_NEAR(contrast(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
    // Half-transparent white on black shows as mid grey.
    EXPECT_NEAR(contrast(QColor(255, 255, 255, 128), Qt::black), contrast(QColor(128, 128, 128), Qt::black), 0.05);
}
