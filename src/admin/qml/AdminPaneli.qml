import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvek

// The administrators' tab.
Item {
    objectName: "AdminPaneli"
    BaslikCubugu { id: baslik; width: parent.width; baslik: AppAyarlari.metin.admin_paneli }
    Label {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: AppAyarlari.metin.yakin_eklenecek
        color: Renkler.altYazi
    }
}
