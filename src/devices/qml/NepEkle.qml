import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvek.Ui
import Zuvek.Ui.Views

// The third tab: add a device by QR code or by typing its code.
Item {
    objectName: "NepEkle"
    BaslikCubugu { id: baslik; width: parent.width; baslik: AppAyarlari.metin.nep_ekle }
    // The column scrolls in a small window.
    Flickable {
        id: kaydirma
        anchors.top: baslik.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: kolon.implicitHeight + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        ColumnLayout {
            id: kolon
            x: 20
            y: 20
            width: kaydirma.width - 40
            spacing: 16
            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: 4
                implicitHeight: bilgi.implicitHeight + 32
                radius: 16
                color: Qt.rgba(Renkler.birincil.r, Renkler.birincil.g, Renkler.birincil.b, 0.06)
                border.color: Qt.rgba(Renkler.birincil.r, Renkler.birincil.g, Renkler.birincil.b, 0.2)
                ColumnLayout {
                    id: bilgi
                    x: 16; y: 16
                    width: parent.width - 32
                    spacing: 6
                    Ikon { ad: "info_outline"; color: Renkler.birincil; boyut: 30; Layout.alignment: Qt.AlignHCenter }
                    Label { textFormat: Text.PlainText; text: AppAyarlari.metin.yontem_secin; font.bold: true; font.pixelSize: 16; color: Renkler.metin; wrapMode: Text.WordWrap; horizontalAlignment: Text.AlignHCenter; Layout.fillWidth: true }
                    Label { textFormat: Text.PlainText; text: AppAyarlari.metin.yontem_aciklama; color: Renkler.altYazi; wrapMode: Text.WordWrap; horizontalAlignment: Text.AlignHCenter; Layout.fillWidth: true }
                }
            }
            EklemeYontemiKart {
                objectName: "qrIleEkle"
                Layout.fillWidth: true
                ikon: "qr_code_scanner"; baslik: AppAyarlari.metin.qr_ile_ekle; altBaslik: AppAyarlari.metin.qr_ile_ekle_aciklama
                onSecildi: Nav.git(Nav.QrTarama)
            }
            EklemeYontemiKart {
                objectName: "manuelIleEkle"
                Layout.fillWidth: true
                ikon: "keyboard"; baslik: AppAyarlari.metin.manuel_ile_ekle; altBaslik: AppAyarlari.metin.manuel_ile_ekle_aciklama
                onSecildi: Nav.git(Nav.CihazEkle, { ilkKod: "" })
            }
        }
    }
}
