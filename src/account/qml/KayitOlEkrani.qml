import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvek.Ui
import Zuvek.Ui.Views
import Zuvek.Account

// Sign-up: five fields, the checks, then the account, its name, the verification mail and
// the profile document. Once all of that is done the verification screen takes this
// screen's place.
Page {
    id: ekran
    objectName: "KayitOlEkrani"
    title: AppAyarlari.metin.kayit_baslik
    Accessible.name: title
    // The controller, for the screen's drivers (tests, the screenshot tour).
    readonly property alias kontrol: k
    background: Rectangle { color: "white" }

    // The new account is signed in at the first step, and the gate would replace every
    // screen then. While this is true the root keeps this form on top and puts the gate's
    // screen in place once the form lets go (a finished sign-up) or is left.
    property bool kapiyiBeklet: true

    KayitKontrol {
        id: k
        servisler: Services
        ad: adAlan.text
        soyad: soyadAlan.text
        email: emailAlan.text
        sifre: sifreAlan.text
        sifreTekrar: tekrarAlan.text
        onTamamlandi: ekran.kapiyiBeklet = false
    }

    HesapCercevesi {
        anchors.fill: parent
        ustOran: 1 / 6

        HesapBaslik {
            baslik: AppAyarlari.metin.kayit_baslik
            altBaslik: AppAyarlari.metin.kayit_alt_baslik
        }
        LoginInput {
            id: adAlan
            objectName: "adAlan"
            Layout.fillWidth: true
            Layout.topMargin: 24
            hint: AppAyarlari.metin.kayit_ad
            ikon: "person_outline"
            focus: true
            KeyNavigation.tab: soyadAlan
            onAccepted: soyadAlan.forceActiveFocus()
        }
        LoginInput {
            id: soyadAlan
            objectName: "soyadAlan"
            Layout.fillWidth: true
            Layout.topMargin: 14
            hint: AppAyarlari.metin.kayit_soyad
            ikon: "person_outline"
            KeyNavigation.tab: emailAlan
            onAccepted: emailAlan.forceActiveFocus()
        }
        LoginInput {
            id: emailAlan
            objectName: "emailAlan"
            Layout.fillWidth: true
            Layout.topMargin: 14
            hint: AppAyarlari.metin.eposta_ipucu
            ikon: "mail_outline"
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            KeyNavigation.tab: sifreAlan
            onAccepted: sifreAlan.forceActiveFocus()
        }
        LoginInput {
            id: sifreAlan
            objectName: "sifreAlan"
            Layout.fillWidth: true
            Layout.topMargin: 14
            hint: AppAyarlari.metin.sifre_ipucu
            ikon: "lock_outline"
            gizli: k.sifreGizli
            onToggle: function() { k.sifreGizliDegistir() }
            onAccepted: tekrarAlan.forceActiveFocus()
        }
        LoginInput {
            id: tekrarAlan
            objectName: "tekrarAlan"
            Layout.fillWidth: true
            Layout.topMargin: 14
            hint: AppAyarlari.metin.sifre_tekrar_ipucu
            ikon: "lock_outline"
            gizli: k.sifreTekrarGizli
            onToggle: function() { k.sifreTekrarGizliDegistir() }
            onAccepted: k.kayit()
        }
        BeyazButon {
            id: kayitButon
            objectName: "kayitButon"
            Layout.fillWidth: true
            Layout.topMargin: 24
            etiket: AppAyarlari.metin.kayit_ol_buton
            aksiyon: k.yukleniyor ? null : function() { k.kayit() }
            yukleniyor: k.yukleniyor
            KeyNavigation.tab: girisLink
        }
        Item { Layout.fillHeight: true; Layout.minimumHeight: 12 }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 0
            Label {
                textFormat: Text.PlainText
                text: AppAyarlari.metin.zaten_hesap_var + "  "
                color: Qt.rgba(1, 1, 1, 0.7)
                font.pixelSize: 14
            }
            HesapLink {
                id: girisLink
                objectName: "girisLink"
                metin: AppAyarlari.metin.giris_yap_link
                kalin: true
                saydamlik: 1
                padding: 2
                onClicked: Nav.pop()
            }
        }
    }
}
