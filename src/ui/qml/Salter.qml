import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import Zuvek.Ui

// The Material switch with its indicator drawn by the kit: the same track, handle, shadow
// and ripple, but the colours that the style takes from Material.theme alone (off and
// disabled track and handle, the ripple) come from Renkler, so a theme change moves them
// with the rest of the window. The on colours follow the accent, as the style's do, with
// more of it in the track than the style shows, so that the track stands out on the cards.
Switch {
    id: control

    OdakHalkasi { goster: control.visualFocus; yaricap: height / 2; anchors.margins: 4 }
    // Return and a screen reader's press switch it as Space does.
    Accessible.onPressAction: if (enabled) { toggle(); toggled(); clicked() }
    Keys.onReturnPressed: { toggle(); toggled() }
    Keys.onEnterPressed: { toggle(); toggled() }

    indicator: Item {
        id: gosterge
        x: control.text ? (control.mirrored ? control.width - width - control.rightPadding : control.leftPadding) : control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        implicitWidth: 38
        implicitHeight: 32
        Material.elevation: 1

        Rectangle {
            objectName: "salterRayi"
            width: parent.width
            height: 14
            radius: height / 2
            y: parent.height / 2 - height / 2
            readonly property color vurgu: control.Material.accentColor
            color: control.enabled ? (control.checked ? Qt.rgba(vurgu.r, vurgu.g, vurgu.b, Tema.salterRayOpaklik) : Renkler.salterRayKapali)
                                   : Renkler.salterRayPasif
        }

        Rectangle {
            id: tutamak
            objectName: "salterTutamagi"
            x: Math.max(0, Math.min(parent.width - width, control.visualPosition * parent.width - (width / 2)))
            y: (parent.height - height) / 2
            width: 20
            height: 20
            radius: width / 2
            color: control.enabled ? (control.checked ? control.Material.switchCheckedHandleColor : Renkler.salterTopKapali)
                                   : Renkler.salterTopPasif
            Behavior on x {
                enabled: !control.pressed
                SmoothedAnimation { duration: 300 }
            }
            layer.enabled: gosterge.Material.elevation > 0
            layer.effect: ElevationEffect { elevation: gosterge.Material.elevation }
        }

        Ripple {
            readonly property color vurgu: control.Material.accentColor
            x: tutamak.x + tutamak.width / 2 - width / 2
            y: tutamak.y + tutamak.height / 2 - height / 2
            width: 28; height: 28
            pressed: control.pressed
            active: enabled && (control.down || control.visualFocus || control.hovered)
            color: control.checked ? Qt.rgba(vurgu.r, vurgu.g, vurgu.b, Renkler.vurguDalgaAlfa) : Renkler.dalga
        }
    }
}
