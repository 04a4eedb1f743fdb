import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zuvek.Ui
import Zuvek.Ui.Views

// The e-mail/password dialog of a user card: the address to record, filled in with the
// current one. Saving hands the typed text on; cancelling or closing it another way does
// nothing.
Dialog {
    id: d
    property string eposta
    signal kaydet(string metin)

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 320, 420)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle { radius: 16; color: Renkler.kart }
    Overlay.modal: Rectangle {
        color: Renkler.karartma
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }
    onOpened: { alan.forceActiveFocus(); alan.selectAll() }
    onClosed: destroy()

    function kaydetVeKapat() {
        const metin = alan.text
        close()
        kaydet(metin)
    }

    header: Label {
        textFormat: Text.PlainText
        text: AppAyarlari.metin.mail_guncelle_baslik
        padding: 20
        bottomPadding: 8
        font.bold: true
        font.pixelSize: 18
        wrapMode: Text.WordWrap
        color: Renkler.metin
    }
    contentItem: ColumnLayout {
        spacing: 12
        Label {
            textFormat: Text.PlainText
            text: AppAyarlari.metin.mail_guncelle_not
            wrapMode: Text.WordWrap
            font.pixelSize: 12
            color: Renkler.altYazi
            Layout.fillWidth: true
        }
        MetinAlani {
            id: alan
            objectName: "yeniEposta"
            text: d.eposta
            placeholderText: AppAyarlari.metin.yeni_eposta_ipucu
            Accessible.name: AppAyarlari.metin.yeni_eposta_ipucu
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            selectByMouse: true
            Layout.fillWidth: true
            Keys.onReturnPressed: d.kaydetVeKapat()
            Keys.onEnterPressed: d.kaydetVeKapat()
        }
    }
    footer: Item {
        implicitHeight: 60
        RowLayout {
            anchors.fill: parent
            anchors.rightMargin: 16
            spacing: 8
            Item { Layout.fillWidth: true }
            Button {
                id: iptal
                Accessible.onPressAction: if (enabled) clicked()
                objectName: "iptalDugmesi"
                flat: true
                text: AppAyarlari.metin.kullanici_iptal
                Accessible.name: text
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                OdakHalkasi { goster: iptal.visualFocus; yaricap: 4; anchors.margins: 4 }
                font.capitalization: Font.MixedCase
                Material.foreground: Renkler.baslik
                onClicked: d.close()
            }
            DolguButon {
                objectName: "kaydetDugmesi"
                text: AppAyarlari.metin.kaydet_ve_sifirla
                implicitHeight: 40
                onClicked: d.kaydetVeKapat()
            }
        }
    }
}
