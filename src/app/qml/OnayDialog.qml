import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zuvek

// A destructive action's question: a cancel text button and a coloured action button.
// Only the action button confirms; closing the dialog any other way counts as cancel.
Dialog {
    id: d
    property string baslik
    property string soru
    property string iptalMetni: AppAyarlari.t("iptal")
    property string aksiyonMetni
    property color aksiyonRenk: "#F44336"
    signal answered(string result)
    property string _result: "dismissed"

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 320, 400)
    modal: true
    title: baslik
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    contentItem: Label {
        text: d.soru
        wrapMode: Text.WordWrap
    }
    footer: Item {
      implicitHeight: 60
      RowLayout {
        anchors.fill: parent
        anchors.rightMargin: 16
        spacing: 8
        Item { Layout.fillWidth: true }
        Button {
            flat: true
            text: d.iptalMetni
            font.capitalization: Font.MixedCase
            onClicked: { d._result = "cancel"; d.close() }
        }
        Button {
            text: d.aksiyonMetni
            font.capitalization: Font.MixedCase
            Material.background: d.aksiyonRenk
            Material.foreground: "white"
            onClicked: { d._result = "confirm"; d.close() }
        }
      }
    }
    onClosed: { answered(_result); destroy() }
}
