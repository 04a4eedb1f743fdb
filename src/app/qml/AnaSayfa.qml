import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvek.Ui
import Zuvek.Ui.Views
import Zuvek.App

// The home shell: one tab's screen and the bottom navigation. Only the selected tab's
// screen exists; switching tabs creates it afresh.
Page {
    id: shell
    objectName: "AnaSayfa"
    // Announced by the shown tab's name.
    title: sekmeAdlari[k.seciliSekme]
    Accessible.name: title
    property alias seciliSekme: k.seciliSekme
    background: Rectangle { color: Renkler.ekranArkaPlan }
    // The bottom navigation's height: the window shows its bottom message above it, and the
    // tab's screen leaves the message its room (`mesajYeri`, set by the window).
    readonly property real altCubukYuksekligi: nav.height
    property real mesajYeri: 0

    AnaSayfaKontrol {
        id: k
        servisler: Services
        Component.onCompleted: adminKontrol()
    }

    // Each tab's screen, by its place among the views' modules: read when the tab is first
    // chosen, so that a start on the home shell loads the dashboard's views alone.
    readonly property var sekmeler: [
        { ikon: "home", ekran: "AnaDashboard.qml" },
        { ikon: "devices", ekran: "Devices/Views/NepCihazlarim.qml" },
        { ikon: "add_circle_outline", seciliIkon: "add_circle", ekran: "Devices/Views/NepEkle.qml" },
        { ikon: "admin_panel_settings", ekran: "Admin/Views/AdminPaneli.qml" }
    ]
    // The tabs' names, apart from the table above so that a language change relabels the
    // tabs without touching the loaded screen.
    readonly property var sekmeAdlari: [
        AppAyarlari.metin.ana_sayfa,
        AppAyarlari.metin.nep_cihazlarim,
        AppAyarlari.metin.nep_ekle,
        AppAyarlari.metin.admin_paneli
    ]

    Loader {
        id: govde
        anchors.fill: parent
        anchors.bottomMargin: nav.height + shell.mesajYeri
        source: Qt.resolvedUrl(shell.sekmeler[k.seciliSekme].ekran) // loaded by address: not on the first frame
    }

    Rectangle {
        id: nav
        anchors.bottom: parent.bottom
        width: parent.width
        height: 72
        color: Renkler.navArkaPlan
        Rectangle { width: parent.width; height: 1; color: Renkler.ayirici }
        RowLayout {
            anchors.fill: parent
            spacing: 0
            Repeater {
                model: k.sekmeSayisi
                delegate: Item {
                    id: entry
                    required property int index
                    readonly property var sekme: shell.sekmeler[index]
                    readonly property bool secili: k.seciliSekme === index
                    objectName: "sekme" + index
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Accessible.role: Accessible.PageTab
                    Accessible.name: shell.sekmeAdlari[index]
                    Accessible.selected: secili
                    Accessible.onPressAction: k.seciliSekme = index
                    activeFocusOnTab: true
                    Keys.onReturnPressed: k.seciliSekme = index
                    Keys.onEnterPressed: k.seciliSekme = index
                    Keys.onSpacePressed: k.seciliSekme = index
                    // The icon keeps its place whether the label takes one line or two.
                    Column {
                        anchors.top: parent.top
                        anchors.topMargin: 8
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 2
                        Rectangle {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 60
                            height: 30
                            radius: 15
                            color: entry.secili ? Renkler.navGosterge : "transparent"
                            OdakHalkasi { goster: entry.activeFocus; yaricap: 15 }
                            Ikon {
                                anchors.centerIn: parent
                                ad: entry.secili && entry.sekme.seciliIkon ? entry.sekme.seciliIkon : entry.sekme.ikon
                                color: Renkler.gecis(entry.secili ? Renkler.marka : "#5F6368", "white")
                            }
                        }
                        // A label too long for a narrow tab (four tabs in a narrow window)
                        // goes onto a second line rather than losing its end.
                        Label {
                            objectName: "sekmeEtiketi"
                            textFormat: Text.PlainText
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: shell.sekmeAdlari[entry.index]
                            font.pixelSize: 12
                            font.bold: entry.secili
                            color: Renkler.gecis(entry.secili ? Renkler.marka : "#5F6368", "white")
                            width: entry.width - 8
                            wrapMode: Text.WordWrap
                            maximumLineCount: 2
                            lineHeight: 0.9
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignHCenter
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: k.seciliSekme = entry.index
                    }
                }
            }
        }
    }
}
