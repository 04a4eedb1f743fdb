import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvek.Ui
import Zuvek.Ui.Views
import Zuvek.Admin

// The administrators' user list: every profile newest first, filtered as the search is
// typed, with the e-mail/password action, the role toggle and deletion on each card. A
// page of the admin panel's tab area: no title bar of its own.
Item {
    id: ekran
    objectName: "AdminKullanicilarEkrani"
    // A page of its own for screen readers, named as its tab.
    Accessible.role: Accessible.PageTab
    Accessible.name: AppAyarlari.metin.kullanicilar_sekmesi
    readonly property color turuncu: Renkler.uyari
    readonly property color kirmizi: Renkler.hata
    // The search text as typed (for drivers of the window such as the screenshot tour).
    property alias aramaMetni: aramaAlani.text

    KullaniciListesi { id: liste; servisler: Services; arama: aramaAlani.text }
    KullaniciYonetimi {
        id: k
        servisler: Services
    }

    // The e-mail/password action: the dialog, then the record and the reset mail.
    function duzenle(uid, eposta) {
        const d = mailDialog.createObject(Nav.overlay, { eposta: eposta })
        d.kaydet.connect(function(metin) { k.epostaGuncelle(uid, metin) })
        Nav.track(d)
        d.open()
    }
    function sil(uid, eposta) {
        Nav.confirm({ baslik: AppAyarlari.t("kullanici_sil_baslik"), soru: eposta + AppAyarlari.t("kullanici_sil_soru"),
                      iptalMetni: AppAyarlari.t("kullanici_iptal"), aksiyonMetni: AppAyarlari.t("kullanici_sil"),
                      aksiyonRenk: ekran.kirmizi },
                    function(sonuc) { if (sonuc === "confirm") k.kullaniciyiSil(uid) })
    }
    Component { id: mailDialog; MailGuncelleDialog {} }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 16
        spacing: 12

        TextField {
            id: aramaAlani
            objectName: "aramaAlani"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            implicitHeight: 50
            leftPadding: 46
            rightPadding: 16
            topPadding: 0
            bottomPadding: 0
            verticalAlignment: TextInput.AlignVCenter
            font.pixelSize: 15
            color: Renkler.metin
            placeholderText: AppAyarlari.metin.kullanici_ara_ipucu
            Accessible.name: placeholderText
            Accessible.searchEdit: true
            placeholderTextColor: Renkler.ipucu
            selectByMouse: true
            background: Rectangle {
                radius: 14
                color: Renkler.kart
                border.width: aramaAlani.activeFocus ? 1.5 : 0
                border.color: Renkler.birincil
            }
            Ikon {
                anchors.left: parent.left
                anchors.leftMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                ad: "search"
                boyut: 22
                color: Renkler.altYazi
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator { anchors.centerIn: parent; running: visible; visible: !liste.yuklendi && !liste.hata }
            Label {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                visible: liste.hata
                text: AppAyarlari.metin.hata_olustu
                color: Renkler.altYazi
            }
            Label {
                objectName: "bosListe"
                textFormat: Text.PlainText
                anchors.centerIn: parent
                visible: liste.yuklendi && !liste.hata && liste.count === 0
                text: AppAyarlari.metin.kullanici_listesi_bos
                color: Renkler.altYazi
                font.pixelSize: 16
            }
            ListView {
                objectName: "kullaniciListesi"
                anchors.fill: parent
                anchors.leftMargin: 16
                visible: liste.yuklendi && !liste.hata && liste.count > 0
                model: liste
                spacing: 12
                clip: true
                bottomMargin: 16
                // Cards that leave while the search is typed wait for the ones that enter,
                // so a keystroke does not build new cards.
                reuseItems: true
                // The cards end where the scroll bar begins, so that it never covers their buttons.
                ScrollBar.vertical: ScrollBar { id: cubuk }
                delegate: KullaniciKarti {
                    width: ListView.view.width - cubuk.width
                    onDuzenle: ekran.duzenle(uid, eposta)
                    onRolDegistir: k.adminYap(uid, yonetici)
                    onSil: ekran.sil(uid, eposta)
                }
            }
        }
    }
}
