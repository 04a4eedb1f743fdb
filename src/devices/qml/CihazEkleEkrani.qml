import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zuvek.Ui
import Zuvek.Ui.Views
import Zuvek.Devices

// Look a device code up, then name the found device and link it.
Page {
    id: ekran
    objectName: "CihazEkleEkrani"
    title: AppAyarlari.metin.nep_cihaz_ekle_baslik
    Accessible.name: title
    property string ilkKod: ""
    background: Rectangle { color: Renkler.ekranArkaPlan }

    CihazEkleKontrol {
        id: k
        servisler: Services
        kod: kodAlan.text
        isim: isimAlan.text
        onKapat: Nav.popToFirst()
    }
    Component.onCompleted: {
        kodAlan.text = ilkKod
        if (ilkKod !== "")
            Qt.callLater(k.koduAra) // once, right after the first frame
    }

    header: UstCubuk {
        baslik: AppAyarlari.metin.nep_cihaz_ekle_baslik
        IkonButon {
            objectName: "qrButonu"
            ikon: "qr_code_scanner"
            renk: Renkler.appBarOnPlan
            aciklama: AppAyarlari.metin.qr_kod_okut
            onClicked: Nav.yerineGit(Nav.QrTarama)
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: kolon.implicitHeight + 40
        clip: true
        ColumnLayout {
            id: kolon
            x: 16; y: 16
            width: parent.width - 32
            spacing: 16
            AdimKart {
                Layout.fillWidth: true
                numara: "1"; baslik: AppAyarlari.metin.adim_cihaz_kodu
                MetinAlani {
                    id: kodAlan
                    objectName: "kodAlan"
                    Layout.fillWidth: true
                    placeholderText: AppAyarlari.metin.kod_ornegi
                    Accessible.name: AppAyarlari.metin.adim_cihaz_kodu
                    font.bold: true
                    font.letterSpacing: 1.5
                    font.capitalization: Font.AllUppercase
                    inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText
                    leftPadding: 44
                    rightPadding: 40
                    focus: true
                    onAccepted: k.koduAra()
                    Ikon { anchors.left: parent.left; anchors.leftMargin: 10; anchors.verticalCenter: parent.verticalCenter; ad: "qr_code"; color: Renkler.birincil }
                    Ikon { visible: k.bulundu; anchors.right: parent.right; anchors.rightMargin: 8; anchors.verticalCenter: parent.verticalCenter; ad: "check_circle"; color: Renkler.basari }
                }
                DolguButon {
                    objectName: "araButonu"
                    Layout.fillWidth: true
                    enabled: k.araEtkin
                    yukleniyor: k.yukleniyor && !k.bulundu
                    text: k.bulundu ? AppAyarlari.metin.cihaz_bulundu_buton : AppAyarlari.metin.cihazi_ara
                    onClicked: k.koduAra()
                }
            }
            AdimKart {
                Layout.fillWidth: true
                numara: "2"; baslik: AppAyarlari.metin.adim_cihaz_bilgileri
                opacity: k.bulundu ? 1 : 0.4
                Behavior on opacity { NumberAnimation { duration: 300 } }
                Rectangle {
                    visible: k.bulundu
                    Layout.fillWidth: true
                    implicitHeight: 64
                    radius: 12
                    color: Qt.rgba(0.298, 0.686, 0.314, 0.1)
                    RowLayout {
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 12
                        Ikon { ad: "devices"; color: Renkler.basari }
                        ColumnLayout {
                            spacing: 2
                            Layout.fillWidth: true
                            Label { textFormat: Text.PlainText; text: k.bulunanTip; font.bold: true; color: Renkler.basari; Layout.fillWidth: true; elide: Text.ElideRight }
                            Label { textFormat: Text.PlainText; text: k.bulunanKod; color: Renkler.basari; font.pixelSize: 12; Layout.fillWidth: true; elide: Text.ElideRight }
                        }
                    }
                }
                MetinAlani {
                    id: isimAlan
                    objectName: "isimAlan"
                    Layout.fillWidth: true
                    enabled: k.bulundu
                    placeholderText: AppAyarlari.metin.cihaz_ismi_ornek
                    leftPadding: 44
                    onAccepted: k.cihaziBagla()
                    Ikon { anchors.left: parent.left; anchors.leftMargin: 10; anchors.verticalCenter: parent.verticalCenter; ad: "label_outline"; color: Renkler.birincil }
                }
            }
            DolguButon {
                objectName: "baglaButonu"
                Layout.fillWidth: true
                implicitHeight: 54
                enabled: k.baglaEtkin
                yukleniyor: k.yukleniyor && k.bulundu
                text: AppAyarlari.metin.cihazi_bagla
                onClicked: k.cihaziBagla()
            }
        }
    }
}
