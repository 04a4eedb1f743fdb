import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvek.Ui
import Zuvek.Ui.Views
import Zuvek.Sharing

// Invite another registered user to a device: their e-mail address and the access offered.
// The invitation lands in their notifications; the screen closes once it went out.
Page {
    id: ekran
    objectName: "KullaniciEkleEkrani"
    title: AppAyarlari.metin.kullanici_ekle
    Accessible.name: title
    property string kod
    property string isim
    // The controller, for the screen's drivers (tests, the screenshot tour).
    readonly property alias kontrol: k
    readonly property color turuncu: Renkler.uyari
    background: Rectangle { color: Renkler.ekranArkaPlan }

    KullaniciEkleKontrol {
        id: k
        servisler: Services
        kod: ekran.kod
        isim: ekran.isim
        onKapat: Nav.pop()
    }

    header: UstCubuk { baslik: AppAyarlari.metin.kullanici_ekle }

    Flickable {
        anchors.fill: parent
        contentHeight: kolon.implicitHeight + 40
        clip: true
        ScrollBar.vertical: ScrollBar {}
        ColumnLayout {
            id: kolon
            x: 16; y: 16
            width: parent.width - 32
            spacing: 16

            // The device
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 76
                radius: 16
                color: Qt.rgba(Renkler.birincil.r, Renkler.birincil.g, Renkler.birincil.b, 0.08)
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 14
                    Rectangle {
                        width: 44; height: 44; radius: 12
                        color: Qt.rgba(Renkler.birincil.r, Renkler.birincil.g, Renkler.birincil.b, 0.15)
                        Ikon { anchors.centerIn: parent; ad: "devices"; color: Renkler.birincil }
                    }
                    ColumnLayout {
                        spacing: 2
                        Layout.fillWidth: true
                        Label { textFormat: Text.PlainText; text: ekran.isim; font.bold: true; font.pixelSize: 16; color: Renkler.metin; elide: Text.ElideRight; Layout.fillWidth: true }
                        Label { textFormat: Text.PlainText; text: ekran.kod; font.pixelSize: 12; color: Renkler.altYazi; elide: Text.ElideRight; Layout.fillWidth: true }
                    }
                }
            }

            // The address
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: epostaKolon.implicitHeight + 32
                radius: 16
                color: Renkler.kart
                ColumnLayout {
                    id: epostaKolon
                    x: 16; y: 16
                    width: parent.width - 32
                    spacing: 8
                    Label { textFormat: Text.PlainText; text: AppAyarlari.metin.kullanici_email; font.bold: true; font.pixelSize: 15; color: Renkler.baslik }
                    MetinAlani {
                        id: emailAlan
                        objectName: "emailAlan"
                        Layout.fillWidth: true
                        text: k.email
                        onTextEdited: k.email = text
                        placeholderText: AppAyarlari.metin.eposta_ornegi
                        Accessible.name: AppAyarlari.metin.kullanici_email
                        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                        leftPadding: 44
                        focus: true
                        onAccepted: k.davetGonder()
                        Ikon { anchors.left: parent.left; anchors.leftMargin: 10; anchors.verticalCenter: parent.verticalCenter; anchors.verticalCenterOffset: (parent.topPadding - parent.bottomPadding) / 2; ad: "mail_outline"; color: Renkler.birincil }
                    }
                }
            }

            // The access
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: erisimKolon.implicitHeight + 32
                radius: 16
                color: Renkler.kart
                ColumnLayout {
                    id: erisimKolon
                    x: 16; y: 16
                    width: parent.width - 32
                    spacing: 10
                    Label { textFormat: Text.PlainText; text: AppAyarlari.metin.erisim_turu; font.bold: true; font.pixelSize: 15; color: Renkler.baslik }
                    ErisimKarti {
                        objectName: "tamErisimKarti"
                        Layout.fillWidth: true
                        ikon: "admin_panel_settings"
                        baslik: AppAyarlari.metin.tam_erisim
                        aciklama: AppAyarlari.metin.tam_erisim_aciklama
                        vurgu: Renkler.birincil
                        secili: k.tamSecili
                        onSecildi: k.tamSecili = true
                    }
                    ErisimKarti {
                        objectName: "normalErisimKarti"
                        Layout.fillWidth: true
                        ikon: "person_outline"
                        baslik: AppAyarlari.metin.normal_erisim
                        aciklama: AppAyarlari.metin.normal_erisim_aciklama
                        vurgu: ekran.turuncu
                        secili: !k.tamSecili
                        onSecildi: k.tamSecili = false
                    }
                }
            }

            DolguButon {
                objectName: "davetGonderButon"
                Layout.fillWidth: true
                implicitHeight: 54
                enabled: !k.yukleniyor
                yukleniyor: k.yukleniyor
                text: AppAyarlari.metin.davet_gonder
                onClicked: k.davetGonder()
            }
        }
    }
}
