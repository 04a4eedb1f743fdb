import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zuvek.Ui

// A destructive action's question: a cancel text button and a coloured action button.
// Only the action button confirms; closing the dialog any other way counts as cancel. The
// title and the question wrap inside the dialog, a long address (one word) included.
Dialog {
    id: d
    property string baslik
    property string soru
    property string iptalMetni: AppAyarlari.t("iptal")
    property string aksiyonMetni
    property color aksiyonRenk: Renkler.hata
    signal answered(string result)
    property string _result: "dismissed"

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 320, 400)
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle { radius: 16; color: Renkler.kart }

    // The style's dimming, in the theme's moving colour.
    Overlay.modal: Rectangle {
        color: Renkler.karartma
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }

    header: Label {
        textFormat: Text.PlainText
        text: d.baslik
        padding: 20
        bottomPadding: 8
        font.bold: true
        font.pixelSize: 18
        wrapMode: Text.Wrap
        color: Renkler.metin
    }
    contentItem: Label {
        textFormat: Text.PlainText
        text: d.soru
        wrapMode: Text.Wrap
        color: Renkler.metin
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
            objectName: "iptalButonu"
            flat: true
            text: d.iptalMetni
            Accessible.name: text
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            OdakHalkasi { goster: iptal.visualFocus; yaricap: 4; anchors.margins: 4 }
            font.capitalization: Font.MixedCase
            Material.foreground: Renkler.baslik
            onClicked: { d._result = "cancel"; d.close() }
        }
        DolguButon {
            objectName: "aksiyonButonu"
            text: d.aksiyonMetni
            renk: d.aksiyonRenk
            implicitHeight: 40
            onClicked: { d._result = "confirm"; d.close() }
        }
      }
    }
    onClosed: { answered(_result); destroy() }
}
