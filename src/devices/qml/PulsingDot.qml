import QtQuick
import Zuvek.Ui.Views

// A small green dot whose opacity breathes from 0.4 to 1 and back, one second each way,
// while it is shown: hidden, or on a screen below the top one, it stands still. It moves in
// twenty steps a second rather than a step a frame: each step repaints the window, and on a
// window drawn without a GPU every frame costs a share of a core, for a change of a small
// dot the eye does not tell apart from a smoother one.
Rectangle {
    id: dot
    width: 10; height: 10; radius: 5
    color: Renkler.basari
    // 0…39 over two seconds: 20 steps up, 20 down.
    property int adim: 0
    opacity: 0.4 + 0.6 * (adim <= 20 ? adim : 40 - adim) / 20
    Timer {
        interval: 50
        repeat: true
        running: dot.visible
        onTriggered: dot.adim = (dot.adim + 1) % 40
    }
}
