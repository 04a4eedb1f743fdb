import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvek.Ui
import Zuvek.Ui.Views
import Zuvek.Admin

// Every device registered in the system, live: its name and code, green when online, and
// per device the relay editor and the deletion from the system.
Item {
    id: sekme
    objectName: "TumCihazlarSekme"
    readonly property alias kontrol: k
    readonly property color yesil: Renkler.basari
    readonly property color kirmizi: Renkler.hata
    readonly property color mavi: "#2196F3"

    TumCihazlarKontrol { id: k; servisler: Services }

    Component { id: duzenleme; CihazDuzenleDialog {} }
    function duzenle(kod) {
        Nav.bottomSheet(duzenleme, { kod: kod, cihaz: k.liste.belge(kod) })
    }
    function sil(kod) {
        Nav.confirm({ baslik: AppAyarlari.metin.cihazi_tamamen_sil, soru: kod + AppAyarlari.metin.kalici_silme_sorusu,
                      iptalMetni: AppAyarlari.metin.kalici_silme_iptal, aksiyonMetni: AppAyarlari.metin.kalici_sil,
                      aksiyonRenk: sekme.kirmizi },
                    function(sonuc) { if (sonuc === "confirm") k.cihazSil(kod) })
    }

    BusyIndicator { anchors.centerIn: parent; running: visible; visible: !k.liste.yuklendi && !k.liste.hata }
    Label { textFormat: Text.PlainText; anchors.centerIn: parent; visible: k.liste.hata; text: AppAyarlari.metin.hata_olustu; color: Renkler.altYazi }
    Label {
        objectName: "cihazYok"
        textFormat: Text.PlainText
        anchors.centerIn: parent
        visible: k.liste.yuklendi && !k.liste.hata && k.liste.count === 0
        text: AppAyarlari.metin.sistemde_cihaz_yok
        color: Renkler.altYazi
        font.pixelSize: 16
    }

    ListView {
        id: liste
        objectName: "tumCihazlarListesi"
        anchors.fill: parent
        anchors.leftMargin: 16
        topMargin: 12
        bottomMargin: 12
        visible: k.liste.yuklendi && !k.liste.hata && k.liste.count > 0
        model: k.liste
        spacing: 10
        clip: true
        reuseItems: true
        // The cards end where the scroll bar begins, so that it never covers their buttons.
        ScrollBar.vertical: ScrollBar { id: cubuk }
        delegate: Rectangle {
            id: kart
            required property string kod
            required property string isim
            required property bool online
            objectName: "cihazKarti_" + kod
            width: ListView.view.width - cubuk.width
            implicitHeight: 76
            radius: 16
            color: Renkler.kart

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 4
                spacing: 12
                Rectangle {
                    width: 48; height: 48; radius: 14
                    color: kart.online ? Qt.rgba(0.298, 0.686, 0.314, 0.12)
                                       : Qt.rgba(Renkler.birincil.r, Renkler.birincil.g, Renkler.birincil.b, 0.12)
                    Ikon {
                        objectName: "cihazIkonu"
                        anchors.centerIn: parent
                        ad: "devices"
                        boyut: 24
                        color: kart.online ? sekme.yesil : Renkler.birincil
                        aciklama: kart.online ? AppAyarlari.metin.online : AppAyarlari.metin.offline
                    }
                }
                ColumnLayout {
                    spacing: 3
                    Layout.fillWidth: true
                    Label { textFormat: Text.PlainText; text: kart.isim; font.bold: true; font.pixelSize: 16; color: Renkler.metin; elide: Text.ElideRight; Layout.fillWidth: true }
                    Label { textFormat: Text.PlainText; text: kart.kod; color: Renkler.altYazi; font.pixelSize: 13; elide: Text.ElideRight; Layout.fillWidth: true }
                }
                IkonButon {
                    objectName: "duzenleDugmesi"
                    ikon: "edit"
                    renk: sekme.mavi
                    aciklama: AppAyarlari.metin.cihazi_duzenle.arg(kart.kod)
                    onClicked: sekme.duzenle(kart.kod)
                }
                IkonButon {
                    objectName: "silDugmesi"
                    ikon: "delete_outline"
                    renk: sekme.kirmizi
                    aciklama: AppAyarlari.metin.cihazi_sistemden_sil.arg(kart.kod)
                    onClicked: sekme.sil(kart.kod)
                }
            }
        }
    }
}
