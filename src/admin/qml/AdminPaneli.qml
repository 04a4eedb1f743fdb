import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zuvek.Ui
import Zuvek.Ui.Views

// The administrators' tab: a header, then three tabs (every device, registering a device,
// the users), switched by tapping a tab, by swiping the pages, or by keyboard (Tab to the
// tab bar, then the arrow keys).
Item {
    id: panel
    objectName: "AdminPaneli"
    readonly property int seciliSekme: sayfalar.currentIndex
    // Shows tab `i`. The tab bar and the pages follow each other by bindings, so the index
    // is set through the containers' own function, which keeps those bindings.
    function sekmeSec(i) { sayfalar.setCurrentIndex(Math.max(0, Math.min(2, i))) }
    readonly property color kirmizi: Renkler.hata
    readonly property var sekmeAdlari: [AppAyarlari.metin.tum_cihazlar, AppAyarlari.metin.sisteme_cihaz_ekle,
                                        AppAyarlari.metin.kullanicilar_sekmesi]

    Rectangle {
        id: baslik
        width: parent.width
        implicitHeight: 92
        color: Renkler.appBarArkaPlan
        ColumnLayout {
            anchors.left: parent.left
            anchors.leftMargin: 20
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Rectangle {
                objectName: "adminRozeti"
                radius: 6
                color: Qt.rgba(0.957, 0.263, 0.212, 0.12)
                border.color: Qt.rgba(0.957, 0.263, 0.212, 0.4)
                border.width: 1
                implicitWidth: rozet.implicitWidth + 12
                implicitHeight: rozet.implicitHeight + 6
                Row {
                    id: rozet
                    anchors.centerIn: parent
                    spacing: 4
                    Ikon { ad: "admin_panel_settings"; boyut: 14; color: panel.kirmizi; anchors.verticalCenter: parent.verticalCenter }
                    Label {
                        textFormat: Text.PlainText
                        text: AppAyarlari.metin.admin_paneli_rozeti
                        color: panel.kirmizi
                        font.pixelSize: 11
                        font.bold: true
                        font.letterSpacing: 1
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
            Label {
                textFormat: Text.PlainText
                text: AppAyarlari.metin.admin_paneli
                font.pixelSize: 26
                font.bold: true
                color: Renkler.baslik
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
    }

    TabBar {
        id: sekmeler
        objectName: "adminSekmeleri"
        anchors.top: baslik.bottom
        width: parent.width
        currentIndex: sayfalar.currentIndex
        Material.accent: Renkler.birincil
        background: Rectangle {
            color: Renkler.appBarArkaPlan
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Renkler.ayirici }
        }
        Repeater {
            // A number, not the names: a language change relabels the tabs without making them anew.
            model: 3
            delegate: TabButton {
                id: sekme
                // A screen reader's press shows the tab, as a click does.
                Accessible.onPressAction: if (enabled) { panel.sekmeSec(index); clicked() }
                required property int index
                objectName: "adminSekmesi" + index
                text: panel.sekmeAdlari[index]
                // The three side by side fill the bar, its spacing included, and no more.
                width: (sekmeler.availableWidth - 2 * sekmeler.spacing) / 3
                Accessible.role: Accessible.PageTab
                Accessible.name: text
                contentItem: Label {
                    textFormat: Text.PlainText
                    text: sekme.text
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    font.pixelSize: 13
                    font.bold: sekme.checked
                    color: sekme.checked ? Renkler.birincil : "#9E9E9E"
                }
                background: Rectangle {
                    color: "transparent"
                    OdakHalkasi { goster: sekme.visualFocus; yaricap: 0; anchors.margins: 2 }
                }
                // Return chooses the tab as Space and a click do (emitting `clicked` alone
                // would leave the tab unchecked).
                Keys.onReturnPressed: panel.sekmeSec(index)
                Keys.onEnterPressed: panel.sekmeSec(index)
                Keys.onLeftPressed: panel.komsuSekme(-1)
                Keys.onRightPressed: panel.komsuSekme(1)
            }
        }
    }

    // Moves to the tab beside the current one, keeping the keyboard on the tab bar.
    function komsuSekme(yon) {
        sekmeSec(sayfalar.currentIndex + yon)
        sekmeler.itemAt(sayfalar.currentIndex).forceActiveFocus(Qt.TabFocusReason)
    }

    SwipeView {
        id: sayfalar
        objectName: "adminSayfalari"
        anchors.top: sekmeler.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        currentIndex: sekmeler.currentIndex
        // The tab bar is the keyboard's way between the pages; the pages hold no focus stop
        // of their own (the style keeps the swipe view's focus policy, hence this way).
        activeFocusOnTab: false

        // A page out of sight takes no keyboard focus: Tab goes from the shown page's last
        // control to the bottom navigation, not into the pages beside it.
        function gorunuyor(sayfa) {
            const v = sayfalar.contentItem
            return sayfa.x < v.contentX + v.width && sayfa.x + sayfa.width > v.contentX
        }
        TumCihazlarSekme { id: ilkSayfa; enabled: sayfalar.gorunuyor(ilkSayfa) }
        CihazEkleSekme { id: ikinciSayfa; enabled: sayfalar.gorunuyor(ikinciSayfa) }
        Loader {
            id: ucuncuSayfa
            enabled: sayfalar.gorunuyor(ucuncuSayfa)
            // The user administration page (it has no title bar of its own).
            sourceComponent: Component { AdminKullanicilarEkrani {} }
        }
    }
}
