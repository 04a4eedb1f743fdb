import QtQuick
import QtQuick.Controls

// Stands in for a screen that is not built yet.
Rectangle {
    property string title
    color: "#F5F6FA"
    Label {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: parent.title
        font.pixelSize: 20
        color: "#2B3480"
    }
}
