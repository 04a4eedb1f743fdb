pragma Singleton
import QtQuick
import Zuvek

// The colours of the current theme, animated over 200 ms when the theme changes.
QtObject {
    readonly property bool karanlik: AppAyarlari.karanlikMod
    readonly property var tema: karanlik ? Tema.darkTheme() : Tema.lightTheme()
    readonly property color marka: Tema.marka

    property color ekranArkaPlan: tema.ekranArkaPlan
    property color kart: tema.kartRenk
    property color metin: tema.metinRenk
    property color kucukMetin: tema.kucukMetinRenk
    property color ikon: tema.ikonRenk
    property color appBarArkaPlan: tema.appBarArkaPlan
    property color appBarOnPlan: tema.appBarOnPlan
    property color navArkaPlan: tema.navArkaPlan
    property color navGosterge: tema.navGosterge
    property color navEtiket: tema.navEtiket
    // Titles: white in dark mode, the brand colour in light mode.
    property color baslik: karanlik ? "white" : Tema.marka
    property color altYazi: Tema.altYaziRenk(karanlik)
    property color ayirici: Tema.dividerRenk(karanlik)

    Behavior on ekranArkaPlan { ColorAnimation { duration: 200 } }
    Behavior on kart { ColorAnimation { duration: 200 } }
    Behavior on metin { ColorAnimation { duration: 200 } }
    Behavior on kucukMetin { ColorAnimation { duration: 200 } }
    Behavior on ikon { ColorAnimation { duration: 200 } }
    Behavior on appBarArkaPlan { ColorAnimation { duration: 200 } }
    Behavior on appBarOnPlan { ColorAnimation { duration: 200 } }
    Behavior on navArkaPlan { ColorAnimation { duration: 200 } }
    Behavior on navGosterge { ColorAnimation { duration: 200 } }
    Behavior on navEtiket { ColorAnimation { duration: 200 } }
    Behavior on baslik { ColorAnimation { duration: 200 } }
    Behavior on altYazi { ColorAnimation { duration: 200 } }
    Behavior on ayirici { ColorAnimation { duration: 200 } }
}
