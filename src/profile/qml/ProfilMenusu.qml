import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvek

// The profile menu sheet opened by the dashboard's avatar.
ColumnLayout {
    id: menu
    property var sheet
    spacing: 0
    width: parent ? parent.width : 400

    KullaniciBilgisi { id: kb; auth: Services.auth }

    RowLayout {
        Layout.fillWidth: true
        Layout.margins: 20
        Layout.topMargin: 28
        spacing: 14
        Rectangle {
            width: 52; height: 52; radius: 26; color: Renkler.marka
            Label { textFormat: Text.PlainText; anchors.centerIn: parent; text: Avatar.metin(kb.foto, kb.adSoyad); color: "white"; font.bold: true; font.pixelSize: 20 }
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Label { textFormat: Text.PlainText; text: kb.adSoyad; font.bold: true; font.pixelSize: 17; color: Renkler.baslik; elide: Text.ElideRight; Layout.fillWidth: true }
            Label { textFormat: Text.PlainText; text: kb.email; color: Renkler.altYazi; elide: Text.ElideRight; Layout.fillWidth: true }
        }
    }
    Rectangle { Layout.fillWidth: true; height: 1; color: Renkler.ayirici }
    ItemDelegate {
        Layout.fillWidth: true
        Layout.bottomMargin: 16
        contentItem: RowLayout {
            spacing: 14
            Ikon { ad: "logout"; color: "#F44336" }
            ColumnLayout {
                spacing: 0
                Label { textFormat: Text.PlainText; text: AppAyarlari.metin.cikis_yap; color: "#F44336"; font.bold: true }
                Label { textFormat: Text.PlainText; text: AppAyarlari.metin.cikis_aciklama; color: Renkler.altYazi; font.pixelSize: 12 }
            }
        }
        onClicked: { if (menu.sheet) menu.sheet.close(); Services.cikisYap() }
    }
}
