import QtQuick
import Quillbox

// The preview's item button: a label (a symbol, a text or both) on a filled rounded rectangle,
// 34 points high, 34 × 34 when `square`, brand-filled when `prominent`. It is fainter under the
// pointer, and each press and release animates its opacity and scale. A click counts when it is
// released on the rounded rectangle, wherever the pointer went meanwhile; outside it nothing
// reacts. It takes no keyboard focus, so typed text keeps going to the search field.
Item {
    id: button

    property bool prominent: false
    property bool square: false
    property string text
    property string symbol
    property color symbolColor: Theme.text1
    readonly property bool hovering: hover.hovered
    readonly property bool pressed: tap.pressed

    signal clicked

    implicitWidth: square ? 34 : label.implicitWidth + 26
    implicitHeight: 34
    containmentMask: RoundedMask {
        width: button.width
        height: button.height
        radius: 9
    }
    opacity: pressed ? 0.85 : 1
    scale: pressed ? 0.97 : 1

    Behavior on opacity {
        NumberAnimation {
            duration: Theme.quickDuration
            easing: Theme.quick
        }
    }
    Behavior on scale {
        NumberAnimation {
            duration: Theme.quickDuration
            easing: Theme.quick
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 9
        color: button.prominent ? (button.hovering ? Qt.rgba(Theme.brand.r, Theme.brand.g, Theme.brand.b, 0.88)
                                                   : Theme.brand)
                                : (button.hovering ? Theme.hoverFill : Theme.chip)
    }

    Row {
        id: label

        anchors.centerIn: parent
        spacing: 6

        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.symbol !== ""
            name: button.symbol
            size: 13
            color: button.symbolColor
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.text !== ""
            text: button.text
            textFormat: Text.PlainText
            font: Theme.title
            color: Theme.text1
        }
    }

    HoverHandler {
        id: hover
    }

    TapHandler {
        id: tap

        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: button.clicked()
    }
}
