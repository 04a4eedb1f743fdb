#include "ui/tema.h"

#include <algorithm>
#include <cmath>

namespace zuvek::ui {

static QColor argb(QRgb v) { return QColor::fromRgba(v); }

// A tone (0 black .. 100 white) of the seed's hue, keeping its chroma where the tone
// allows: a light approximation of the tonal palettes of the Material 3 colour system.
static QColor tone(QColor seed, int t)
{
    const float h = seed.hslHueF();
    const float s = seed.hslSaturationF();
    return QColor::fromHslF(h < 0 ? 0 : h, s, t / 100.0f);
}

TemaVerisi lightTheme()
{
    const QColor seed = argb(markaRenk);
    TemaVerisi t;
    t.karanlik = false;
    t.primary = tone(seed, 40);
    t.onPrimary = Qt::white;
    t.secondary = QColor::fromHslF(seed.hslHueF(), seed.hslSaturationF() * 0.35f, 0.40f);
    t.onSecondary = Qt::white;
    t.error = argb(0xFFBA1A1A);
    t.onError = Qt::white;
    t.surface = tone(seed, 99);
    t.onSurface = tone(seed, 10);
    t.background = tone(seed, 99);
    t.onBackground = tone(seed, 10);
    t.ekranArkaPlan = argb(0xFFF5F6FA);
    t.appBarArkaPlan = Qt::white;
    t.appBarOnPlan = argb(markaRenk);
    t.navArkaPlan = Qt::white;
    t.navGosterge = argb(0x1A2B3480);
    t.navEtiket = t.onSurface;
    t.navIkon = t.onSurface;
    t.kartRenk = Qt::white;
    t.ayiriciRenk = argb(0xFFEEEEEE);
    t.metinRenk = t.onSurface;
    t.kucukMetinRenk = t.onSurface;
    t.ikonRenk = t.onSurface;
    t.switchThumbAcik = t.onPrimary;
    t.switchThumbKapali = argb(0xFF757575);
    t.switchTrackAcik = t.primary;
    t.switchTrackKapali = argb(0xFFE0E0E0);
    // Dark enough for text on the white cards and the light grey screen (4.5:1 and more)
    // and for white text on them.
    t.basari = argb(0xFF2E7D32);
    t.uyari = argb(0xFFB45309);
    t.hata = argb(0xFFD32F2F);
    t.basariUzeri = t.uyariUzeri = t.hataUzeri = Qt::white;
    t.bilgi = argb(0xFF323232);
    t.bilgiUzeri = Qt::white;
    t.markaYazi = seed;
    t.altYazi = altYaziRenk(false);
    t.karartma = argb(0x99303030);
    return t;
}

TemaVerisi darkTheme()
{
    TemaVerisi t;
    t.karanlik = true;
    // The brand's light tone: text and marks in it read on the black screen and the
    // near-black cards, and black text reads on it as a fill.
    t.primary = argb(0xFF8C9BFF);
    t.onPrimary = Qt::black;
    t.secondary = argb(0xFF03DAC6);
    t.onSecondary = Qt::black;
    t.error = argb(0xFFCF6679);
    t.onError = Qt::black;
    t.surface = argb(0xFF111111);
    t.onSurface = Qt::white;
    t.background = Qt::black;
    t.onBackground = Qt::white;
    t.ekranArkaPlan = Qt::black;
    t.appBarArkaPlan = argb(0xFF0A0A0A);
    t.appBarOnPlan = Qt::white;
    t.navArkaPlan = argb(0xFF0A0A0A);
    t.navGosterge = argb(markaRenk);
    t.navEtiket = Qt::white;
    t.navIkon = Qt::white;
    t.kartRenk = argb(0xFF111111);
    t.ayiriciRenk = argb(0x1FFFFFFF);
    t.metinRenk = Qt::white;
    t.kucukMetinRenk = argb(0xB3FFFFFF);
    t.ikonRenk = Qt::white;
    t.switchThumbAcik = t.primary;
    t.switchThumbKapali = argb(0xFF9E9E9E);
    t.switchTrackAcik = argb(0x808C9BFF);
    t.switchTrackKapali = argb(0x339E9E9E);
    // Bright enough for the black screen and the near-black cards, with black text on them.
    t.basari = argb(0xFF4CAF50);
    t.uyari = argb(0xFFFF9800);
    t.hata = argb(0xFFF44336);
    t.basariUzeri = t.uyariUzeri = t.hataUzeri = Qt::black;
    t.bilgi = argb(0xFF323232);
    t.bilgiUzeri = Qt::white;
    t.markaYazi = t.primary;
    t.altYazi = altYaziRenk(true);
    // Black over black stays black; the cards and bars behind a sheet go darker.
    t.karartma = argb(0x99000000);
    return t;
}

QColor altYaziRenk(bool karanlik)
{
    return karanlik ? argb(0xA6FFFFFF) : argb(0xFF6B6B6B);
}

QColor dividerRenk(bool karanlik)
{
    return karanlik ? argb(0x1FFFFFFF) : argb(0xFFEEEEEE);
}

static double luminance(const QColor &c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double kontrast(const QColor &fg, const QColor &bg)
{
    const double a = fg.alphaF();
    const QColor shown = QColor::fromRgbF(float(fg.redF() * a + bg.redF() * (1 - a)), float(fg.greenF() * a + bg.greenF() * (1 - a)),
                                          float(fg.blueF() * a + bg.blueF() * (1 - a)));
    const double x = luminance(shown), y = luminance(bg);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

QColor zemindekiYazi(const QColor &zemin)
{
    const QColor white(Qt::white), black(Qt::black);
    return kontrast(white, zemin) >= kontrast(black, zemin) ? white : black;
}

} // namespace zuvek::ui
