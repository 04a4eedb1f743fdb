import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvek.Ui.Views

// One entry of the profile menu: an icon tile tinted with the accent, the title over the
// subtitle, a small forward arrow. The whole row runs `eylem` on a tap, or on Return or
// Space when it has the keyboard focus.
Rectangle {
    id: satir
    property string ikon
    property string baslik
    property string altBaslik
    property var eylem: null
    // Icon and tile colour, and the title's: the base colour unless given (the brand colour
    // in light mode, white in dark mode).
    property color vurgu: Renkler.baslik
    property color baslikRenk: Renkler.baslik

    function calistir() { if (satir.eylem) satir.eylem() }

    implicitHeight: 68
    radius: 12
    color: fare.pressed ? Renkler.dalga : (fare.containsMouse ? Qt.rgba(vurgu.r, vurgu.g, vurgu.b, 0.05) : "transparent")
    OdakHalkasi { goster: satir.activeFocus; yaricap: satir.radius; anchors.margins: 0 }
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: baslik
    Accessible.description: altBaslik
    Accessible.onPressAction: calistir()
    Keys.onReturnPressed: calistir()
    Keys.onEnterPressed: calistir()
    Keys.onSpacePressed: calistir()

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 14
        Rectangle {
            width: 44; height: 44; radius: 12
            color: Qt.rgba(satir.vurgu.r, satir.vurgu.g, satir.vurgu.b, 0.1)
            Ikon { anchors.centerIn: parent; ad: satir.ikon; color: satir.vurgu; boyut: 24 }
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Label {
                textFormat: Text.PlainText
                text: satir.baslik
                color: satir.baslikRenk
                font.pixelSize: 16
                font.weight: 600
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Label {
                textFormat: Text.PlainText
                text: satir.altBaslik
                color: Renkler.altYazi
                font.pixelSize: 13
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
        Ikon { ad: "arrow_forward_ios"; boyut: 16; color: Renkler.altYazi }
    }

    MouseArea {
        id: fare
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: satir.calistir()
    }
}
