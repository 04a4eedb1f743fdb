import QtQuick
import Zuvek.Ui.Views

// A small green dot whose opacity breathes from 0.4 to 1 and back, one second each way.
Rectangle {
    width: 10; height: 10; radius: 5
    color: Renkler.basari
    SequentialAnimation on opacity {
        id: anim
        loops: Animation.Infinite
        running: true
        NumberAnimation { from: 0.4; to: 1.0; duration: 1000 }
        NumberAnimation { from: 1.0; to: 0.4; duration: 1000 }
    }
}
