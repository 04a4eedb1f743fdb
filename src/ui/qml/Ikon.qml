import QtQuick

// A Material icon by name ("home", "wifi_off", ...).
Text {
    property string ad
    property real boyut: 24
    text: ad
    font.family: "Material Icons"
    font.pixelSize: boyut
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    textFormat: Text.PlainText
}
