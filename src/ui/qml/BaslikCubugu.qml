import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A tab's header bar: the title bold and large, white on a near-black bar in dark mode,
// the primary colour on a white bar in light mode.
Rectangle {
    property alias baslik: label.text
    implicitHeight: 64
    color: Renkler.appBarArkaPlan
    Label {
        textFormat: Text.PlainText
        id: label
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        font.pixelSize: 22
        font.bold: true
        color: Renkler.baslik
        elide: Text.ElideRight
    }
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Renkler.ayirici }
}
