import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zuvek.Ui
import Zuvek.Ui.Views
import Zuvek.Admin

// Registering devices in the system: one by the form, or many from a CSV file: the file is
// checked first (a report of every row), registered on confirmation, and a sheet of QR
// labels can be saved for the devices it registered. The bulk registration's state belongs
// to the window, so it is still there when the panel is opened again.
Item {
    id: sekme
    objectName: "CihazEkleSekme"
    readonly property alias kontrol: k
    readonly property TopluKayitKontrol toplu: TopluKayitOturumu

    CihazEkleSekmeKontrol { id: k; servisler: Services }
    Component.onCompleted: TopluKayitOturumu.servisler = Services

    DosyaSecici {
        id: csvSec
        title: AppAyarlari.metin.csv_dosyasi_sec
        nameFilters: [AppAyarlari.metin.csv_dosyalari]
        onAccepted: sekme.toplu.dosyayiDenetle(selectedFile)
    }
    DosyaSecici {
        id: pdfKaydet
        title: AppAyarlari.metin.etiket_dosyasi
        kaydet: true
        defaultSuffix: "pdf"
        nameFilters: [AppAyarlari.metin.pdf_dosyalari]
        onAccepted: sekme.toplu.etiketleriYaz(selectedFile)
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
                        // Top-aligned: the row is first laid out while the wrapping title is narrow.
                        Ikon { ad: "upload_file"; color: Renkler.baslik; Layout.alignment: Qt.AlignTop }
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
                        visible: !sekme.toplu.yukleniyor
                        text: AppAyarlari.metin.csv_dosyasi_sec
                        onClicked: csvSec.open()
                    }
                    ColumnLayout {
                        visible: sekme.toplu.yukleniyor || sekme.toplu.bitti
                        spacing: 6
                        Layout.fillWidth: true
                        ProgressBar {
                            objectName: "topluIlerleme"
                            Layout.fillWidth: true
                            from: 0
                            to: Math.max(1, sekme.toplu.toplam)
                            value: sekme.toplu.islenen
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            Label {
                                objectName: "topluIlerlemeMetni"
                                textFormat: Text.PlainText
                                text: AppAyarlari.metin.toplu_ilerleme.arg(sekme.toplu.islenen).arg(sekme.toplu.toplam)
                                color: Renkler.altYazi
                                font.pixelSize: 12
                                Layout.fillWidth: true
                            }
                            Button {
                                id: durdur
                                Accessible.onPressAction: if (enabled) clicked()
                                visible: sekme.toplu.yukleniyor
                                flat: true
                                text: AppAyarlari.metin.toplu_durdur
                                Accessible.name: text
                                Keys.onReturnPressed: clicked()
                                Keys.onEnterPressed: clicked()
                                OdakHalkasi { goster: durdur.visualFocus; yaricap: 4; anchors.margins: 4 }
                                font.capitalization: Font.MixedCase
                                onClicked: sekme.toplu.durdur()
                            }
                        }
                        Label {
                            objectName: "topluOzet"
                            textFormat: Text.PlainText
                            text: (sekme.toplu.onizleme ? AppAyarlari.metin.toplu_onizleme_ozet : AppAyarlari.metin.toplu_ozet)
                                  .arg(sekme.toplu.kaydedilen).arg(sekme.toplu.zatenVar).arg(sekme.toplu.reddedilen)
                            // After a registration: the warning colour when rows were left out.
                            color: sekme.toplu.onizleme || sekme.toplu.yukleniyor ? Renkler.metin
                                                                                  : Renkler.mesajRengi(sekme.toplu.ozetTuru)
                            font.pixelSize: 13
                            font.bold: true
                            wrapMode: Text.WordWrap
                            Layout.fillWidth: true
                        }
                        Label {
                            objectName: "topluOnizlemeNotu"
                            visible: sekme.toplu.onizleme && !sekme.toplu.yukleniyor
                            textFormat: Text.PlainText
                            text: AppAyarlari.metin.toplu_onizleme_notu
                            color: Renkler.altYazi
                            font.pixelSize: 12
                            wrapMode: Text.WordWrap
                            Layout.fillWidth: true
                        }
                        RowLayout {
                            visible: sekme.toplu.onizleme && !sekme.toplu.yukleniyor
                            spacing: 8
                            Layout.fillWidth: true
                            DolguButon {
                                objectName: "topluOnayDugmesi"
                                Layout.fillWidth: true
                                implicitHeight: 44
                                enabled: sekme.toplu.onaylanabilir
                                text: AppAyarlari.metin.toplu_onayla.arg(sekme.toplu.kaydedilen)
                                onClicked: sekme.toplu.onayla()
                            }
                            Button {
                                id: vazgec
                                objectName: "topluVazgecDugmesi"
                                flat: true
                                text: AppAyarlari.metin.toplu_vazgec
                                Accessible.name: text
                                Keys.onReturnPressed: clicked()
                                Keys.onEnterPressed: clicked()
                                OdakHalkasi { goster: vazgec.visualFocus; yaricap: 4; anchors.margins: 4 }
                                font.capitalization: Font.MixedCase
                                Material.foreground: Renkler.baslik
                                onClicked: sekme.toplu.vazgec()
                            }
                        }
                    }
                    ListView {
                        id: rapor
                        objectName: "topluRapor"
                        visible: count > 0
                        Layout.fillWidth: true
                        Layout.preferredHeight: Math.min(contentHeight, 260)
                        model: sekme.toplu.rapor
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
                        visible: sekme.toplu.etiketEtkin
                        renk: "#455A64"
                        text: AppAyarlari.metin.etiketleri_kaydet
                        onClicked: pdfKaydet.open()
                    }
                }
            }
        }
    }
}
