import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvek.Ui.Views

// One access option of the invite screen: icon, title over description; the selected one is
// tinted with its accent, bordered and checked. A tap, Space or Enter selects it.
Rectangle {
    id: kart
    property string ikon
    property string baslik
    property string aciklama
    property color vurgu
    property bool secili: false
    signal secildi()
    implicitHeight: satir.implicitHeight + 28
    radius: 14
    color: Qt.rgba(vurgu.r, vurgu.g, vurgu.b, secili ? 0.1 : 0)
    border.width: secili ? 2 : 0
    border.color: vurgu
    Behavior on color { ColorAnimation { duration: 200 } }
    Behavior on border.width { NumberAnimation { duration: 200 } }
    activeFocusOnTab: true
    Accessible.role: Accessible.RadioButton
    Accessible.name: baslik
    Accessible.checked: secili
    Keys.onReturnPressed: secildi()
    Keys.onEnterPressed: secildi()
    Keys.onSpacePressed: secildi()
    Accessible.description: aciklama
    Accessible.onPressAction: secildi()
    OdakHalkasi { goster: kart.activeFocus; yaricap: kart.radius }

    RowLayout {
        id: satir
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: 14
        spacing: 12
        Rectangle {
            width: 44; height: 44; radius: 12
            color: Qt.rgba(kart.vurgu.r, kart.vurgu.g, kart.vurgu.b, 0.15)
            Ikon { anchors.centerIn: parent; ad: kart.ikon; color: kart.vurgu }
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Label { textFormat: Text.PlainText; text: kart.baslik; font.bold: true; font.pixelSize: 15; color: Renkler.metin; wrapMode: Text.WordWrap; Layout.fillWidth: true }
            Label { textFormat: Text.PlainText; text: kart.aciklama; font.pixelSize: 12; color: Renkler.altYazi; wrapMode: Text.WordWrap; Layout.fillWidth: true }
        }
        Ikon {
            ad: "check_circle"
            color: kart.vurgu
            opacity: kart.secili ? 1 : 0
            scale: kart.secili ? 1 : 0.6
            Behavior on opacity { NumberAnimation { duration: 200 } }
            Behavior on scale { NumberAnimation { duration: 200 } }
        }
    }
    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: { kart.forceActiveFocus(); kart.secildi() } }
}
