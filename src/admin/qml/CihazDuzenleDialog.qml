import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zuvek.Ui
import Zuvek.Ui.Views
import Zuvek.Admin

// The relay editor of one device, in a sheet 70 % of the window's height: a name field and a
// remove button per relay, a new relay, and saving. Closing the sheet otherwise writes nothing.
Item {
    id: dialog
    objectName: "CihazDuzenleDialog"
    property string kod
    property var cihaz
    property Popup sheet
    readonly property alias kontrol: k
    readonly property color kirmizi: Renkler.hata
    implicitHeight: (sheet && sheet.parent ? sheet.parent.height * 0.7 : 560) - 24

    CihazDuzenleKontrol {
        id: k
        servisler: Services
        kod: dialog.kod
        cihaz: dialog.cihaz
        onKapat: if (dialog.sheet) dialog.sheet.close()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 28
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.bottomMargin: 8
        spacing: 12

        Label {
            objectName: "duzenleBasligi"
            textFormat: Text.PlainText
            text: dialog.kod + AppAyarlari.metin.duzenle_son_eki
            font.pixelSize: 19
            font.bold: true
            color: Renkler.metin
            elide: Text.ElideRight
            Layout.fillWidth: true
        }

        ListView {
            id: roleler
            objectName: "duzenlenenRoleler"
            Layout.fillWidth: true
            Layout.fillHeight: true
            model: k.satirlar
            spacing: 10
            clip: true
            // The rows end where the scroll bar begins, so that it never covers a remove button.
            ScrollBar.vertical: ScrollBar { id: cubuk }
            delegate: RowLayout {
                id: satir
                required property string anahtar
                required property string isim
                objectName: "duzenleSatiri_" + anahtar
                width: ListView.view.width - cubuk.width
                spacing: 4
                AdminMetinAlani {
                    objectName: "roleIsmi_" + satir.anahtar
                    Layout.fillWidth: true
                    etiket: satir.anahtar + AppAyarlari.metin.role_ismi_son_eki
                    // The row's name follows what is typed (isimDegistir), so while typing this
                    // binding gives the field the text it already holds and the cursor stays; a
                    // field made again, after its row scrolled away, starts with the typed name.
                    text: satir.isim
                    onTextEdited: k.isimDegistir(satir.anahtar, text)
                }
                IkonButon {
                    objectName: "roleSil_" + satir.anahtar
                    ikon: "remove_circle"
                    renk: dialog.kirmizi
                    aciklama: AppAyarlari.metin.roleyi_sil.arg(satir.isim !== "" ? satir.isim : satir.anahtar)
                    onClicked: k.roleSil(satir.anahtar)
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Button {
                id: ekleDugmesi
                Accessible.onPressAction: if (enabled) clicked()
                objectName: "yeniRoleEkleDugmesi"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: 50
                flat: true
                font.capitalization: Font.MixedCase
                Accessible.name: AppAyarlari.metin.yeni_role_ekle
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                OdakHalkasi { goster: ekleDugmesi.visualFocus; yaricap: 12 }
                onClicked: {
                    const anahtar = k.yeniRoleEkle()
                    roleler.positionViewAtIndex(k.satirlar.satir(anahtar), ListView.Contain)
                }
                background: Rectangle {
                    radius: 12
                    color: ekleDugmesi.down ? Qt.rgba(Renkler.birincil.r, Renkler.birincil.g, Renkler.birincil.b, 0.12) : "transparent"
                    border.width: 1
                    border.color: Renkler.birincil
                }
                contentItem: Row {
                    spacing: 6
                    Item { width: Math.max(0, (ekleDugmesi.availableWidth - ekleIkon.width - ekleYazi.implicitWidth - 6) / 2); height: 1 }
                    Ikon { id: ekleIkon; ad: "add"; color: Renkler.birincil; anchors.verticalCenter: parent.verticalCenter }
                    Label {
                        id: ekleYazi
                        textFormat: Text.PlainText
                        text: AppAyarlari.metin.yeni_role_ekle
                        color: Renkler.birincil
                        font.bold: true
                        font.pixelSize: 14
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, ekleDugmesi.availableWidth - ekleIkon.width - 6)
                        elide: Text.ElideRight
                    }
                }
            }
            DolguButon {
                objectName: "kaydetDugmesi"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: AppAyarlari.metin.role_kaydet
                enabled: !k.yukleniyor
                yukleniyor: k.yukleniyor
                onClicked: k.kaydet()
            }
        }
    }
}
