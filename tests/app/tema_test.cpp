#include "ui/tema.h"

#include <gtest/gtest.h>

using namespace zuvek::ui;

TEST(Tema, TabledColours)
{
    const TemaVerisi light = lightTheme(), dark = darkTheme();
    struct Case { const char *what; QColor actual; QRgb expected; };
    const Case cases[] = {
        {"light screen", light.ekranArkaPlan, 0xFFF5F6FA},
        {"light app bar", light.appBarArkaPlan, 0xFFFFFFFF},
        {"light app bar text", light.appBarOnPlan, 0xFF2B3480},
        {"light nav", light.navArkaPlan, 0xFFFFFFFF},
        {"light nav indicator", light.navGosterge, 0x1A2B3480},
        {"light card", light.kartRenk, 0xFFFFFFFF},
        {"light divider", light.ayiriciRenk, 0xFFEEEEEE},
        {"dark primary", dark.primary, 0xFF5B6FD4},
        {"dark on primary", dark.onPrimary, 0xFF000000},
        {"dark secondary", dark.secondary, 0xFF03DAC6},
        {"dark error", dark.error, 0xFFCF6679},
        {"dark surface", dark.surface, 0xFF111111},
        {"dark on surface", dark.onSurface, 0xFFFFFFFF},
        {"dark background", dark.background, 0xFF000000},
        {"dark screen", dark.ekranArkaPlan, 0xFF000000},
        {"dark app bar", dark.appBarArkaPlan, 0xFF0A0A0A},
        {"dark app bar text", dark.appBarOnPlan, 0xFFFFFFFF},
        {"dark nav", dark.navArkaPlan, 0xFF0A0A0A},
        {"dark nav indicator", dark.navGosterge, 0xFF2B3480},
        {"dark card", dark.kartRenk, 0xFF111111},
        {"dark divider", dark.ayiriciRenk, 0x1FFFFFFF},
        {"dark small text", dark.kucukMetinRenk, 0xB3FFFFFF},
        {"dark switch thumb on", dark.switchThumbAcik, 0xFF5B6FD4},
        {"dark switch track on", dark.switchTrackAcik, 0x665B6FD4},
        {"dark switch track off", dark.switchTrackKapali, 0x339E9E9E},
        {"altYaziRenk dark", altYaziRenk(true), 0x62FFFFFF},
        {"altYaziRenk light", altYaziRenk(false), 0xFF9E9E9E},
        {"dividerRenk dark", dividerRenk(true), 0x1FFFFFFF},
        {"dividerRenk light", dividerRenk(false), 0xFFEEEEEE},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.actual.rgba(), c.expected) << c.what << ": " << c.actual.name(QColor::HexArgb).toStdString();
    EXPECT_EQ(light.appBarBaslikBoyut, 18);
    EXPECT_EQ(dark.appBarBaslikKalinlik, 700);
    // The light scheme comes from the brand colour: its primary keeps the brand's hue.
    EXPECT_NEAR(light.primary.hslHueF(), QColor::fromRgba(markaRenk).hslHueF(), 0.01);
}
