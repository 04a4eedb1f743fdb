import QtQuick
import QtQuick.Controls
import Zuvek.Ui.Views

// An action tile: icon over label in its colour; grey and inert without an action.
Rectangle {
    id: tile
    property string etiket
    property string ikon
    property color renk: Renkler.basari
    property var aksiyon: null
    readonly property bool etkin: aksiyon !== null
    readonly property color cizgi: etkin ? renk : "#9E9E9E"
    implicitHeight: 76
    radius: 14
    color: Qt.rgba(cizgi.r, cizgi.g, cizgi.b, 0.1)
    border.width: 1
    border.color: Qt.rgba(cizgi.r, cizgi.g, cizgi.b, 0.3)
    activeFocusOnTab: etkin
    Accessible.role: Accessible.Button
    Accessible.name: etiket
    Accessible.onPressAction: if (etkin) aksiyon()
    Keys.onEnterPressed: if (etkin) aksiyon()
    OdakHalkasi { goster: tile.activeFocus; yaricap: tile.radius }
    Keys.onReturnPressed: if (etkin) aksiyon()
    Keys.onSpacePressed: if (etkin) aksiyon()
    Column {
        anchors.centerIn: parent
        spacing: 4
        Ikon { anchors.horizontalCenter: parent.horizontalCenter; ad: tile.ikon; color: tile.cizgi; boyut: 26 }
        Label { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: tile.etiket; color: tile.cizgi; font.bold: true; font.pixelSize: 13 }
    }
    MouseArea {
        anchors.fill: parent
        enabled: tile.etkin
        cursorShape: tile.etkin ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: tile.aksiyon()
    }
}
