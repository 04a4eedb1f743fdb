import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvek.Ui
import Zuvek.Ui.Views
import Zuvek.Sharing

// The users a device is shared with, live, each with a remove button that asks first.
Rectangle {
    id: kart
    objectName: "PaylasilanKullanicilarKarti"
    property string kod
    // The controller, for the card's drivers (tests, the screenshot tour).
    readonly property alias kontrol: k
    readonly property color turuncu: Renkler.uyari
    readonly property color kirmizi: Renkler.hata
    implicitHeight: kolon.implicitHeight + 32
    radius: 16
    color: Renkler.kart

    PaylasilanKullanicilarKontrol { id: k; servisler: Services; kod: kart.kod }

    // Asks, then takes the user off the device; any answer but the red button keeps them.
    function kullaniciCikar(uid, email) {
        Nav.confirm({ baslik: AppAyarlari.metin.kullanici_cikar_baslik,
                      soru: AppAyarlari.metin.kullanici_cikar_soru.arg(email),
                      aksiyonMetni: AppAyarlari.metin.cikar, aksiyonRenk: kart.kirmizi },
                    function(sonuc) { if (sonuc === "confirm") k.cikar(uid) })
    }

    ColumnLayout {
        id: kolon
        x: 16; y: 16
        width: parent.width - 32
        spacing: 12
        RowLayout {
            spacing: 10
            Layout.fillWidth: true
            Ikon { ad: "group"; color: Renkler.baslik }
            Label { textFormat: Text.PlainText; text: AppAyarlari.metin.paylasilan_kullanicilar; font.bold: true; font.pixelSize: 16; color: Renkler.baslik; elide: Text.ElideRight; Layout.fillWidth: true }
            Label { objectName: "kisiSayisi"; textFormat: Text.PlainText; text: AppAyarlari.metin.kisi_sayisi.arg(k.liste.count); font.pixelSize: 12; color: Renkler.altYazi }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: Renkler.ayirici }
        Label {
            textFormat: Text.PlainText
            visible: k.liste.count === 0
            text: AppAyarlari.metin.paylasilan_kullanici_yok
            color: Renkler.altYazi
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.bottomMargin: 8
        }
        Repeater {
            model: k.liste
            delegate: RowLayout {
                id: satir
                objectName: "paylasilanKullanici_" + uid
                required property string uid
                required property string email
                required property string baslik
                required property string harf
                required property bool tamErisim
                readonly property color erisimRenk: tamErisim ? Renkler.birincil : kart.turuncu
                Layout.fillWidth: true
                spacing: 12
                Rectangle {
                    width: 40; height: 40; radius: 20
                    color: Qt.rgba(Renkler.birincil.r, Renkler.birincil.g, Renkler.birincil.b, 0.15)
                    Label { textFormat: Text.PlainText; anchors.centerIn: parent; text: satir.harf; font.bold: true; font.pixelSize: 16; color: Renkler.birincil }
                }
                // A long name or address is elided; the access pill and the remove button
                // keep their place at the right edge.
                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    Layout.preferredWidth: 0
                    Layout.minimumWidth: 0
                    Label { textFormat: Text.PlainText; text: satir.baslik; font.bold: true; font.pixelSize: 14; color: Renkler.metin; elide: Text.ElideRight; Layout.fillWidth: true }
                    Label { textFormat: Text.PlainText; text: satir.email; font.pixelSize: 12; color: Renkler.altYazi; elide: Text.ElideMiddle; Layout.fillWidth: true }
                }
                Rectangle {
                    implicitWidth: etiket.implicitWidth + 16
                    implicitHeight: etiket.implicitHeight + 8
                    radius: 8
                    color: Qt.rgba(satir.erisimRenk.r, satir.erisimRenk.g, satir.erisimRenk.b, 0.12)
                    Label {
                        id: etiket
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: satir.tamErisim ? AppAyarlari.metin.tam_erisim : AppAyarlari.metin.normal_erisim
                        font.pixelSize: 11
                        font.bold: true
                        color: satir.erisimRenk
                    }
                }
                IkonButon {
                    objectName: "cikarButon_" + satir.uid
                    ikon: "person_remove"
                    renk: kart.kirmizi
                    aciklama: AppAyarlari.metin.kullaniciyi_cikar.arg(satir.email)
                    onClicked: kart.kullaniciCikar(satir.uid, satir.email)
                }
            }
        }
    }
}
