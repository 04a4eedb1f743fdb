import QtQuick
import QtQuick.Controls
import Zuvek.Ui

// A filled button in one colour with white or black text, whichever reads on the colour;
// grey when disabled; a small progress ring in the text's colour in place of the text while
// busy.
Button {
    id: b
    // Qt's buttons ignore a screen reader's press: it clicks, as a mouse click does (every
    // button of the views says so).
    Accessible.onPressAction: if (enabled) clicked()
    property color renk: Renkler.birincil
    property bool yukleniyor: false
    // White on the grey of a disabled button, as always.
    readonly property color yazi: enabled ? Tema.zemindekiYazi(renk) : "white"
    implicitHeight: 50
    focusPolicy: Qt.StrongFocus
    Accessible.name: text
    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onEnterPressed: if (enabled) clicked()
    background: Rectangle {
        radius: 12
        color: b.enabled ? (b.down ? Qt.darker(b.renk, 1.15) : b.renk) : Renkler.gecis("#BDBDBD", "#333333")
    }
    OdakHalkasi { goster: b.visualFocus; yaricap: 12 }
    contentItem: Item {
        implicitWidth: label.implicitWidth + 24
        implicitHeight: label.implicitHeight
        Label {
            textFormat: Text.PlainText
            id: label
            anchors.centerIn: parent
            visible: !b.yukleniyor
            text: b.text
            color: b.yazi
            font.bold: true
            font.pixelSize: 15
            font.capitalization: Font.MixedCase
        }
        ProgressRing { anchors.centerIn: parent; visible: b.yukleniyor; running: b.yukleniyor; color: b.yazi }
    }
}
