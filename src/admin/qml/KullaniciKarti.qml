import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvek.Ui
import Zuvek.Ui.Views

// One profile of the administrators' user list: avatar, name with the administrator
// badge, e-mail address and role, then the three actions. A long name or address is
// elided within the card; the actions keep their thirds of it.
Rectangle {
    id: kart
    // The row's values (the list model applies the defaults).
    required property string uid
    required property string ad
    required property string eposta
    required property string rol
    required property bool yonetici
    required property string harf
    signal duzenle()
    signal rolDegistir()
    signal sil()

    readonly property color turuncu: Renkler.uyari
    readonly property color kirmizi: Renkler.hata
    readonly property color vurgu: yonetici ? turuncu : Renkler.birincil

    objectName: "kullanici-" + uid
    // A card the list keeps for reuse is out of sight (also for keyboard and assistive tools).
    ListView.onPooled: visible = false
    ListView.onReused: visible = true
    implicitHeight: icerik.implicitHeight + 8
    radius: 16
    color: Renkler.kart

    ColumnLayout {
        id: icerik
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 14
            spacing: 14
            Rectangle {
                objectName: "avatar"
                width: 48; height: 48; radius: 24
                color: Qt.rgba(kart.vurgu.r, kart.vurgu.g, kart.vurgu.b, 0.15)
                Label {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: kart.harf
                    color: kart.vurgu
                    font.pixelSize: 22
                    font.bold: true
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                // What the avatar leaves, however long the texts are.
                Layout.preferredWidth: 0
                Layout.minimumWidth: 0
                spacing: 2
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Label {
                        objectName: "ad"
                        textFormat: Text.PlainText
                        text: kart.ad
                        font.bold: true
                        font.pixelSize: 16
                        color: Renkler.metin
                        elide: Text.ElideRight
                        // As wide as the name (rounded up: the layout gives whole pixels), or
                        // what is left beside the badge.
                        Layout.fillWidth: true
                        Layout.maximumWidth: Math.ceil(implicitWidth)
                    }
                    Rectangle {
                        objectName: "adminRozeti"
                        visible: kart.yonetici
                        radius: 8
                        color: kart.turuncu
                        implicitWidth: rozet.implicitWidth + 12
                        implicitHeight: rozet.implicitHeight + 4
                        Label {
                            id: rozet
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            text: AppAyarlari.metin.admin_rozeti
                            color: Renkler.uyariUzeri
                            font.pixelSize: 10
                            font.bold: true
                        }
                    }
                    Item { Layout.fillWidth: true }
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "eposta"
                    text: kart.eposta
                    color: Renkler.altYazi
                    font.pixelSize: 14
                    // Both ends of an address tell it apart: the name and the domain.
                    elide: Text.ElideMiddle
                    Layout.fillWidth: true
                }
                Label {
                    textFormat: Text.PlainText
                    text: AppAyarlari.metin.rol_on + kart.rol
                    color: Renkler.altYazi
                    font.pixelSize: 12
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Renkler.ayirici }

        RowLayout {
            Layout.fillWidth: true
            implicitHeight: 44
            spacing: 0
            KullaniciAksiyonu {
                objectName: "duzenleDugmesi"
                kimin: kart.ad || kart.eposta
                metin: AppAyarlari.metin.duzenle
                ikon: "manage_accounts"
                renk: Renkler.birincil
                onClicked: kart.duzenle()
            }
            Rectangle { implicitWidth: 1; Layout.preferredHeight: 24; color: Renkler.ayirici }
            KullaniciAksiyonu {
                objectName: "rolDugmesi"
                kimin: kart.ad || kart.eposta
                metin: kart.yonetici ? AppAyarlari.metin.admin_kaldir : AppAyarlari.metin.admin_yap
                ikon: kart.yonetici ? "person_remove" : "admin_panel_settings"
                renk: kart.yonetici ? kart.kirmizi : kart.turuncu
                onClicked: kart.rolDegistir()
            }
            Rectangle { implicitWidth: 1; Layout.preferredHeight: 24; color: Renkler.ayirici }
            KullaniciAksiyonu {
                objectName: "silDugmesi"
                kimin: kart.ad || kart.eposta
                metin: AppAyarlari.metin.kullanici_sil
                ikon: "delete_outline"
                renk: kart.kirmizi
                onClicked: kart.sil()
            }
        }
    }
}
