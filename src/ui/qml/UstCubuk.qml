import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvek.Ui

// A pushed screen's title bar: back arrow, bold title, optional actions on the right.
ToolBar {
    id: bar
    property string baslik
    property color arkaPlan: Renkler.appBarArkaPlan
    property color onPlan: Renkler.appBarOnPlan
    default property alias eylemler: actions.data
    implicitHeight: 56
    background: Rectangle { color: bar.arkaPlan }
    RowLayout {
        anchors.fill: parent
        spacing: 0
        IkonButon {
            objectName: "geriButonu"
            ikon: "arrow_back"
            renk: bar.onPlan
            aciklama: AppAyarlari.metin.geri_don
            onClicked: Nav.pop()
        }
        Label {
            textFormat: Text.PlainText
            text: bar.baslik
            font.pixelSize: 18
            font.bold: true
            color: bar.onPlan
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
        Row { id: actions }
    }
}
