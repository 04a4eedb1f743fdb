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
    width: 420
    height: 860
    minimumWidth: 360
    minimumHeight: 640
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
        const top = stack.currentItem
        if (stack.depth > 1 && top && top.kapiyiBeklet === true) {
            kapiBekliyor = true
            return
        }
        kapiBekliyor = false
        switch (gate.screen) {
        case AuthGate.SignIn: Nav.reset(girisEkrani); break
        case AuthGate.Verification:
            Nav.reset(dogrulamaEkrani).dogrulandi.connect(gate.showHome)
            break
        case AuthGate.Home: Nav.reset(anaSayfa); break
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

    StackView {
        id: stack
        anchors.fill: parent
        focus: true
        Keys.onBackPressed: Nav.pop()
        Keys.onEscapePressed: Nav.pop()
        onDepthChanged: Qt.callLater(root.heldGateScreen)
    }

    SnackHost { id: snacks; z: 100 }
    Component { id: sheetComponent; BottomSheet {} }
    Component { id: confirmComponent; OnayDialog {} }
    Component { id: girisEkrani; GirisEkrani {} }
    Component { id: dogrulamaEkrani; DogrulamaEkrani {} }
    Component { id: anaSayfa; AnaSayfa {} }
    Component { id: splashEkrani; SplashEkrani {} }
    Rotalar { id: rotalar }

    Component.onCompleted: {
        Nav.stack = stack
        Nav.overlay = Overlay.overlay
        Nav.sheetComponent = sheetComponent
        Nav.confirmComponent = confirmComponent
        Nav.rotalar = rotalar
        showGateScreen()
    }
}
