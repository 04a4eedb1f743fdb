import QtQuick
import Zuvek.Ui
import Zuvek.Ui.Views

// Brand-coloured screen with the logo, shown until the first sign-in state event.
Rectangle {
    color: "#2B3480"
    // Announced as a page named after the program.
    Accessible.role: Accessible.PageTab
    Accessible.name: AppAyarlari.metin.uygulama_adi

    Logo {
        anchors.centerIn: parent
        width: Math.min(parent.width, parent.height) * 0.4
        height: width
    }
}
