#pragma once
// The two themes of the app and the colour helpers every screen uses.

#include <QColor>
#include <QObject>
#include <QQmlEngine>

namespace zuvek::ui {

// One theme: the colours and text settings the screens and the frame take from it.
struct TemaVerisi {
    Q_GADGET
    QML_VALUE_TYPE(temaVerisi)
    Q_PROPERTY(bool karanlik MEMBER karanlik)
    Q_PROPERTY(QColor primary MEMBER primary)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary)
    Q_PROPERTY(QColor secondary MEMBER secondary)
    Q_PROPERTY(QColor onSecondary MEMBER onSecondary)
    Q_PROPERTY(QColor error MEMBER error)
    Q_PROPERTY(QColor onError MEMBER onError)
    Q_PROPERTY(QColor surface MEMBER surface)
    Q_PROPERTY(QColor onSurface MEMBER onSurface)
    Q_PROPERTY(QColor background MEMBER background)
    Q_PROPERTY(QColor onBackground MEMBER onBackground)
    Q_PROPERTY(QColor ekranArkaPlan MEMBER ekranArkaPlan)
    Q_PROPERTY(QColor appBarArkaPlan MEMBER appBarArkaPlan)
    Q_PROPERTY(QColor appBarOnPlan MEMBER appBarOnPlan)
    Q_PROPERTY(int appBarBaslikBoyut MEMBER appBarBaslikBoyut)
    Q_PROPERTY(int appBarBaslikKalinlik MEMBER appBarBaslikKalinlik)
    Q_PROPERTY(QColor navArkaPlan MEMBER navArkaPlan)
    Q_PROPERTY(QColor navGosterge MEMBER navGosterge)
    Q_PROPERTY(QColor navEtiket MEMBER navEtiket)
    Q_PROPERTY(QColor navIkon MEMBER navIkon)
    Q_PROPERTY(QColor kartRenk MEMBER kartRenk)
    Q_PROPERTY(QColor ayiriciRenk MEMBER ayiriciRenk)
    Q_PROPERTY(QColor metinRenk MEMBER metinRenk)
    Q_PROPERTY(QColor kucukMetinRenk MEMBER kucukMetinRenk)
    Q_PROPERTY(QColor ikonRenk MEMBER ikonRenk)
    Q_PROPERTY(QColor switchThumbAcik MEMBER switchThumbAcik)
    Q_PROPERTY(QColor switchThumbKapali MEMBER switchThumbKapali)
    Q_PROPERTY(QColor switchTrackAcik MEMBER switchTrackAcik)
    Q_PROPERTY(QColor switchTrackKapali MEMBER switchTrackKapali)
    Q_PROPERTY(QColor basari MEMBER basari)
    Q_PROPERTY(QColor basariUzeri MEMBER basariUzeri)
    Q_PROPERTY(QColor uyari MEMBER uyari)
    Q_PROPERTY(QColor uyariUzeri MEMBER uyariUzeri)
    Q_PROPERTY(QColor hata MEMBER hata)
    Q_PROPERTY(QColor hataUzeri MEMBER hataUzeri)
    Q_PROPERTY(QColor bilgi MEMBER bilgi)
    Q_PROPERTY(QColor bilgiUzeri MEMBER bilgiUzeri)
    Q_PROPERTY(QColor markaYazi MEMBER markaYazi)
    Q_PROPERTY(QColor altYazi MEMBER altYazi)
    Q_PROPERTY(QColor karartma MEMBER karartma)
public:
    bool karanlik = false;
    QColor primary, onPrimary, secondary, onSecondary, error, onError, surface, onSurface, background, onBackground;
    QColor ekranArkaPlan, appBarArkaPlan, appBarOnPlan;
    int appBarBaslikBoyut = 18, appBarBaslikKalinlik = 700;
    QColor navArkaPlan, navGosterge, navEtiket, navIkon;
    QColor kartRenk, ayiriciRenk, metinRenk, kucukMetinRenk, ikonRenk;
    QColor switchThumbAcik, switchThumbKapali, switchTrackAcik, switchTrackKapali;
    // Colours by meaning: success (green), warning or a refusal that is no error (orange),
    // error (red) and a plain notice (dark grey), each as text or a mark on the screen and
    // the cards, and as a fill under its `...Uzeri` colour (the bottom messages).
    QColor basari, basariUzeri, uyari, uyariUzeri, hata, hataUzeri, bilgi, bilgiUzeri;
    // The brand as text or a mark on this theme's screens and cards: the brand colour itself
    // on the light surfaces, its light tone on the dark ones (where the brand colour itself
    // would hardly show).
    QColor markaYazi;
    // Secondary texts (subtitles, hints, descriptions), readable on the screen and the cards.
    QColor altYazi;
    // The dimming laid over the window behind a sheet or a dialog: it darkens in both themes.
    QColor karartma;
};

inline constexpr QRgb markaRenk = 0xFF2B3480;
// How much of the accent an on switch's track shows: enough for the track to stand out from
// the cards as a control (the style's half is too faint in both themes).
inline constexpr double salterRayOpaklik = 0.8;

TemaVerisi lightTheme();
TemaVerisi darkTheme();
// Secondary texts (subtitles, hints, descriptions).
QColor altYaziRenk(bool karanlik);
// Dividers and thin separating lines that screens draw themselves.
QColor dividerRenk(bool karanlik);
// The contrast ratio of `fg` drawn over the opaque `bg` (1 to 21, as accessibility
// guidelines measure it); a colour with alpha shows `bg` through.
double kontrast(const QColor &fg, const QColor &bg);
// Text on a fill of colour `zemin` (a filled button): white or black, whichever reads better.
QColor zemindekiYazi(const QColor &zemin);

// The theme operations for QML: `Tema.lightTheme()`, `Tema.altYaziRenk(karanlik)` ...
class Tema : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor marka READ marka CONSTANT)
    Q_PROPERTY(double salterRayOpaklik READ salterRayOpakligi CONSTANT)
public:
    using QObject::QObject;
    QColor marka() const { return QColor::fromRgba(markaRenk); }
    double salterRayOpakligi() const { return ui::salterRayOpaklik; }
    Q_INVOKABLE zuvek::ui::TemaVerisi lightTheme() const { return ui::lightTheme(); }
    Q_INVOKABLE zuvek::ui::TemaVerisi darkTheme() const { return ui::darkTheme(); }
    Q_INVOKABLE QColor altYaziRenk(bool karanlik) const { return ui::altYaziRenk(karanlik); }
    Q_INVOKABLE QColor dividerRenk(bool karanlik) const { return ui::dividerRenk(karanlik); }
    Q_INVOKABLE QColor zemindekiYazi(const QColor &zemin) const { return ui::zemindekiYazi(zemin); }
};

} // namespace zuvek::ui
