import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvek.Ui.Views

// One way of adding a device: icon tile, title over subtitle, forward arrow; the whole
// card reacts to a tap (or Enter).
Rectangle {
    id: kart
    property string ikon
    property string baslik
    property string altBaslik
    signal secildi()
    implicitHeight: 88
    radius: 18
    color: Renkler.kart
    border.color: Qt.rgba(Renkler.birincil.r, Renkler.birincil.g, Renkler.birincil.b, 0.2)
    border.width: 1
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: baslik
    Accessible.description: altBaslik
    Accessible.onPressAction: secildi()
    Keys.onReturnPressed: secildi()
    Keys.onEnterPressed: secildi()
    Keys.onSpacePressed: secildi()
    OdakHalkasi { goster: kart.activeFocus; yaricap: kart.radius }
    RowLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 14
        Rectangle {
            width: 54; height: 54; radius: 14
            color: Renkler.birincil
            Ikon { anchors.centerIn: parent; ad: kart.ikon; color: Renkler.birincilUzeri; boyut: 28 }
        }
        ColumnLayout {
            spacing: 3
            Layout.fillWidth: true
            Label { textFormat: Text.PlainText; text: kart.baslik; font.bold: true; font.pixelSize: 16; color: Renkler.metin; elide: Text.ElideRight; Layout.fillWidth: true }
            Label { textFormat: Text.PlainText; text: kart.altBaslik; color: Renkler.altYazi; font.pixelSize: 13; elide: Text.ElideRight; Layout.fillWidth: true }
        }
        Ikon { ad: "arrow_forward_ios"; boyut: 16; color: Renkler.altYazi }
    }
    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: kart.secildi() }
}
