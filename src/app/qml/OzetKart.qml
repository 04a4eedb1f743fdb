import QtQuick
import QtQuick.Controls
import Zuvek.Ui.Views

// One summary card: an icon tile tinted with the accent, the value large, the label small.
Rectangle {
    id: kart
    property string ikon
    property string etiket
    property string deger
    property color vurgu: Renkler.markaYazi
    implicitHeight: 132
    radius: 16
    color: Renkler.kart
    Column {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8
        Rectangle {
            width: 40; height: 40; radius: 12
            color: Qt.rgba(kart.vurgu.r, kart.vurgu.g, kart.vurgu.b, 0.1)
            Ikon { anchors.centerIn: parent; ad: kart.ikon; color: kart.vurgu; boyut: 22 }
        }
        Label { textFormat: Text.PlainText; text: kart.deger; font.pixelSize: 28; font.weight: 800; color: kart.vurgu }
        Label { textFormat: Text.PlainText; text: kart.etiket; font.pixelSize: 13; color: Renkler.altYazi }
    }
}
