import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvek.Ui
import Zuvek.Ui.Views
import Zuvek.Account

// Account settings: the profile icon, the display name and a new password. Nothing is
// saved before "Kaydet"; the back arrow drops unsaved changes. Follows the theme.
Page {
    id: ekran
    objectName: "HesapAyarlariEkrani"
    title: AppAyarlari.metin.hesap_ayarlari
    Accessible.name: title
    // The controller, for the screen's drivers (tests, the screenshot tour).
    readonly property alias kontrol: k
    background: Rectangle { color: Renkler.ekranArkaPlan }

    readonly property color kartRenk: Renkler.gecis("white", "#111111")
    readonly property color alanRenk: Renkler.gecis("#F5F6FA", "#1A1A1A")
    readonly property color marka: Renkler.markaYazi

    HesapAyarlariKontrol {
        id: k
        servisler: Services
        sifre: sifreAlan.text
        onKaydedildi: Nav.pop()
    }

    header: UstCubuk { baslik: AppAyarlari.metin.hesap_ayarlari }

    Flickable {
        id: kaydirma
        anchors.fill: parent
        contentHeight: kolon.implicitHeight + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: kolon
            x: 16
            y: 20
            width: kaydirma.width - 32
            spacing: 16

            // The chosen icon and the grid of the 24.
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: simgeKolon.implicitHeight + 40
                radius: 20
                color: ekran.kartRenk
                ColumnLayout {
                    id: simgeKolon
                    x: 20; y: 20
                    width: parent.width - 40
                    spacing: 14
                    Rectangle {
                        objectName: "secilenSimge"
                        Layout.alignment: Qt.AlignHCenter
                        width: 96; height: 96; radius: 48
                        color: Qt.rgba(0x2B / 255, 0x34 / 255, 0x80 / 255, 0.1)
                        border.width: 3
                        border.color: ekran.marka
                        Label {
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            text: k.secilenEmoji
                            font.family: "Noto Color Emoji"
                            font.pixelSize: 48
                        }
                    }
                    Label {
                        textFormat: Text.PlainText
                        text: AppAyarlari.metin.profil_simgesi
                        font.bold: true
                        font.pixelSize: 16
                        color: Renkler.baslik
                        Layout.alignment: Qt.AlignHCenter
                    }
                    Grid {
                        id: izgara
                        objectName: "simgeIzgarasi"
                        Layout.fillWidth: true
                        columns: 6
                        spacing: 8
                        readonly property real kare: Math.floor((width - 5 * spacing) / 6)
                        Repeater {
                            model: k.emojiler
                            delegate: Rectangle {
                                id: tile
                                required property string modelData
                                required property int index
                                readonly property bool secili: k.secilenEmoji === modelData
                                objectName: "simge" + index
                                width: izgara.kare
                                height: izgara.kare
                                radius: 12
                                color: secili ? Qt.rgba(0x2B / 255, 0x34 / 255, 0x80 / 255, 0.15)
                                              : Renkler.gecis("#F5F5F5", Qt.rgba(1, 1, 1, 0.1))
                                border.width: secili ? 2 : 0
                                border.color: ekran.marka
                                Behavior on color { ColorAnimation { duration: 180 } }
                                activeFocusOnTab: true
                                Accessible.role: Accessible.RadioButton
                                Accessible.name: modelData
                                Accessible.checked: secili
                                Accessible.onPressAction: k.secilenEmoji = modelData
                                Keys.onReturnPressed: k.secilenEmoji = modelData
                                Keys.onSpacePressed: k.secilenEmoji = modelData
                                OdakHalkasi { goster: tile.activeFocus; yaricap: tile.radius }
                                Label {
                                    textFormat: Text.PlainText
                                    anchors.centerIn: parent
                                    text: tile.modelData
                                    font.family: "Noto Color Emoji"
                                    font.pixelSize: Math.max(16, Math.min(28, tile.width * 0.5))
                                }
                                MouseArea {
                                    anchors.fill: parent
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: k.secilenEmoji = tile.modelData
                                }
                            }
                        }
                    }
                }
            }

            // Name, the address (not editable here) and a new password.
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: bilgiKolon.implicitHeight + 40
                radius: 20
                color: ekran.kartRenk
                ColumnLayout {
                    id: bilgiKolon
                    x: 20; y: 20
                    width: parent.width - 40
                    spacing: 12
                    Label {
                        textFormat: Text.PlainText
                        text: AppAyarlari.metin.kisisel_bilgiler
                        font.bold: true
                        font.pixelSize: 16
                        color: Renkler.baslik
                    }
                    AyarMetinAlani {
                        id: adAlan
                        objectName: "adAlan"
                        Layout.fillWidth: true
                        etiket: AppAyarlari.metin.ad_soyad
                        ikon: "person_outline"
                        dolgu: ekran.alanRenk
                        // Starts from the profile each time the screen opens.
                        Component.onCompleted: text = k.ad
                        onTextChanged: k.ad = text
                    }
                    AyarMetinAlani {
                        objectName: "emailAlan"
                        Layout.fillWidth: true
                        etiket: AppAyarlari.metin.email_degistirilemez
                        ikon: "mail_outline"
                        dolgu: ekran.alanRenk
                        text: k.email
                        enabled: false
                    }
                    AyarMetinAlani {
                        id: sifreAlan
                        objectName: "sifreAlan"
                        Layout.fillWidth: true
                        etiket: AppAyarlari.metin.yeni_sifre
                        ikon: "lock_outline"
                        dolgu: ekran.alanRenk
                        echoMode: TextInput.Password
                        passwordCharacter: "•"
                        onAccepted: k.kaydet()
                    }
                }
            }

            DolguButon {
                id: kaydetButon
                objectName: "kaydetButon"
                Layout.fillWidth: true
                implicitHeight: 54
                renk: ekran.marka
                text: AppAyarlari.metin.kaydet
                yukleniyor: k.yukleniyor
                background: Rectangle {
                    radius: 14
                    color: kaydetButon.down ? Qt.darker(ekran.marka, 1.15) : ekran.marka
                }
                onClicked: if (!k.yukleniyor) k.kaydet()
            }
        }
    }
}
