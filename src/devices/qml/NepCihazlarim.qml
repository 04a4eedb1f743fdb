import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvek.Ui
import Zuvek.Ui.Views

// The second tab: every device linked to the user, owned or shared, live.
Item {
    id: tab
    objectName: "NepCihazlarim"
    KullaniciBilgisi { id: kb; servisler: Services }
    BaglantiListesi {
        id: liste
        servisler: Services
        uid: kb.uid
    }

    BaslikCubugu { id: baslik; width: parent.width; baslik: AppAyarlari.metin.nep_cihazlarim }

    Item {
        anchors.top: baslik.bottom
        anchors.bottom: parent.bottom
        width: parent.width

        BusyIndicator { anchors.centerIn: parent; running: visible; visible: !liste.yuklendi && !liste.hata }
        Label { textFormat: Text.PlainText; anchors.centerIn: parent; visible: liste.hata; text: AppAyarlari.metin.hata_olustu; color: Renkler.altYazi }
        ColumnLayout {
            anchors.centerIn: parent
            width: parent.width - 48
            visible: liste.yuklendi && !liste.hata && liste.count === 0
            spacing: 8
            Ikon { ad: "devices"; boyut: 80; color: Renkler.gecis(Renkler.birincil, "white"); opacity: 0.3; Layout.alignment: Qt.AlignHCenter }
            Label { textFormat: Text.PlainText; text: AppAyarlari.metin.henuz_cihaz_yok; font.bold: true; font.pixelSize: 18; color: Renkler.baslik; Layout.alignment: Qt.AlignHCenter }
            Label { textFormat: Text.PlainText; text: AppAyarlari.metin.cihaz_ekle_aciklama; color: Renkler.altYazi; wrapMode: Text.WordWrap; horizontalAlignment: Text.AlignHCenter; Layout.fillWidth: true }
        }
        // The cards end where the scroll bar begins, so that it never covers their edge.
        ListView {
            anchors.fill: parent
            anchors.margins: 16
            anchors.rightMargin: 0
            visible: liste.yuklendi && !liste.hata && liste.count > 0
            model: liste
            spacing: 12
            clip: true
            ScrollBar.vertical: ScrollBar { id: cubuk }
            delegate: CihazKarti {
                required property string kod
                required property string isim
                required property string erisim
                required property bool sahip
                width: ListView.view.width - cubuk.width
                cihazKod: kod
                cihazIsim: isim
                cihazErisim: erisim
                sahipMi: sahip
            }
        }
    }
}
