import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvek.Ui
import Zuvek.Ui.Views
import Zuvek.Account

// Password reset: the form, then the confirmation. Every way back returns to the sign-in
// screen below, which keeps what was typed there.
Page {
    id: ekran
    objectName: "SifremiUnuttumEkrani"
    title: AppAyarlari.metin.sifremi_unuttum_baslik
    Accessible.name: title
    // The controller, for the screen's drivers (tests, the screenshot tour).
    readonly property alias kontrol: k
    background: Rectangle { color: "white" }

    SifreSifirlamaKontrol {
        id: k
        servisler: Services
        email: emailAlan.text
        onGonderildiChanged: if (gonderildi) donButon.forceActiveFocus()
    }

    HesapCercevesi {
        anchors.fill: parent
        ustOran: 1 / 4

        HesapBaslik {
            baslik: AppAyarlari.metin.sifremi_unuttum_baslik
            altBaslik: k.gonderildi ? AppAyarlari.metin.sifirlama_gonderildi : AppAyarlari.metin.eposta_adresinizi_girin
        }
        LoginInput {
            id: emailAlan
            objectName: "emailAlan"
            visible: !k.gonderildi
            Layout.fillWidth: true
            Layout.topMargin: 24
            hint: AppAyarlari.metin.eposta_ipucu
            ikon: "mail_outline"
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            focus: true
            KeyNavigation.tab: gonderButon
            onAccepted: k.gonder()
        }
        BeyazButon {
            id: gonderButon
            objectName: "gonderButon"
            visible: !k.gonderildi
            Layout.fillWidth: true
            Layout.topMargin: 16
            etiket: AppAyarlari.metin.sifirlama_gonder
            aksiyon: k.yukleniyor ? null : function() { k.gonder() }
            yukleniyor: k.yukleniyor
            KeyNavigation.tab: hatirladinLink
        }
        Rectangle {
            visible: k.gonderildi
            Layout.fillWidth: true
            Layout.topMargin: 24
            implicitHeight: onay.implicitHeight + 40
            radius: 16
            color: Qt.rgba(1, 1, 1, 0.1)
            ColumnLayout {
                id: onay
                anchors.centerIn: parent
                width: parent.width - 40
                spacing: 10
                Ikon { ad: "drafts"; boyut: 56; color: "white"; Layout.alignment: Qt.AlignHCenter }
                Label {
                    textFormat: Text.PlainText
                    text: AppAyarlari.metin.eposta_gonderildi
                    color: "white"
                    font.bold: true
                    font.pixelSize: 17
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }
            }
        }
        BeyazButon {
            id: donButon
            objectName: "donButon"
            visible: k.gonderildi
            Layout.fillWidth: true
            Layout.topMargin: 16
            etiket: AppAyarlari.metin.giris_ekranina_don
            aksiyon: function() { Nav.pop() }
            KeyNavigation.tab: hatirladinLink
        }
        Item { Layout.fillHeight: true; Layout.minimumHeight: 12 }
        HesapLink {
            id: hatirladinLink
            objectName: "hatirladinLink"
            Layout.alignment: Qt.AlignHCenter
            metin: AppAyarlari.metin.sifreni_hatirladin
            onClicked: Nav.pop()
        }
    }
}
