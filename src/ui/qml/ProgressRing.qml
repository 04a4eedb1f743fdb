import QtQuick

// A small spinning ring (a 20 by 20 arc, stroke 2) used in place of a busy button's label.
// It spins only while it is shown: a ring on a hidden item or a screen below the top one
// stands still.
Item {
    id: ring
    property color color: "#2B3480"
    property bool running: true
    property real stroke: 2
    implicitWidth: 20
    implicitHeight: 20
    onColorChanged: canvas.requestPaint()

    Canvas {
        id: canvas
        anchors.fill: parent
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.strokeStyle = ring.color
            ctx.lineWidth = ring.stroke
            ctx.lineCap = "round"
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, Math.min(width, height) / 2 - ring.stroke, 0, Math.PI * 1.5)
            ctx.stroke()
        }
    }
    RotationAnimator on rotation {
        from: 0; to: 360; duration: 900; loops: Animation.Infinite; running: ring.running && ring.visible
    }
}
