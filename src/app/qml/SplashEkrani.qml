import QtQuick
import Zuvek.Ui

// Brand-coloured screen with the logo, shown until the first sign-in state event.
Rectangle {
    color: "#2B3480"
    // Announced as a page named after the program.
    Accessible.role: Accessible.PageTab
    Accessible.name: AppAyarlari.metin.uygulama_adi

    Image {
        anchors.centerIn: parent
        width: Math.min(parent.width, parent.height) * 0.4
        height: width
        source: "qrc:/qt/qml/Zuvek/Ui/Views/assets/images/zuvek_logo.png"
        sourceSize.width: 512
        sourceSize.height: 512
        fillMode: Image.PreserveAspectFit
        smooth: true
    }
}
