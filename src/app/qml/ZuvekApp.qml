import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zuvek.Ui
import Zuvek.Ui.Views
import Zuvek.App
import Zuvek.Account.Views

// The root: one window whose screens start from the gate's choice. The theme follows
// AppAyarlari.karanlikMod; screens take their colours from Renkler, which move to the
// new theme over 200 ms, and so do the Material colours set here (the style's controls
// derive their colours from them).
ApplicationWindow {
    id: root
    // Opens within what a 1366×768 laptop leaves below its panels and the window's frame,
    // and never beyond the screen's available area; every screen scrolls down to 360×560.
    width: Math.min(420, Screen.desktopAvailableWidth > 0 ? Screen.desktopAvailableWidth : 420)
    height: Math.min(680, Screen.desktopAvailableHeight > 0 ? Screen.desktopAvailableHeight : 680)
    minimumWidth: 360
    minimumHeight: 560
    visible: true
    title: AppAyarlari.metin.uygulama_adi

    // The navigation, for C++ drivers of the window (the screenshot tour).
    readonly property QtObject nav: Nav
    // What Tab reaches is scrolled into sight.
    onActiveFocusItemChanged: Nav.gorunurYap(activeFocusItem)

    // Material.theme is a choice and switches at once; the colours the style derives from it
    // alone are drawn by the kit itself where a screen shows them (Salter, MetinAlani, the
    // dialogs' dimming), with Renkler's moving colours.
    Material.theme: AppAyarlari.karanlikMod ? Material.Dark : Material.Light
    Material.primary: Renkler.birincil
    Material.accent: Renkler.birincil
    Material.background: Renkler.ekranArkaPlan
    Material.foreground: Renkler.metin
    color: Renkler.ekranArkaPlan

    AuthGate {
        id: gate
        servisler: Services
        onScreenChanged: root.showGateScreen()
    }

    // A screen on top that still works for the gate's old state (the sign-up form while it
    // creates, names and mails the new account) holds the gate's decision: its screen is put
    // in place once that screen lets go (`kapiyiBeklet` false) or is left.
    property bool kapiBekliyor: false
    function showGateScreen() {
        if (!Nav.stack)
            return // the gate decided while the window was made: shown once it is complete
        const top = stack.currentItem
        if (stack.depth > 1 && top && top.kapiyiBeklet === true) {
            kapiBekliyor = true
            return
        }
        kapiBekliyor = false
        switch (gate.screen) {
        case AuthGate.SignIn: Nav.reset(girisEkrani); break
        case AuthGate.Verification:
            Nav.reset(sonradan("Account/Views/DogrulamaEkrani.qml")).dogrulandi.connect(gate.showHome)
            break
        case AuthGate.Home: Nav.reset(sonradan("AnaSayfa.qml")); break
        default: Nav.reset(splashEkrani)
        }
    }
    function heldGateScreen() {
        if (kapiBekliyor)
            showGateScreen()
    }
    Connections {
        target: stack.currentItem
        ignoreUnknownSignals: true
        function onKapiyiBekletChanged() { root.heldGateScreen() }
    }

    // The bottom message covers no control: a screen with a bar of its own along the bottom
    // (the home shell's navigation) gives the bar's height as `altCubukYuksekligi`; the
    // message shows above that bar and the screen leaves it room (`mesajYeri`). Any other
    // screen ends above the message. The control that caused it, which has the focus, is
    // scrolled back into sight.
    readonly property real altCubuk: stack.currentItem && stack.currentItem.altCubukYuksekligi !== undefined
                                     ? stack.currentItem.altCubukYuksekligi : 0
    Binding {
        target: stack.currentItem && stack.currentItem.altCubukYuksekligi !== undefined ? stack.currentItem : null
        property: "mesajYeri"
        value: snacks.yer
    }
    Connections {
        target: snacks
        function onYerChanged() { Qt.callLater(function() { Nav.gorunurYap(root.activeFocusItem) }) }
    }

    StackView {
        id: stack
        anchors.fill: parent
        anchors.bottomMargin: root.altCubuk > 0 ? 0 : snacks.yer
        focus: true
        Keys.onBackPressed: Nav.pop()
        Keys.onEscapePressed: Nav.pop()
        onDepthChanged: Qt.callLater(root.heldGateScreen)
    }

    SnackHost { id: snacks; z: 100; altCubuk: root.altCubuk }
    Component { id: girisEkrani; GirisEkrani {} }
    Component { id: splashEkrani; SplashEkrani {} }

    // The screens the first frame does not show (the home shell, the e-mail check, the
    // route table's screens) are read and compiled when first needed, by their place among
    // the views' modules: the start loads the sign-in screen's views only.
    property var sonradanYuklenenler: ({})
    function sonradan(yol: string): Component {
        let c = sonradanYuklenenler[yol]
        if (!c) {
            c = Qt.createComponent(Qt.resolvedUrl(yol)) // loaded by address: not on the first frame
            if (c.status === Component.Error)
                console.warn(c.errorString())
            sonradanYuklenenler[yol] = c
        }
        return c
    }
    // While the sign-in screen waits for the user, the home shell and the dashboard are read
    // and compiled in the background (on the engine's loader thread), a moment after that
    // screen's first frame: a sign-in then makes the dashboard at once instead of compiling
    // it first, while the service's answers are on their way.
    property var ondenOkunanlar: null
    Connections {
        target: root
        enabled: root.ondenOkunanlar === null && gate.screen === AuthGate.SignIn
        function onFrameSwapped() {
            root.ondenOkunanlar = []
            ondenOku.start()
        }
    }
    Timer {
        id: ondenOku
        interval: 250 // after what the first frame sets off (the document store opens then)
        onTriggered: root.ondenOkunanlar = ["AnaSayfa.qml", "AnaDashboard.qml"].map(yol =>
            Qt.createComponent(Qt.resolvedUrl(yol), Component.Asynchronous)) // loaded by address: read ahead, not on the first frame
    }

    // The app's route table (Rotalar), made when a screen first asks for a route.
    QtObject {
        id: rotalar
        property QtObject tablo: null
        function ekran(rota: int): Component {
            if (!tablo)
                tablo = root.sonradan("Rotalar.qml").createObject(rotalar)
            return tablo.ekran(rota)
        }
    }

    Component.onCompleted: {
        Nav.stack = stack
        Nav.overlay = Overlay.overlay
        Nav.rotalar = rotalar
        showGateScreen()
    }
}
