import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvek.Ui
import Zuvek.Ui.Views

// One device row of the dashboard; its device's live state comes from the list's row.
Rectangle {
    id: row
    objectName: "cihazSatiri_" + cihazKod
    // The link's code, name and access level (the list model applies the defaults).
    property string cihazKod
    property string cihazIsim
    property string cihazErisim
    // The device is online, as the list's row follows it.
    property bool cihazOnline
    readonly property color durumRenk: row.cihazOnline ? Renkler.basari : Renkler.hata
    implicitHeight: 68
    radius: 14
    color: Renkler.kart
    function ac() {
        Nav.git(Nav.CihazDetay, { kod: row.cihazKod, isim: row.cihazIsim, erisim: row.cihazErisim })
    }
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: cihazIsim
    Accessible.description: row.cihazOnline ? AppAyarlari.metin.online : AppAyarlari.metin.offline
    Accessible.onPressAction: ac()
    Keys.onReturnPressed: ac()
    Keys.onEnterPressed: ac()
    Keys.onSpacePressed: ac()
    OdakHalkasi { goster: row.activeFocus; yaricap: row.radius }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 12
        Rectangle {
            width: 44; height: 44; radius: 12
            color: row.cihazOnline ? Qt.rgba(0.298, 0.686, 0.314, 0.1) : Qt.rgba(0.169, 0.204, 0.502, 0.1)
            Ikon { anchors.centerIn: parent; ad: "devices"; color: row.cihazOnline ? Renkler.basari : Renkler.markaYazi; boyut: 22 }
        }
        Label {
            textFormat: Text.PlainText
            text: row.cihazIsim
            font.pixelSize: 15
            font.weight: 600
            color: Renkler.baslik
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
        Rectangle { width: 8; height: 8; radius: 4; color: row.durumRenk }
        Label { textFormat: Text.PlainText; text: row.cihazOnline ? AppAyarlari.metin.durum_online : AppAyarlari.metin.durum_offline; color: row.durumRenk; font.pixelSize: 12; font.weight: 600 }
        Ikon { ad: "arrow_forward_ios"; boyut: 14; color: Renkler.altYazi }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: row.ac()
    }
}
