import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvek.Ui.Views

// One card of the settings screen: a heading row (icon and title in the title colour), a
// thin divider, then the rows given as its children, one below the other.
Rectangle {
    id: kart
    property string baslik
    property string ikon
    default property alias satirlar: icerik.data

    implicitHeight: kolon.implicitHeight + 32
    radius: 16
    color: Renkler.kart

    ColumnLayout {
        id: kolon
        x: 16; y: 16
        width: parent.width - 32
        spacing: 12
        RowLayout {
            spacing: 10
            Layout.fillWidth: true
            Ikon { ad: kart.ikon; color: Renkler.baslik; boyut: 22 }
            Label {
                textFormat: Text.PlainText
                text: kart.baslik
                color: Renkler.baslik
                font.bold: true
                font.pixelSize: 17
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Renkler.ayirici }
        ColumnLayout {
            id: icerik
            spacing: 4
            Layout.fillWidth: true
        }
    }
}
