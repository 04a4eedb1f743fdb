import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Title and subtitle at the top of an account screen's panel.
ColumnLayout {
    property string baslik
    property string altBaslik
    spacing: 6
    Layout.fillWidth: true
    Label {
        textFormat: Text.PlainText
        text: parent.baslik
        color: "white"
        font.pixelSize: 28
        font.weight: Font.ExtraBold
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
    Label {
        textFormat: Text.PlainText
        text: parent.altBaslik
        color: Qt.rgba(1, 1, 1, 0.7)
        font.pixelSize: 15
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
}
