import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvek.Ui.Views

// One action of a user card: a small icon and a text in one colour, a third of the row.
ItemDelegate {
    id: b
    Accessible.onPressAction: if (enabled) clicked()
    property string metin
    property string ikon
    property color renk
    // Whose card the action belongs to, so that the same action of different cards can be
    // told apart by a screen reader.
    property string kimin
    Layout.fillWidth: true
    Layout.preferredWidth: 1
    implicitHeight: 44
    padding: 0
    focusPolicy: Qt.StrongFocus
    Accessible.name: metin
    Accessible.description: kimin
    Keys.onReturnPressed: clicked()
    Keys.onSpacePressed: clicked()
    contentItem: Item {
        Row {
            anchors.centerIn: parent
            spacing: 6
            Ikon { ad: b.ikon; boyut: 18; color: b.renk; anchors.verticalCenter: parent.verticalCenter }
            Label {
                textFormat: Text.PlainText
                text: b.metin
                color: b.renk
                font.pixelSize: 13
                font.bold: true
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    background: Rectangle {
        color: b.down ? Renkler.dalga : "transparent"
        radius: 8
        OdakHalkasi { goster: b.visualFocus; yaricap: 8; anchors.margins: 1 }
    }
}
