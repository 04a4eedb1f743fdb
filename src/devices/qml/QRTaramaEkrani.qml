import QtQuick
import QtQuick.Controls
import Zuvek

// Reads a device code from the camera (filled in once the scanner exists).
Page {
    objectName: "QRTaramaEkrani"
    background: Rectangle { color: "black" }
    header: UstCubuk { baslik: "QR Kod Tara"; arkaPlan: "black"; onPlan: "white" }
    Button {
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottomMargin: 24
        flat: true
        text: "Manuel Kod Gir"
        font.capitalization: Font.MixedCase
        onClicked: Nav.replace(Qt.resolvedUrl("CihazEkleEkrani.qml"), { ilkKod: "" })
    }
}
