import QtQuick

// The keyboard focus mark of the kit: a 2-pixel outline 3 pixels outside its parent, in a
// colour that stands out on the screens and cards of both themes (Renkler.odak) unless
// given one (white on the account screens' blue panel). `goster` is the control's
// visualFocus (focus that came from the keyboard), or activeFocus for an item only the
// keyboard focuses.
Rectangle {
    objectName: "odakHalkasi"
    property bool goster: false
    // The parent's corner radius; the outline keeps its distance around the corners.
    property real yaricap: 12
    property color renk: Renkler.odak
    anchors.fill: parent
    anchors.margins: -3
    radius: yaricap + 3
    color: "transparent"
    border.width: 2
    border.color: renk
    visible: goster
    Accessible.ignored: true
}
