import QtQuick
import Quillbox

// The keyboard focus ring of a control, drawn by the panel itself since the panel's focus lives
// in its view model. Put it inside the control: its 2-point line runs 2 to 4 points outside the
// control's bounds, takes no space in the layout and is only shown or hidden.
Rectangle {
    property bool active: false
    // The control's own corner radius; the ring's line is centred 3 points outside that shape.
    property real cornerRadius: 0

    anchors.fill: parent
    anchors.margins: -4
    radius: cornerRadius + 1
    color: "transparent"
    border.width: 2
    border.color: Theme.focusRing
    opacity: active ? 1 : 0
    z: 1
    Accessible.ignored: true
}
