import QtQuick
import QtQuick.Controls
import Zuvek.Ui

// Bottom messages of the message route (MesajYolu): each shows for its duration (four
// seconds unless the message says otherwise); a new one waits until the one showing has
// gone. The route outlives the screens, so a message whose screen is gone still shows. Styles: SnackStil.Yuvarlak (floating, corners 10), Kare (floating, square),
// Serit (a strip along the bottom edge).
// A message covers nothing: it sits above the screen's own bottom bar (`altCubuk`, the
// height of that bar), and while messages show, `yer` is the room it takes there, which
// the window leaves free of the screen's content.
Item {
    id: host
    anchors.fill: parent
    property var queue: []
    property bool showing: false
    property int duration: 4000
    property real altCubuk: 0
    readonly property real yer: showing ? box.height + (box.strip ? 0 : 2 * box.kenar) : 0

    Connections {
        target: MesajYolu
        function onGoster(metin, tur, stil, sureMs) { host.show(metin, tur, stil, sureMs) }
    }

    // `kind`: the message's MesajTur, which picks its colours from the theme.
    function show(text, kind, style, duration) {
        queue.push({ text: text, kind: kind, style: style === undefined ? SnackStil.Yuvarlak : style,
                     duration: duration === undefined ? host.duration : duration })
        if (!showing) next()
    }
    // Drops the message showing and the ones waiting (the screenshot tour between shots).
    function temizle() {
        queue = []
        timer.stop()
        gap.stop()
        box.opacity = 0
        showing = false
    }
    function next() {
        if (queue.length === 0) { showing = false; return }
        const m = queue.shift()
        label.text = m.text
        box.tur = m.kind
        box.style = m.style
        showing = true
        box.opacity = 1
        timer.interval = m.duration
        timer.restart()
    }

    Rectangle {
        id: box
        objectName: "mesajKutusu"
        readonly property real kenar: 16
        property int tur: MesajTur.Hata
        color: Renkler.mesajRengi(tur)
        property int style: SnackStil.Yuvarlak
        readonly property bool strip: style === SnackStil.Serit
        visible: opacity > 0
        opacity: 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
        radius: style === SnackStil.Yuvarlak ? 10 : (style === SnackStil.Kare ? 4 : 0)
        anchors.bottom: parent.bottom
        anchors.bottomMargin: host.altCubuk + (strip ? 0 : kenar)
        anchors.horizontalCenter: parent.horizontalCenter
        width: strip ? parent.width : parent.width - 2 * kenar
        height: label.implicitHeight + 28
        Label {
            textFormat: Text.PlainText
            id: label
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
            color: Renkler.mesajMetinRengi(box.tur)
            font.pixelSize: 14
        }
    }
    Timer {
        id: timer
        onTriggered: { box.opacity = 0; gap.start() }
    }
    Timer { id: gap; interval: 200; onTriggered: host.next() }
}
