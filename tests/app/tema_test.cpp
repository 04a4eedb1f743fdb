#include "ui/tema.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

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

QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

} // namespace

// Every pair of a colour and what it is drawn on is readable in both themes: text 4.5:1,
// the marks and boundaries of a control 3:1. The table is printed with its ratios.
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
            {"secondary text on the screen", t.altYazi, t.ekranArkaPlan, text},
            {"secondary text on a card", t.altYazi, t.kartRenk, text},
            {"app bar text", t.appBarOnPlan, t.appBarArkaPlan, text},
            {"tab label", t.navEtiket, t.navArkaPlan, text},
            {"brand text on the screen", t.markaYazi, t.ekranArkaPlan, text},
            {"brand text on a card", t.markaYazi, t.kartRenk, text},
            {"primary text on the screen", t.primary, t.ekranArkaPlan, text},
            {"primary text on a card", t.primary, t.kartRenk, text},
            {"text on the primary colour", t.onPrimary, t.primary, text},
            {"filled button text on the primary colour", zemindekiYazi(t.primary), t.primary, text},
            {"filled button text on the brand", zemindekiYazi(t.markaYazi), t.markaYazi, text},
            {"filled button text on the error colour", zemindekiYazi(t.hata), t.hata, text},
            {"filled button text on the success colour", zemindekiYazi(t.basari), t.basari, text},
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
            {"a filled control on a card", t.primary, t.kartRenk, control},
            {"a brand control (radio, switch handle) on a card", t.markaYazi, t.kartRenk, control},
            {"a brand control on the screen", t.markaYazi, t.ekranArkaPlan, control},
            {"an on switch's track in the brand on a card", withAlpha(t.markaYazi, salterRayOpaklik), t.kartRenk, control},
            {"an on switch's track in the primary on a card", withAlpha(t.primary, salterRayOpaklik), t.kartRenk, control},
            {"an on relay switch's track on a card", withAlpha(t.basari, salterRayOpaklik), t.kartRenk, control},
        };
        for (const Pair &p : pairs) {
            const double ratio = kontrast(p.fg, p.bg);
            std::printf("%-5s %-50s %-9s on %-9s %5.2f:1 (at least %.1f)\n", theme, p.what,
                        p.fg.name(QColor::HexArgb).toLatin1().constData(), p.bg.name(QColor::HexArgb).toLatin1().constData(),
                        ratio, p.least);
            EXPECT_GE(ratio, p.least) << theme << " " << p.what << ": " << p.fg.name(QColor::HexArgb).toStdString() << " on "
                                      << p.bg.name(QColor::HexArgb).toStdString();
        }
        // The dimming behind sheets and dialogs darkens what it covers, never lightens it.
        for (const QColor &under : {t.ekranArkaPlan, t.kartRenk, t.appBarArkaPlan})
            EXPECT_LE(luminance(over(t.karartma, under)), luminance(under))
                << theme << " dimming over " << under.name().toStdString() << " gives "
                << over(t.karartma, under).name().toStdString();
        EXPECT_LT(luminance(over(t.karartma, t.kartRenk)), luminance(t.kartRenk)) << theme << " dimming over a card";
        // The kinds of message stay apart from each other.
        EXPECT_NE(t.basari, t.uyari) << theme;
        EXPECT_NE(t.uyari, t.hata) << theme;
        EXPECT_NE(t.basari, t.hata) << theme;
    }
    EXPECT_EQ(lightTheme().appBarBaslikBoyut, 18);
    EXPECT_EQ(darkTheme().appBarBaslikKalinlik, 700);
    // The light scheme comes from the brand colour: its primary keeps the brand's hue, and
    // the dark theme's brand tone keeps it too.
    EXPECT_NEAR(lightTheme().primary.hslHueF(), QColor::fromRgba(markaRenk).hslHueF(), 0.01);
    EXPECT_EQ(lightTheme().markaYazi, QColor::fromRgba(markaRenk));
    EXPECT_NEAR(darkTheme().markaYazi.hslHueF(), QColor::fromRgba(markaRenk).hslHueF(), 0.02);
}

// The ratio itself, on pairs whose contrast is known.
TEST(Tema, ContrastRatio)
{
    EXPECT_NEAR(kontrast(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(kontrast(Qt::white, Qt::white), 1.0, 0.01);
    EXPECT_NEAR(kontrast(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
    EXPECT_NEAR(kontrast(Qt::white, QColor(0x77, 0x77, 0x77)), 4.48, 0.01);
    // Half-transparent white on black shows as mid grey.
    EXPECT_NEAR(kontrast(QColor(255, 255, 255, 128), Qt::black), kontrast(QColor(128, 128, 128), Qt::black), 0.05);
    // Text on a fill: white on dark fills, black on light ones.
    EXPECT_EQ(zemindekiYazi(QColor::fromRgba(markaRenk)), QColor(Qt::white));
    EXPECT_EQ(zemindekiYazi(QColor(0xFF, 0x98, 0x00)), QColor(Qt::black));
}
