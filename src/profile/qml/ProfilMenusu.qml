import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvek.Ui
import Zuvek.Ui.Views

// The profile menu, in the bottom sheet the dashboard's avatar opens: who is signed in,
// then the account settings, the program settings and sign-out. Each entry first closes
// the sheet.
ColumnLayout {
    id: menu
    objectName: "ProfilMenusu"
    property var sheet
    spacing: 0
    width: parent ? parent.width : 400

    KullaniciBilgisi { id: kb; servisler: Services }

    function kapat() { if (menu.sheet) menu.sheet.close() }

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        Layout.topMargin: 32
        Layout.bottomMargin: 20
        spacing: 16
        Rectangle {
            width: 64; height: 64; radius: 32
            color: Renkler.marka
            Label {
                objectName: "profilAvatar"
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: Avatar.metin(kb.foto, kb.adSoyad)
                color: "white"
                font.bold: true
                font.pixelSize: 24
            }
        }
        ColumnLayout {
            spacing: 4
            Layout.fillWidth: true
            Label {
                objectName: "profilAdi"
                textFormat: Text.PlainText
                text: kb.adSoyad !== "" ? kb.adSoyad : AppAyarlari.metin.kullanici_adsiz
                font.bold: true
                font.pixelSize: 19
                color: Renkler.baslik
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Label {
                objectName: "profilEposta"
                textFormat: Text.PlainText
                text: kb.email
                color: Renkler.altYazi
                font.pixelSize: 14
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
    }

    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Renkler.ayirici }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.margins: 12
        spacing: 4
        ProfilMenuItem {
            objectName: "hesapAyarlariGirisi"
            Layout.fillWidth: true
            ikon: "manage_accounts"
            baslik: AppAyarlari.metin.hesap_ayarlari
            altBaslik: AppAyarlari.metin.profil_duzenle
            eylem: function() {
                menu.kapat()
                Nav.git(Nav.HesapAyarlari)
            }
        }
        ProfilMenuItem {
            objectName: "programAyarlariGirisi"
            Layout.fillWidth: true
            ikon: "settings"
            baslik: AppAyarlari.metin.program_ayarlari
            altBaslik: AppAyarlari.metin.tema_dil
            eylem: function() {
                menu.kapat()
                Nav.git(Nav.ProgramAyarlari)
            }
        }
    }

    Rectangle { Layout.fillWidth: true; Layout.leftMargin: 12; Layout.rightMargin: 12; implicitHeight: 1; color: Renkler.ayirici }

    ProfilMenuItem {
        objectName: "cikisGirisi"
        Layout.fillWidth: true
        Layout.margins: 12
        Layout.bottomMargin: 20
        ikon: "logout"
        baslik: AppAyarlari.metin.cikis_yap
        altBaslik: AppAyarlari.metin.cikis_aciklama
        vurgu: Renkler.hata
        baslikRenk: Renkler.hata
        // No question: the gate answers the sign-out by showing the sign-in screen.
        eylem: function() {
            menu.kapat()
            Services.cikisYap()
        }
    }
}
