import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Layouts
import Zuvek.Ui
import Zuvek.Ui.Views
import Zuvek.Admin

// Registering devices in the system: one by the form, or many from a CSV file with a report
// of every row and a sheet of QR labels for the devices it registered.
Item {
    id: sekme
    objectName: "CihazEkleSekme"
    readonly property alias kontrol: k
    readonly property alias toplu: t

    CihazEkleSekmeKontrol { id: k; servisler: Services }
    TopluKayitKontrol { id: t; servisler: Services }

    FileDialog {
        id: csvSec
        title: AppAyarlari.metin.csv_dosyasi_sec
        nameFilters: [AppAyarlari.metin.csv_dosyalari]
        onAccepted: t.dosyadanKaydet(selectedFile)
    }
    FileDialog {
        id: pdfKaydet
        title: AppAyarlari.metin.etiket_dosyasi
        fileMode: FileDialog.SaveFile
        defaultSuffix: "pdf"
        nameFilters: [AppAyarlari.metin.pdf_dosyalari]
        onAccepted: t.etiketleriYaz(selectedFile)
    }

    // Scrolls to the end of the tab (the bulk report).
    function kaydir() { akis.contentY = Math.max(0, akis.contentHeight - akis.height) }

    Flickable {
        id: akis
        anchors.fill: parent
        contentHeight: kolon.implicitHeight + 32
        clip: true
        ScrollBar.vertical: ScrollBar {}
        ColumnLayout {
            id: kolon
            x: 16; y: 16
            width: parent.width - 32
            spacing: 16

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: form.implicitHeight + 40
                radius: 16
                color: Renkler.kart
                ColumnLayout {
                    id: form
                    x: 20; y: 20
                    width: parent.width - 40
                    spacing: 14
                    Label {
                        textFormat: Text.PlainText
                        text: AppAyarlari.metin.sisteme_cihaz_ekle
                        font.pixelSize: 20
                        font.bold: true
                        color: Renkler.baslik
                        Layout.fillWidth: true
                        wrapMode: Text.WordWrap
                    }
                    AdminMetinAlani {
                        id: kodAlan
                        objectName: "kodAlani"
                        Layout.fillWidth: true
                        etiket: AppAyarlari.metin.cihaz_kodu_alani
                        ikon: "qr_code"
                        text: k.kod
                        onTextEdited: k.kod = text
                        inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText
                        onAccepted: tipAlan.forceActiveFocus()
                    }
                    AdminMetinAlani {
                        id: tipAlan
                        objectName: "tipAlani"
                        Layout.fillWidth: true
                        etiket: AppAyarlari.metin.cihaz_tipi_alani
                        ikon: "memory"
                        text: k.tip
                        onTextEdited: k.tip = text
                        onAccepted: sayiAlan.forceActiveFocus()
                    }
                    AdminMetinAlani {
                        id: sayiAlan
                        objectName: "roleSayisiAlani"
                        Layout.fillWidth: true
                        etiket: AppAyarlari.metin.role_sayisi_alani
                        ikon: "format_list_numbered"
                        text: k.roleSayisi
                        onTextEdited: k.roleSayisi = text
                        inputMethodHints: Qt.ImhDigitsOnly
                        onAccepted: k.cihazEkle()
                    }
                    DolguButon {
                        objectName: "sistemeEkleDugmesi"
                        Layout.fillWidth: true
                        text: AppAyarlari.metin.sisteme_ekle
                        enabled: !k.yukleniyor
                        yukleniyor: k.yukleniyor
                        onClicked: k.cihazEkle()
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: topluKolon.implicitHeight + 40
                radius: 16
                color: Renkler.kart
                ColumnLayout {
                    id: topluKolon
                    x: 20; y: 20
                    width: parent.width - 40
                    spacing: 12
                    RowLayout {
                        spacing: 10
                        Layout.fillWidth: true
                        Ikon { ad: "upload_file"; color: Renkler.baslik }
                        Label { textFormat: Text.PlainText; text: AppAyarlari.metin.csv_toplu_kayit; font.pixelSize: 17; font.bold: true; color: Renkler.baslik; Layout.fillWidth: true; wrapMode: Text.WordWrap }
                    }
                    Label {
                        textFormat: Text.PlainText
                        text: AppAyarlari.metin.csv_aciklama
                        color: Renkler.altYazi
                        font.pixelSize: 13
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                    }
                    DolguButon {
                        objectName: "csvDugmesi"
                        Layout.fillWidth: true
                        implicitHeight: 44
                        visible: !t.yukleniyor
                        text: AppAyarlari.metin.csv_dosyasi_sec
                        onClicked: csvSec.open()
                    }
                    ColumnLayout {
                        visible: t.yukleniyor || t.bitti
                        spacing: 6
                        Layout.fillWidth: true
                        ProgressBar {
                            objectName: "topluIlerleme"
                            Layout.fillWidth: true
                            from: 0
                            to: Math.max(1, t.toplam)
                            value: t.islenen
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            Label {
                                objectName: "topluIlerlemeMetni"
                                textFormat: Text.PlainText
                                text: AppAyarlari.metin.toplu_ilerleme.arg(t.islenen).arg(t.toplam)
                                color: Renkler.altYazi
                                font.pixelSize: 12
                                Layout.fillWidth: true
                            }
                            Button {
                                id: durdur
                                Accessible.onPressAction: if (enabled) clicked()
                                visible: t.yukleniyor
                                flat: true
                                text: AppAyarlari.metin.toplu_durdur
                                Accessible.name: text
                                Keys.onReturnPressed: clicked()
                                Keys.onEnterPressed: clicked()
                                OdakHalkasi { goster: durdur.visualFocus; yaricap: 4; anchors.margins: 4 }
                                font.capitalization: Font.MixedCase
                                onClicked: t.durdur()
                            }
                        }
                        Label {
                            objectName: "topluOzet"
                            textFormat: Text.PlainText
                            text: AppAyarlari.metin.toplu_ozet.arg(t.kaydedilen).arg(t.zatenVar).arg(t.reddedilen)
                            color: Renkler.metin
                            font.pixelSize: 13
                            font.bold: true
                            wrapMode: Text.WordWrap
                            Layout.fillWidth: true
                        }
                    }
                    ListView {
                        id: rapor
                        objectName: "topluRapor"
                        visible: count > 0
                        Layout.fillWidth: true
                        Layout.preferredHeight: Math.min(contentHeight, 260)
                        model: t.rapor
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        ScrollBar.vertical: ScrollBar {}
                        delegate: RowLayout {
                            id: raporSatiri
                            required property int satir
                            required property string kod
                            required property int durum
                            required property string nedenAnahtari
                            required property string nedenEk
                            readonly property color renk: durum === TopluKayitRaporu.Reddedildi ? Renkler.hata
                                                         : durum === TopluKayitRaporu.ZatenVar ? Renkler.uyari : Renkler.basari
                            width: ListView.view.width
                            spacing: 8
                            Ikon {
                                ad: raporSatiri.durum === TopluKayitRaporu.Reddedildi ? "error_outline"
                                  : raporSatiri.durum === TopluKayitRaporu.ZatenVar ? "info_outline" : "check_circle"
                                color: raporSatiri.renk
                                boyut: 18
                            }
                            ColumnLayout {
                                spacing: 0
                                Layout.fillWidth: true
                                Layout.topMargin: 4
                                Layout.bottomMargin: 4
                                Label {
                                    textFormat: Text.PlainText
                                    text: AppAyarlari.metin.satir_no.arg(raporSatiri.satir) + " · " + raporSatiri.kod
                                    color: Renkler.metin
                                    font.pixelSize: 13
                                    elide: Text.ElideRight
                                    Layout.fillWidth: true
                                }
                                Label {
                                    textFormat: Text.PlainText
                                    text: raporSatiri.nedenAnahtari !== "" ? AppAyarlari.t(raporSatiri.nedenAnahtari) + raporSatiri.nedenEk
                                        : raporSatiri.durum === TopluKayitRaporu.Kaydedilecek ? AppAyarlari.metin.durum_kaydedilecek
                                        : AppAyarlari.metin.durum_kaydedildi
                                    color: raporSatiri.renk
                                    font.pixelSize: 12
                                    wrapMode: Text.WordWrap
                                    Layout.fillWidth: true
                                }
                            }
                        }
                    }
                    DolguButon {
                        objectName: "etiketDugmesi"
                        Layout.fillWidth: true
                        implicitHeight: 44
                        visible: t.etiketEtkin
                        renk: "#455A64"
                        text: AppAyarlari.metin.etiketleri_kaydet
                        onClicked: pdfKaydet.open()
                    }
                }
            }
        }
    }
}
