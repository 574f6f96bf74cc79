import QtQuick
import Quillbox

// One smart action of the preview: its symbol in the clip type's tint and its label on a rounded
// fill that fades under the pointer. A click runs `clicked`; the chip takes no keyboard focus.
Item {
    id: chip

    property string label
    property string symbol
    property color tint: Theme.text1
    property bool focused
    readonly property bool hovering: hover.hovered

    signal clicked

    implicitWidth: content.implicitWidth + 20
    implicitHeight: 26
    // Pressed, hovered and released only inside the rounded fill.
    containmentMask: RoundedMask {
        width: chip.width
        height: chip.height
        radius: 8
    }

    Accessible.role: Accessible.Button
    Accessible.name: label

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: chip.hovering ? Theme.hoverFill : Theme.chip
    }

    Row {
        id: content

        anchors.centerIn: parent
        spacing: 6

        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            name: chip.symbol
            size: 11
            font.weight: Font.DemiBold
            color: chip.tint
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.label
            textFormat: Text.PlainText
            font: Theme.captionStrong
            color: Theme.text1
            maximumLineCount: 1
            Accessible.ignored: true
        }
    }

    FocusRing {
        active: chip.focused
        cornerRadius: 11
    }

    HoverHandler {
        id: hover
    }

    TapHandler {
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: chip.clicked()
    }
}
