import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zuvek.Ui
import Zuvek.Ui.Views

// Shown in place of the app when its data could not be opened: which file, why, and what
// to do. The file was not changed.
ApplicationWindow {
    id: pencere
    objectName: "AcilisHatasi"
    property string ayrinti
    width: 420
    height: 560
    visible: true
    title: AppAyarlari.metin.uygulama_adi
    Material.theme: Material.Light
    color: "#F5F6FA"

    ColumnLayout {
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 14
        Ikon { ad: "error_outline"; boyut: 56; color: Renkler.hata; Layout.alignment: Qt.AlignHCenter }
        Label {
            textFormat: Text.PlainText
            text: AppAyarlari.metin.acilis_hatasi_baslik
            font.bold: true
            font.pixelSize: 20
            color: "#2B3480"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        Label {
            textFormat: Text.PlainText
            text: AppAyarlari.metin.acilis_hatasi_aciklama
            color: "#424242"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        // The file and the reason, selectable so that it can be copied into a report.
        TextArea {
            objectName: "ayrinti"
            Accessible.name: AppAyarlari.metin.acilis_hatasi_baslik
            textFormat: TextEdit.PlainText
            text: pencere.ayrinti
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font.pixelSize: 12
            color: "#616161"
            Layout.fillWidth: true
        }
        DolguButon {
            text: AppAyarlari.metin.kapat
            Layout.alignment: Qt.AlignHCenter
            focus: true
            onClicked: Qt.quit()
        }
    }
}
