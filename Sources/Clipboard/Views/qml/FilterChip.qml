import QtQuick
import Quillbox

// One filter chip of the panel's header: its caption and count on a capsule, brand-filled while
// its filter is the current one, fainter under the pointer otherwise. A click runs `clicked` when
// it is released on the capsule, wherever the pointer went meanwhile; outside the capsule nothing
// reacts. The chip takes no keyboard focus and reports its frame under `focusKey`.
Item {
    id: chip

    property string label
    property int count
    property bool active
    property bool focused
    property string focusKey
    property FocusFrames focusFrames
    readonly property bool hovering: hover.hovered

    signal clicked

    implicitWidth: content.implicitWidth + 20
    implicitHeight: 24
    containmentMask: RoundedMask {
        width: chip.width
        height: chip.height
        radius: chip.height / 2
    }

    Accessible.role: Accessible.Button
    Accessible.name: PanelDisplay.chipAccessibilityLabel(label, count)
    Accessible.selected: active

    // The resting fill follows the pointer at once; only a change of the current filter fades
    // the brand fill in or out.
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: chip.hovering ? Theme.hoverFill : Theme.chip
    }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Theme.brand
        opacity: chip.active ? 1 : 0

        Behavior on opacity {
            enabled: !Theme.reduceMotion

            NumberAnimation {
                duration: Theme.springDuration
                easing: Theme.spring
            }
        }
    }

    // The caption and the count: their colours fade with the brand fill.
    component ChipText: Text {
        textFormat: Text.PlainText
        font: Theme.captionStrong
        Accessible.ignored: true

        Behavior on color {
            enabled: !Theme.reduceMotion

            ColorAnimation {
                duration: Theme.springDuration
                easing: Theme.spring
            }
        }
    }

    Row {
        id: content

        anchors.centerIn: parent
        spacing: 5

        ChipText {
            text: chip.label
            color: chip.active ? "white" : Theme.text2
        }

        ChipText {
            objectName: "count"
            text: PanelDisplay.count(chip.count)
            color: chip.active ? Qt.rgba(1, 1, 1, 0.75) : Theme.text3
        }
    }

    FocusRing {
        active: chip.focused
        cornerRadius: 15
    }

    FocusTarget {
        frames: chip.focusFrames
        key: chip.focusKey
    }

    HoverHandler {
        id: hover
    }

    TapHandler {
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: chip.clicked()
    }
}
