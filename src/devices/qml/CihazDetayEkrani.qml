import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Controls.Material
import Zuvek.Ui
import Zuvek.Ui.Views
import Zuvek.Devices

// One device: online state, relays with switches, all on / all off, code and type; the
// invite button and shared users for full access. Everything shown comes from the live
// device document; every command is a write into its `kontrol`.
Page {
    id: ekran
    objectName: "CihazDetayEkrani"
    title: isim
    Accessible.name: title
    property string kod
    property string isim
    property string erisim: "tam"
    // The shared users' card shown to full access, given by the app (sharing is another
    // feature); the screen sets its `kod` to the device's. None leaves it out.
    property Component paylasimKarti: null
    readonly property color yesil: Renkler.basari
    readonly property color kirmizi: Renkler.hata
    readonly property bool online: k.cihaz.online
    // The scrolling column and the controller, for the screen's drivers (the screenshot tour).
    readonly property alias akis: akis
    readonly property alias kontrol: k
    background: Rectangle { color: Renkler.ekranArkaPlan }

    CihazDetayKontrol {
        id: k; servisler: Services; kod: ekran.kod; erisim: ekran.erisim
        // The device left the user's list (taken off it by its owner, or removed in
        // another window): the screen says so and closes.
        onListedenCikti: Nav.kapat(ekran)
    }

    function tumu(deger) {
        Nav.confirm({ baslik: AppAyarlari.t(k.uyariBaslikAnahtari(deger)), soru: AppAyarlari.t(k.uyariMetinAnahtari(deger)), aksiyonMetni: AppAyarlari.metin.onayliyorum,
                      aksiyonRenk: deger ? ekran.yesil : ekran.kirmizi },
                    function(sonuc) { if (sonuc === "confirm") k.tumunuDegistir(deger) })
    }

    header: UstCubuk {
        baslik: ekran.isim
        IkonButon {
            visible: k.tamErisim
            ikon: "person_add"
            renk: Renkler.appBarOnPlan
            aciklama: AppAyarlari.metin.kullanici_ekle
            objectName: "kullaniciEkleButon"
            onClicked: Nav.git(Nav.KullaniciEkle, { kod: ekran.kod, isim: ekran.isim })
        }
    }

    BusyIndicator { anchors.centerIn: parent; visible: !k.cihaz.yuklendi; running: visible }

    Flickable {
        id: akis
        anchors.fill: parent
        visible: k.cihaz.yuklendi
        contentHeight: kolon.implicitHeight + 40
        clip: true
        ScrollBar.vertical: ScrollBar {}
        ColumnLayout {
            id: kolon
            x: 16; y: 16
            width: parent.width - 32
            spacing: 16

            // Status
            Rectangle {
                id: durumPanel
                Layout.fillWidth: true
                implicitHeight: 80
                radius: 16
                readonly property color c: ekran.online ? ekran.yesil : ekran.kirmizi
                color: Qt.rgba(c.r, c.g, c.b, 0.08)
                border.color: c
                border.width: 1.5
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 14
                    Rectangle {
                        width: 48; height: 48; radius: 12
                        color: Qt.rgba(durumPanel.c.r, durumPanel.c.g, durumPanel.c.b, 0.15)
                        Ikon { anchors.centerIn: parent; ad: ekran.online ? "wifi" : "wifi_off"; color: durumPanel.c; aciklama: ekran.online ? AppAyarlari.metin.online : AppAyarlari.metin.offline }
                    }
                    ColumnLayout {
                        spacing: 2
                        Layout.fillWidth: true
                        Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: ekran.online ? AppAyarlari.metin.online : AppAyarlari.metin.offline; color: ekran.online ? ekran.yesil : ekran.kirmizi; font.bold: true; font.pixelSize: 17 }
                        Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: ekran.kod; color: Renkler.altYazi; font.pixelSize: 13 }
                    }
                    PulsingDot { visible: ekran.online }
                }
            }

            // All on / all off
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                AksiyonButon {
                    Layout.fillWidth: true; Layout.preferredWidth: 1
                    etiket: AppAyarlari.metin.tumunu_ac; ikon: "power_settings_new"; renk: ekran.yesil
                    aksiyon: ekran.online ? function() { ekran.tumu(true) } : null
                }
                AksiyonButon {
                    Layout.fillWidth: true; Layout.preferredWidth: 1
                    etiket: AppAyarlari.metin.tumunu_kapat; ikon: "power_off"; renk: ekran.kirmizi
                    aksiyon: ekran.online ? function() { ekran.tumu(false) } : null
                }
            }

            // Relays
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: roleKolon.implicitHeight + 24
                radius: 16
                color: Renkler.kart
                ColumnLayout {
                    id: roleKolon
                    x: 16; y: 12
                    width: parent.width - 32
                    spacing: 0
                    RowLayout {
                        spacing: 10
                        Layout.bottomMargin: 10
                        Ikon { ad: "toggle_on"; color: Renkler.baslik }
                        Label { textFormat: Text.PlainText; text: AppAyarlari.metin.role_kontrolleri; font.bold: true; font.pixelSize: 16; color: Renkler.baslik }
                    }
                    Rectangle { Layout.fillWidth: true; height: 1; color: Renkler.ayirici }
                    Label {
                        textFormat: Text.PlainText
                        visible: k.cihaz.roleListesi.count === 0
                        text: AppAyarlari.metin.role_tanimli_degil
                        color: Renkler.altYazi
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                        Layout.topMargin: 14
                        Layout.bottomMargin: 6
                    }
                    Repeater {
                        model: k.cihaz.roleListesi
                        delegate: ColumnLayout {
                            id: roleSatir
                            objectName: "roleSatiri_" + anahtar
                            required property string anahtar
                            required property string ad
                            required property bool acik
                            required property bool bekliyor
                            required property int index
                            Layout.fillWidth: true
                            spacing: 0
                            RowLayout {
                                Layout.fillWidth: true
                                Layout.topMargin: 10
                                Layout.bottomMargin: 10
                                spacing: 12
                                Rectangle {
                                    // 0 off, 1 on, moving over 250 ms when the relay switches; the
                                    // off colour follows the theme with the rest of the window.
                                    property real acikOran: roleSatir.acik ? 1 : 0
                                    Behavior on acikOran { NumberAnimation { duration: 250 } }
                                    width: 44; height: 44; radius: 12
                                    color: Renkler.karistir(Renkler.gecis("#F5F5F5", Qt.rgba(1, 1, 1, 0.1)), Qt.rgba(0.298, 0.686, 0.314, 0.12), acikOran)
                                    border.width: roleSatir.acik ? 1.5 : 0
                                    border.color: ekran.yesil
                                    Ikon { anchors.centerIn: parent; ad: roleSatir.acik ? "power_settings_new" : "power_off"; color: roleSatir.acik ? ekran.yesil : Renkler.altYazi }
                                    // While the store has not confirmed this relay's write: a small
                                    // ring at the tile's corner, faded in so that a write confirmed at
                                    // once (the embedded store) barely shows it.
                                    Rectangle {
                                        objectName: "roleBekliyor_" + roleSatir.anahtar
                                        width: 18; height: 18; radius: 9
                                        anchors { right: parent.right; top: parent.top; margins: -5 }
                                        color: Renkler.kart
                                        visible: opacity > 0
                                        opacity: roleSatir.bekliyor ? 1 : 0
                                        Behavior on opacity { NumberAnimation { duration: 200 } }
                                        ProgressRing {
                                            anchors.centerIn: parent
                                            width: 14; height: 14
                                            color: roleSatir.acik ? ekran.yesil : Renkler.altYazi
                                            running: parent.visible
                                        }
                                    }
                                    MouseArea {
                                        anchors.fill: parent
                                        // The row's switch is the control for the keyboard and screen readers.
                                        Accessible.ignored: true
                                        enabled: ekran.online
                                        cursorShape: ekran.online ? Qt.PointingHandCursor : Qt.ArrowCursor
                                        onClicked: k.roleDegistir(roleSatir.anahtar, !roleSatir.acik)
                                    }
                                }
                                ColumnLayout {
                                    spacing: 2
                                    Layout.fillWidth: true
                                    Label { text: roleSatir.ad; textFormat: Text.PlainText; font.weight: 600; font.pixelSize: 15; color: Renkler.metin; elide: Text.ElideRight; Layout.fillWidth: true }
                                    Label { textFormat: Text.PlainText; text: roleSatir.acik ? AppAyarlari.metin.acik : AppAyarlari.metin.kapali; color: roleSatir.acik ? ekran.yesil : Renkler.altYazi; font.pixelSize: 12 }
                                }
                                Salter {
                                    checked: roleSatir.acik
                                    enabled: ekran.online
                                    Material.accent: ekran.yesil
                                    objectName: "roleSwitch_" + roleSatir.anahtar
                                    Accessible.name: roleSatir.ad
                                    Accessible.description: roleSatir.bekliyor ? AppAyarlari.metin.role_gonderiliyor
                                                          : roleSatir.acik ? AppAyarlari.metin.acik : AppAyarlari.metin.kapali
                                    // The switch shows the document; a toggle only asks for a write.
                                    onToggled: { const istenen = checked; checked = Qt.binding(() => roleSatir.acik); k.roleDegistir(roleSatir.anahtar, istenen) }
                                }
                            }
                            Rectangle { visible: roleSatir.index < k.cihaz.roleListesi.count - 1; Layout.fillWidth: true; height: 1; color: Renkler.ayirici }
                        }
                    }
                }
            }

            // Information
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: bilgiKolon.implicitHeight + 32
                radius: 16
                color: Renkler.kart
                ColumnLayout {
                    id: bilgiKolon
                    x: 16; y: 16
                    width: parent.width - 32
                    spacing: 14
                    Label { textFormat: Text.PlainText; text: AppAyarlari.metin.cihaz_bilgileri; font.bold: true; font.pixelSize: 16; color: Renkler.baslik }
                    BilgiSatiri {
                        Layout.fillWidth: true
                        ikon: "qr_code"; etiket: AppAyarlari.metin.cihaz_kodu; deger: ekran.kod; kopyalanabilir: true
                        onKopyala: (metin) => k.kopyala(metin)
                    }
                    BilgiSatiri {
                        Layout.fillWidth: true
                        ikon: "devices"; etiket: AppAyarlari.metin.cihaz_tipi; deger: k.cihaz.cihazTipi
                    }
                }
            }

            // Shared users, for full access only
            Loader {
                Layout.fillWidth: true
                active: k.tamErisim && ekran.paylasimKarti !== null
                visible: active
                sourceComponent: ekran.paylasimKarti
                onLoaded: item.kod = Qt.binding(function() { return ekran.kod })
            }
        }
    }
}
