import QtQuick
import QtQuick.Controls

// A sheet that slides up from the bottom edge and holds one screen piece; a piece taller than
// 90 % of the window scrolls, clear of the scroll bar.
Popup {
    id: sheet
    property Component content
    property var contentProperties: ({})
    parent: Overlay.overlay
    x: 0
    y: parent ? parent.height - height : 0
    width: parent ? parent.width : 0
    height: Math.min(loader.implicitHeight + 24, parent ? parent.height * 0.9 : 600)
    modal: true
    // The keyboard goes into the sheet (Tab walks its rows, Escape closes it).
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: destroy()

    enter: Transition { NumberAnimation { property: "y"; from: sheet.parent.height; to: sheet.parent.height - sheet.height; duration: 200; easing.type: Easing.OutCubic } }
    exit: Transition { NumberAnimation { property: "y"; to: sheet.parent.height; duration: 150 } }

    // The style's dimming, in the theme's moving colour.
    Overlay.modal: Rectangle {
        color: Renkler.karartma
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }

    background: Rectangle {
        color: Renkler.kart
        radius: 20
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: parent.radius; color: parent.color }
        // The handle bar: grey 300 on the light sheet, white at 24 % on the dark one.
        Rectangle { objectName: "tutamac"; width: 40; height: 4; radius: 2; color: Renkler.gecis("#E0E0E0", "#3DFFFFFF"); anchors.horizontalCenter: parent.horizontalCenter; y: 10 }
    }
    contentItem: Flickable {
        id: kaydirma
        readonly property bool tasiyor: loader.implicitHeight > height + 0.5
        contentWidth: width
        contentHeight: loader.height
        clip: true
        interactive: tasiyor
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { id: cubuk; policy: kaydirma.tasiyor ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }
        Loader {
            id: loader
            width: kaydirma.width - (kaydirma.tasiyor ? cubuk.width : 0)
            height: Math.max(implicitHeight, kaydirma.height)
            sourceComponent: sheet.content
            onLoaded: {
                for (const k in sheet.contentProperties) item[k] = sheet.contentProperties[k]
                if (item.hasOwnProperty("sheet")) item.sheet = sheet
            }
        }
    }
}
