import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvek.Ui
import Zuvek.Ui.Views

// The frame of the sign-in, sign-up, verification and password reset screens: the logo on white
// above (optionally with a back arrow on the left), a brand-blue panel with rounded top
// corners below holding the screen's column. Fixed colours: these screens do not follow
// the dark theme.
Item {
    id: cerceve
    // Share of the height taken by the white area above the panel.
    property real ustOran: 1 / 6
    property bool geriOk: true
    // The panel's content scrolls when it does not fit (a small window, English texts).
    default property alias icerik: kolon.data
    // For tests and the keyboard: the back arrow.
    readonly property Item geriButonu: geriYeri.item

    Rectangle { anchors.fill: parent; color: "white" }

    Item {
        id: ust
        width: parent.width
        height: Math.max(72, parent.height * cerceve.ustOran)
        Logo {
            anchors.centerIn: parent
            height: Math.min(parent.height * 0.7, 160)
            width: height
        }
        // Made only on the screens that show it: the sign-in screen, the start's first one, has none.
        Loader {
            id: geriYeri
            active: cerceve.geriOk
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: ToolButton {
                id: geri
                Accessible.onPressAction: if (enabled) clicked()
                focusPolicy: Qt.StrongFocus
                contentItem: Ikon { ad: "arrow_back"; color: "#2B3480" }
                background: Rectangle {
                    implicitWidth: 44; implicitHeight: 44; radius: 22
                    color: geri.down ? "#E8EAF6" : "transparent"
                    border.width: geri.visualFocus ? 2 : 0
                    border.color: "#5B6FD4"
                }
                Accessible.name: AppAyarlari.metin.geri_don
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                onClicked: Nav.pop()
            }
        }
    }

    Rectangle {
        id: panel
        anchors.top: ust.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        color: "#2B3480"
        radius: 30
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: parent.radius; color: parent.color }

        Flickable {
            id: kaydirma
            anchors.fill: parent
            anchors.topMargin: 28
            anchors.bottomMargin: 20
            contentHeight: Math.max(kolon.implicitHeight, height)
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: kaydirma.contentHeight > kaydirma.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }
            ColumnLayout {
                id: kolon
                x: 24
                width: kaydirma.width - 48
                height: kaydirma.contentHeight
                spacing: 0
            }
        }
    }
}
