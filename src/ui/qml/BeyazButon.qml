import QtQuick
import QtQuick.Controls

// The account screens' white button: full width, 54 high, brand-blue bold label; a small
// progress ring replaces the label while busy. Without an action it is disabled.
Button {
    id: b
    Accessible.onPressAction: if (enabled) clicked()
    property string etiket
    property var aksiyon: null
    property bool yukleniyor: false

    implicitHeight: 54
    enabled: aksiyon !== null
    focusPolicy: Qt.StrongFocus
    Accessible.name: etiket
    onClicked: if (aksiyon) aksiyon()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        radius: 14
        color: b.down ? "#E8EAF6" : "white"
        opacity: b.enabled || b.yukleniyor ? 1 : 0.6
    }
    // On the account screens' blue panel.
    OdakHalkasi { goster: b.visualFocus; yaricap: 14; renk: "white" }
    contentItem: Item {
        implicitHeight: 54
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            visible: !b.yukleniyor
            text: b.etiket
            color: "#2B3480"
            font.pixelSize: 16
            font.weight: Font.Bold
            font.capitalization: Font.MixedCase
        }
        // Made while busy only.
        Loader {
            anchors.centerIn: parent
            active: b.yukleniyor
            sourceComponent: BusyIndicator {
                running: true
                width: 28
                height: 28
                padding: 4
                contentItem: ProgressRing { color: "#2B3480"; running: true }
            }
        }
    }
}
