import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvek.Ui
import Zuvek.Ui.Views
import Zuvek.Account
import Zuvek.Account.Views // its C++ parts (InstagramIconPainter)

// Sign-in: the logo on white above, the form on a brand-blue panel below. Fixed colours
// (the account screens do not follow the dark theme).
Page {
    id: ekran
    // The screens it opens (the password reset, the sign-up form) are read when first
    // opened: the start shows this one alone.
    property var acilanlar: ({})
    function ac(adres: string): Component {
        if (!acilanlar[adres])
            acilanlar[adres] = Qt.createComponent(adres) // loaded by address: not on the first frame
        return acilanlar[adres]
    }
    objectName: "GirisEkrani"
    // What a screen reader announces for the screen.
    title: AppAyarlari.metin.giris_yap
    Accessible.name: title
    background: Rectangle { color: "white" }

    GirisKontrol {
        id: k
        servisler: Services
        email: emailAlan.text
        sifre: sifreAlan.text
    }

    // The panel's column scrolls when the window is too small for it.
    HesapCercevesi {
        anchors.fill: parent
        ustOran: 1 / 3
        geriOk: false

        Label {
            textFormat: Text.PlainText
            text: AppAyarlari.metin.hosgeldiniz
            color: "white"
            font.pixelSize: 28
            font.weight: Font.ExtraBold
            Layout.fillWidth: true
            elide: Text.ElideRight
        }
        Label {
            textFormat: Text.PlainText
            text: AppAyarlari.metin.hesabiniza_giris_yapin
            color: Qt.rgba(1, 1, 1, 0.7)
            font.pixelSize: 15
            Layout.topMargin: 6
            Layout.fillWidth: true
        }
        LoginInput {
            id: emailAlan
            objectName: "emailAlan"
            Layout.fillWidth: true
            Layout.topMargin: 24
            hint: AppAyarlari.metin.email
            ikon: "mail_outline"
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            focus: true
            KeyNavigation.tab: sifreAlan
            onAccepted: sifreAlan.forceActiveFocus()
        }
        LoginInput {
            id: sifreAlan
            objectName: "sifreAlan"
            Layout.fillWidth: true
            Layout.topMargin: 14
            hint: AppAyarlari.metin.sifre
            ikon: "lock_outline"
            gizli: k.sifreGizli
            onToggle: function() { k.sifreGizliDegistir() }
            onAccepted: k.giris()
        }
        HesapLink {
            id: unuttumLink
            objectName: "unuttumLink"
            Layout.alignment: Qt.AlignRight
            padding: 4
            metin: AppAyarlari.metin.sifremi_unuttum
            saydamlik: 0.8
            kalin: true
            KeyNavigation.tab: girisButon
            onClicked: Nav.push(ekran.ac("SifremiUnuttumEkrani.qml"))
        }
        BeyazButon {
            id: girisButon
            objectName: "girisButon"
            Layout.fillWidth: true
            Layout.topMargin: 8
            etiket: AppAyarlari.metin.giris_yap
            aksiyon: k.yukleniyor ? null : function() { k.giris() }
            yukleniyor: k.yukleniyor
            KeyNavigation.tab: kayitLink
        }
        Item { Layout.fillHeight: true; Layout.minimumHeight: 12 }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 0
            Label {
                textFormat: Text.PlainText
                text: AppAyarlari.metin.hesap_yok + "  "
                color: Qt.rgba(1, 1, 1, 0.7)
                font.pixelSize: 14
            }
            HesapLink {
                id: kayitLink
                objectName: "kayitLink"
                metin: AppAyarlari.metin.kayit_ol
                kalin: true
                saydamlik: 1
                padding: 2
                onClicked: Nav.push(ekran.ac("KayitOlEkrani.qml"))
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: 14
            implicitHeight: 44
            radius: 14
            color: Qt.rgba(1, 1, 1, 0.1)
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 6
                Item { Layout.fillWidth: true }
                Text { textFormat: Text.PlainText; text: "mail_outline"; font.family: "Material Icons"; font.pixelSize: 15; color: Qt.rgba(1, 1, 1, 0.9) }
                Label { textFormat: Text.PlainText; text: Services.iletisimEposta; color: Qt.rgba(1, 1, 1, 0.9); font.pixelSize: 12; elide: Text.ElideRight; Layout.maximumWidth: 170 }
                Item { Layout.fillWidth: true }
                Rectangle { width: 1; height: 20; color: Qt.rgba(1, 1, 1, 0.3) }
                Item { Layout.fillWidth: true }
                InstagramIconPainter { color: "white"; implicitWidth: 15; implicitHeight: 15 }
                Label { textFormat: Text.PlainText; text: AppAyarlari.metin.instagram_hesabi; color: Qt.rgba(1, 1, 1, 0.9); font.pixelSize: 12 }
                Item { Layout.fillWidth: true }
            }
        }
    }
}
