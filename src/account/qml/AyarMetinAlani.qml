import QtQuick
import QtQuick.Controls
import Zuvek.Ui.Views

// A filled text field of the account settings card: its label above the text, an icon on
// the left. Follows the theme; a disabled field is greyed.
TextField {
    id: alan
    property string etiket
    property string ikon
    property color dolgu: Renkler.gecis("#F5F6FA", "#1A1A1A")

    implicitHeight: 60
    leftPadding: 48
    rightPadding: 14
    topPadding: 26
    bottomPadding: 8
    font.pixelSize: 15
    color: enabled ? Renkler.metin : Renkler.ipucu
    selectionColor: "#5B6FD4"
    selectedTextColor: "white"
    Accessible.name: etiket

    background: Rectangle {
        radius: 12
        color: alan.dolgu
        opacity: alan.enabled ? 1 : 0.7
        border.width: alan.activeFocus ? 1.5 : 0
        border.color: Renkler.birincil
    }
    Label {
        textFormat: Text.PlainText
        x: alan.leftPadding
        y: 8
        width: alan.width - alan.leftPadding - alan.rightPadding
        text: alan.etiket
        font.pixelSize: 12
        color: Renkler.altYazi
        elide: Text.ElideRight
    }
    Ikon {
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        ad: alan.ikon
        boyut: 22
        color: alan.enabled ? Renkler.baslik : Renkler.ipucu
    }
}
