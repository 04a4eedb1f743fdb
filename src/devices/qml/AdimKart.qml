import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvek.Ui.Views

// A numbered step panel: the number in a filled circle, the title, the content below.
Rectangle {
    id: kart
    property string numara
    property string baslik
    default property alias icerik: icerikKolon.data
    implicitHeight: kolon.implicitHeight + 32
    radius: 18
    color: Renkler.kart
    ColumnLayout {
        id: kolon
        x: 16; y: 16
        width: parent.width - 32
        spacing: 14
        RowLayout {
            spacing: 10
            Rectangle {
                width: 28; height: 28; radius: 14
                color: Renkler.birincil
                Label { textFormat: Text.PlainText; anchors.centerIn: parent; text: kart.numara; color: Renkler.birincilUzeri; font.bold: true }
            }
            Label { textFormat: Text.PlainText; text: kart.baslik; font.bold: true; font.pixelSize: 16; color: Renkler.metin }
        }
        ColumnLayout { id: icerikKolon; Layout.fillWidth: true; spacing: 12 }
    }
}
