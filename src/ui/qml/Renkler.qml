pragma Singleton
import QtQuick
import QtQuick.Controls.Material
import Zuvek.Ui

// The colours of the current theme. A theme change moves all of them from the old theme to
// the new one over 200 ms along one shared progress (`oran`: 0 light, 1 dark), so everything
// on the screen changes together: these colours, the colours views mix with `gecis`, and
// the Material colours the window takes from here (ZuvekApp).
//
// A colour that depends on the theme is always one of these or `gecis(light, dark)`, never
// a choice on `karanlik` (that would jump at once while the rest moves).
QtObject {
    id: renkler
    readonly property bool karanlik: AppAyarlari.karanlikMod
    // The current theme's data as it is (no animation), for values that are not colours.
    readonly property var tema: karanlik ? Tema.darkTheme() : Tema.lightTheme()
    readonly property color marka: Tema.marka

    property real oran: karanlik ? 1 : 0
    Behavior on oran { NumberAnimation { duration: 200 } }

    // `a` and `b` mixed: `t` 0 gives `a`, 1 gives `b`, each channel (alpha included) in a
    // straight line, as a colour animation does. Takes colours or colour names.
    function karistir(a, b, t) {
        const x = typeof a === "string" ? Qt.color(a) : a
        const y = typeof b === "string" ? Qt.color(b) : b
        return Qt.rgba(x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t)
    }
    // The light theme's colour `acik` and the dark theme's `koyu`, at the theme change's
    // current point.
    function gecis(acik, koyu) { return karistir(acik, koyu, oran) }

    readonly property var _acik: Tema.lightTheme()
    readonly property var _koyu: Tema.darkTheme()

    readonly property color birincil: gecis(_acik.primary, _koyu.primary)
    // Text and icons on the primary colour as a fill.
    readonly property color birincilUzeri: gecis(_acik.onPrimary, _koyu.onPrimary)
    // The dimming behind sheets and dialogs (the style's own lightens the dark theme).
    readonly property color karartma: gecis(_acik.karartma, _koyu.karartma)
    readonly property color ekranArkaPlan: gecis(_acik.ekranArkaPlan, _koyu.ekranArkaPlan)
    readonly property color kart: gecis(_acik.kartRenk, _koyu.kartRenk)
    readonly property color metin: gecis(_acik.metinRenk, _koyu.metinRenk)
    readonly property color kucukMetin: gecis(_acik.kucukMetinRenk, _koyu.kucukMetinRenk)
    readonly property color ikon: gecis(_acik.ikonRenk, _koyu.ikonRenk)
    readonly property color appBarArkaPlan: gecis(_acik.appBarArkaPlan, _koyu.appBarArkaPlan)
    readonly property color appBarOnPlan: gecis(_acik.appBarOnPlan, _koyu.appBarOnPlan)
    readonly property color navArkaPlan: gecis(_acik.navArkaPlan, _koyu.navArkaPlan)
    readonly property color navGosterge: gecis(_acik.navGosterge, _koyu.navGosterge)
    readonly property color navEtiket: gecis(_acik.navEtiket, _koyu.navEtiket)
    // Titles: the brand colour in light mode, white in dark mode.
    readonly property color baslik: gecis(Tema.marka, "white")
    readonly property color altYazi: gecis(_acik.altYazi, _koyu.altYazi)
    // The brand as text or a mark on the screens and cards (`marka` is the brand as a fill
    // under white): in the dark theme its light tone, which reads on near-black.
    readonly property color markaYazi: gecis(_acik.markaYazi, _koyu.markaYazi)
    readonly property color ayirici: gecis(Tema.dividerRenk(false), Tema.dividerRenk(true))
    // The keyboard focus mark: the brand colour on the light theme's white and grey, white
    // on the dark theme's black and near-black cards (both above 10:1).
    readonly property color odak: gecis(Tema.marka, "white")

    // Colours by meaning, as text or a mark on the screen and the cards; `...Uzeri` is the
    // text on the colour as a fill.
    readonly property color basari: gecis(_acik.basari, _koyu.basari)
    readonly property color basariUzeri: gecis(_acik.basariUzeri, _koyu.basariUzeri)
    readonly property color uyari: gecis(_acik.uyari, _koyu.uyari)
    readonly property color uyariUzeri: gecis(_acik.uyariUzeri, _koyu.uyariUzeri)
    readonly property color hata: gecis(_acik.hata, _koyu.hata)
    readonly property color hataUzeri: gecis(_acik.hataUzeri, _koyu.hataUzeri)
    readonly property color bilgi: gecis(_acik.bilgi, _koyu.bilgi)
    readonly property color bilgiUzeri: gecis(_acik.bilgiUzeri, _koyu.bilgiUzeri)
    // A bottom message's fill and text by its kind (MesajTur).
    function mesajRengi(tur: int): color {
        switch (tur) {
        case MesajTur.Basari: return basari
        case MesajTur.Ret: return uyari
        case MesajTur.Bilgi: return bilgi
        }
        return hata
    }
    function mesajMetinRengi(tur: int): color {
        switch (tur) {
        case MesajTur.Basari: return basariUzeri
        case MesajTur.Ret: return uyariUzeri
        case MesajTur.Bilgi: return bilgiUzeri
        }
        return hataUzeri
    }

    // The Material style's own theme colours for the parts of its controls that the kit
    // draws itself (Salter, MetinAlani): the style derives them from
    // Material.theme alone, which switches at once.
    readonly property QtObject _malzemeAcik: QtObject { Material.theme: Material.Light }
    readonly property QtObject _malzemeKoyu: QtObject { Material.theme: Material.Dark }
    function _malzeme(ad) { return gecis(_malzemeAcik.Material[ad], _malzemeKoyu.Material[ad]) }
    readonly property color ipucu: _malzeme("hintTextColor")
    readonly property color birincilMetin: _malzeme("primaryTextColor")
    readonly property color dalga: _malzeme("rippleColor")
    readonly property real vurguDalgaAlfa: _malzemeAcik.Material.highlightedRippleColor.a
                                           + (_malzemeKoyu.Material.highlightedRippleColor.a - _malzemeAcik.Material.highlightedRippleColor.a) * oran
    readonly property color salterRayKapali: _malzeme("switchUncheckedTrackColor")
    readonly property color salterTopKapali: _malzeme("switchUncheckedHandleColor")
    readonly property color salterRayPasif: _malzeme("switchDisabledTrackColor")
    readonly property color salterTopPasif: _malzeme("switchDisabledHandleColor")
}
