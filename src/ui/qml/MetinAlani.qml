import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// The Material text field with the colours the style takes from Material.theme alone (hint
// text, disabled text, the resting underline) from Renkler, so a theme change moves them
// with the rest of the window. The text follows Material.foreground and the focused
// underline the accent, as the style's do.
TextField {
    id: control
    color: enabled ? Material.foreground : Renkler.ipucu
    placeholderTextColor: Renkler.ipucu
    // The hint is what the field asks for; a screen may name it by the label above instead.
    Accessible.name: placeholderText

    background: Rectangle {
        y: control.height - height - control.bottomPadding + 8
        implicitWidth: 120
        height: control.activeFocus || (control.enabled && control.hovered) ? 2 : 1
        color: control.activeFocus ? control.Material.accentColor
                                   : ((control.enabled && control.hovered) ? Renkler.birincilMetin : Renkler.ipucu)
    }
}
