import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvek.Ui
import Zuvek.Ui.Views
import Zuvek.App
import Zuvek.Sharing.Views
import Zuvek.Profile.Views

// The first tab: greeting, the two summary cards and up to three devices, all live.
Item {
    id: pano
    objectName: "AnaDashboard"
    readonly property string uid: kb.uid
    readonly property string adSoyad: kb.adSoyad
    readonly property string foto: kb.foto

    KullaniciBilgisi { id: kb; servisler: Services }

    BaglantiListesi {
        id: baglantilar
        servisler: Services
        uid: pano.uid
        durumlariIzle: true
    }
    OnlineCihazSayaci { id: sayac; baglantilar: baglantilar }

    Rectangle {
        id: ust
        width: parent.width
        height: 60
        color: Renkler.appBarArkaPlan
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 8
            Logo {
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
            }
            Item { Layout.fillWidth: true }
            BildirimIkonu { }
            Rectangle {
                id: avatar
                objectName: "avatar"
                width: 40; height: 40; radius: 20
                color: Renkler.marka
                Component { id: profilMenusu; ProfilMenusu {} }
                function ac() {
                    const sheet = Nav.bottomSheet(profilMenusu, {})
                    sheet.closed.connect(kb.yenile)
                }
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: AppAyarlari.metin.profil_menusu
                Accessible.onPressAction: ac()
                Keys.onReturnPressed: ac()
                Keys.onEnterPressed: ac()
                Keys.onSpacePressed: ac()
                OdakHalkasi { goster: avatar.activeFocus; yaricap: 20 }
                Label {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: Avatar.metin(pano.foto, pano.adSoyad)
                    color: "white"
                    font.bold: true
                    font.pixelSize: 16
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: avatar.ac()
                }
            }
        }
    }

    Flickable {
        anchors.top: ust.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: kolon.implicitHeight + 32
        clip: true
        ScrollBar.vertical: ScrollBar {}
        ColumnLayout {
            id: kolon
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 0
            readonly property int toplam: baglantilar.hata ? 0 : baglantilar.count

            Label {
                textFormat: Text.PlainText
                text: AppAyarlari.metin.hosgeldiniz_isim.arg(Avatar.ilkKelime(pano.adSoyad))
                font.pixelSize: 26
                font.bold: true
                color: Renkler.baslik
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            Label {
                textFormat: Text.PlainText
                text: AppAyarlari.metin.cihaz_yonet
                color: Renkler.altYazi
                font.pixelSize: 14
                Layout.topMargin: 4
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
            }
            RowLayout {
                Layout.topMargin: 20
                Layout.fillWidth: true
                spacing: 12
                OzetKart { Layout.fillWidth: true; Layout.preferredWidth: 1; ikon: "devices"; etiket: AppAyarlari.metin.toplam_cihaz; deger: String(kolon.toplam); vurgu: Renkler.markaYazi }
                OzetKart { objectName: "onlineOzeti"; Layout.fillWidth: true; Layout.preferredWidth: 1; ikon: "wifi"; etiket: AppAyarlari.metin.cevrimici; deger: String(sayac.sayi); vurgu: Renkler.basari }
            }
            ColumnLayout {
                visible: kolon.toplam === 0
                Layout.fillWidth: true
                Layout.topMargin: 40
                spacing: 8
                Ikon { ad: "home"; boyut: 72; color: Renkler.baslik; opacity: 0.3; Layout.alignment: Qt.AlignHCenter }
                Label { textFormat: Text.PlainText; text: AppAyarlari.metin.henuz_cihaz_yok; font.bold: true; font.pixelSize: 17; color: Renkler.baslik; Layout.alignment: Qt.AlignHCenter }
                Label { textFormat: Text.PlainText; text: AppAyarlari.metin.cihaz_ekle_aciklama; color: Renkler.altYazi; Layout.alignment: Qt.AlignHCenter; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.WordWrap; Layout.fillWidth: true }
            }
            Label {
                textFormat: Text.PlainText
                visible: kolon.toplam > 0
                text: AppAyarlari.metin.son_cihazlar
                font.bold: true
                font.pixelSize: 18
                color: Renkler.baslik
                Layout.topMargin: 24
                Layout.bottomMargin: 10
            }
            Repeater {
                model: IlkSatirlar { sinir: 3; sourceModel: baglantilar.hata ? null : baglantilar }
                delegate: DashboardCihazKarti {
                    required property int index
                    required property string kod
                    required property string isim
                    required property string erisim
                    required property bool online
                    cihazKod: kod
                    cihazIsim: isim
                    cihazErisim: erisim
                    cihazOnline: online
                    Layout.fillWidth: true
                    Layout.bottomMargin: index < 2 ? 10 : 0
                }
            }
        }
    }
}
