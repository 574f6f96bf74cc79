import QtQuick
import Quillbox

// The panel's material: a fill of the backdrop colour. An X11 client cannot blur what lies
// behind its window, so the fill is nearly opaque where the window is translucent, and opaque
// where it is not (no compositor).
Rectangle {
    readonly property bool translucent: Window.window !== null && Window.window.color.a < 1

    color: Theme.backdrop
    opacity: translucent ? 0.92 : 1
}
