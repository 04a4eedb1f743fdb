import QtQuick

// A Material icon by name ("home", "wifi_off", ...). Screen readers skip it unless it
// carries meaning of its own: then `aciklama` says it in words (the online state of a
// Wi-Fi icon, say), instead of the icon's name.
Text {
    property string ad
    property real boyut: 24
    property string aciklama
    text: ad
    Accessible.role: Accessible.Graphic
    Accessible.name: aciklama
    Accessible.ignored: aciklama === ""
    font.family: "Material Icons"
    font.pixelSize: boyut
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    textFormat: Text.PlainText
}
