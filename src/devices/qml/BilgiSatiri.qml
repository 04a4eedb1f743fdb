import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvek.Ui
import Zuvek.Ui.Views

// One information row: icon, label over value, optionally a copy button.
RowLayout {
    id: satir
    property string etiket
    property string deger
    property string ikon
    property bool kopyalanabilir: false
    signal kopyala(string metin)
    spacing: 12
    Rectangle {
        width: 38; height: 38; radius: 10
        color: Qt.rgba(Renkler.birincil.r, Renkler.birincil.g, Renkler.birincil.b, 0.1)
        Ikon { anchors.centerIn: parent; ad: satir.ikon; boyut: 20; color: Renkler.baslik }
    }
    ColumnLayout {
        spacing: 2
        Layout.fillWidth: true
        Label { textFormat: Text.PlainText; text: satir.etiket; color: Renkler.altYazi; font.pixelSize: 12 }
        Label { textFormat: Text.PlainText; text: satir.deger; color: Renkler.metin; font.pixelSize: 15; font.weight: 600; elide: Text.ElideRight; Layout.fillWidth: true }
    }
    IkonButon {
        objectName: "kopyalaButonu"
        visible: satir.kopyalanabilir
        ikon: "content_copy"
        boyut: 20
        renk: Renkler.altYazi
        aciklama: AppAyarlari.metin.kodu_kopyala
        onClicked: satir.kopyala(satir.deger)
    }
}
