import QtQuick
import QtQuick.Controls

// A text link on an account screen's panel: a tap or Return/Space runs it.
Button {
    id: link
    property string metin
    property bool kalin: false
    property real saydamlik: 0.7
    flat: true
    padding: 6
    focusPolicy: Qt.StrongFocus
    Accessible.name: metin
    Accessible.onPressAction: if (enabled) clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    contentItem: Label {
        textFormat: Text.PlainText
        text: link.metin
        color: Qt.rgba(1, 1, 1, link.saydamlik)
        font.pixelSize: 14
        font.bold: link.kalin
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
    }
    background: Rectangle {
        color: "transparent"
        radius: 8
        border.width: link.visualFocus ? 1.5 : 0
        border.color: "white"
    }
}
