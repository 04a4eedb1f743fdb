import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvek.Ui
import Zuvek.Ui.Views
import Zuvek.Account

// Shown to a signed-in user whose address is not verified: check (only when asked), send
// the mail again, or sign out to use another account.
Page {
    id: ekran
    objectName: "DogrulamaEkrani"
    title: AppAyarlari.metin.dogrulama_baslik
    Accessible.name: title
    // The controller, for the screen's drivers (tests, the screenshot tour).
    readonly property alias kontrol: k
    background: Rectangle { color: "white" }

    // The address is verified now: whoever shows this screen puts the home shell in its place.
    signal dogrulandi()

    DogrulamaKontrol {
        id: k
        servisler: Services
        onDogrulandi: ekran.dogrulandi()
    }

    HesapCercevesi {
        anchors.fill: parent
        ustOran: 1 / 4
        geriOk: false

        HesapBaslik {
            baslik: AppAyarlari.metin.dogrulama_baslik
            altBaslik: AppAyarlari.metin.dogrulama_alt_baslik
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: 24
            implicitHeight: bilgi.implicitHeight + 40
            radius: 16
            color: Qt.rgba(1, 1, 1, 0.1)
            ColumnLayout {
                id: bilgi
                anchors.centerIn: parent
                width: parent.width - 40
                spacing: 10
                Ikon { ad: "mark_email_unread"; boyut: 56; color: "white"; Layout.alignment: Qt.AlignHCenter }
                Label {
                    textFormat: Text.PlainText
                    text: AppAyarlari.metin.dogrulama_maili_gonderildi
                    color: "white"
                    font.bold: true
                    font.pixelSize: 17
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "adresMetni"
                    textFormat: Text.PlainText
                    text: k.email + AppAyarlari.metin.adresine_mail_gonderdik
                    color: Qt.rgba(1, 1, 1, 0.7)
                    font.pixelSize: 14
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                    Layout.fillWidth: true
                }
            }
        }
        BeyazButon {
            id: kontrolButon
            objectName: "kontrolButon"
            Layout.fillWidth: true
            Layout.topMargin: 24
            etiket: AppAyarlari.metin.dogruladim
            aksiyon: k.yukleniyor ? null : function() { k.kontrol() }
            yukleniyor: k.yukleniyor
            focus: true
            KeyNavigation.tab: tekrarButon
        }
        Button {
            id: tekrarButon
            Accessible.onPressAction: if (enabled) clicked()
            objectName: "tekrarButon"
            Layout.fillWidth: true
            Layout.topMargin: 14
            implicitHeight: 54
            enabled: !k.mailGonderildi
            focusPolicy: Qt.StrongFocus
            text: k.mailGonderildi ? AppAyarlari.metin.mail_gonderildi_buton : AppAyarlari.metin.tekrar_gonder
            Accessible.name: text
            onClicked: k.tekrarGonder()
            Keys.onReturnPressed: if (enabled) clicked()
            Keys.onEnterPressed: if (enabled) clicked()
            KeyNavigation.tab: farkliHesap
            contentItem: Label {
                textFormat: Text.PlainText
                text: tekrarButon.text
                color: "white"
                opacity: tekrarButon.enabled ? 1 : 0.75
                font.pixelSize: 16
                font.weight: Font.DemiBold
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                radius: 14
                color: tekrarButon.down ? Qt.rgba(1, 1, 1, 0.1) : "transparent"
                border.width: tekrarButon.visualFocus ? 2 : 1
                border.color: Qt.rgba(1, 1, 1, tekrarButon.visualFocus ? 1 : 0.5)
            }
        }
        Item { Layout.fillHeight: true; Layout.minimumHeight: 12 }
        HesapLink {
            id: farkliHesap
            objectName: "farkliHesap"
            Layout.alignment: Qt.AlignHCenter
            metin: AppAyarlari.metin.farkli_hesap
            onClicked: Services.cikisYap()
            KeyNavigation.tab: kontrolButon
        }
    }
}
