import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvek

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
        ToolButton {
            contentItem: Ikon { ad: "arrow_back"; color: bar.onPlan }
            onClicked: Nav.pop()
            Accessible.name: AppAyarlari.metin.geri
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
