import QtQuick
import QtQuick.Controls
import Zuvek.Ui.Views

// A text link on an account screen's panel: a tap or Return/Space runs it. The keyboard
// focus mark goes around the text with room to spare, whatever padding the screen gives the
// link, so the letters stay clear of it.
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
        id: yazi
        textFormat: Text.PlainText
        text: link.metin
        color: Qt.rgba(1, 1, 1, link.saydamlik)
        font.pixelSize: 14
        font.bold: link.kalin
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
    }
    background: Item {}
    // The text as drawn, centred in the label; the mark lies 3 pixels outside it.
    Item {
        x: yazi.x + (yazi.width - yazi.contentWidth) / 2 - 3
        y: yazi.y + (yazi.height - yazi.contentHeight) / 2 - 3
        width: yazi.contentWidth + 6
        height: yazi.contentHeight + 6
        OdakHalkasi { goster: link.visualFocus; renk: "white"; yaricap: 6 }
    }
}
