import QtQuick
import QtQuick.Controls
import Quillbox

// A control of the editor's toolbar and prompt: a symbol, a text or a swatch on a rounded
// rectangle, highlighted while `selected`, brand-filled when `prominent`, faint while disabled.
// It takes no keyboard focus, so keys keep going to the editor; a click counts when released
// on it. `tip` is its tooltip.
Item {
    id: button

    property string symbol
    property string text
    property string tip
    property bool selected: false
    property bool prominent: false
    // A disc drawn after the symbol (the colour and size menus); transparent draws none.
    property color swatch: "transparent"
    property real swatchDiameter: 12
    property string description
    // Off while the button's menu is open, which the tooltip would cover.
    property bool showsTip: true

    signal clicked

    implicitWidth: Math.max(32, label.implicitWidth + 20)
    implicitHeight: 28
    opacity: enabled ? 1 : 0.4

    Accessible.role: Accessible.Button
    Accessible.name: button.text !== "" ? button.text : button.tip
    Accessible.description: button.description

    Rectangle {
        anchors.fill: parent
        radius: 7
        color: button.prominent ? (hover.hovered ? Qt.rgba(Theme.brand.r, Theme.brand.g, Theme.brand.b, 0.88)
                                                 : Theme.brand)
                                : button.selected ? Qt.rgba(1, 1, 1, 0.18)
                                                  : (hover.hovered ? Theme.hoverFill : "transparent")
        border.width: button.selected ? 1 : 0
        border.color: Theme.hair
    }

    Row {
        id: label

        anchors.centerIn: parent
        spacing: 5

        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.symbol !== ""
            name: button.symbol
            size: 14
            color: Theme.text1
        }

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.swatch.a > 0
            width: button.swatchDiameter
            height: width
            radius: width / 2
            color: button.swatch
            border.color: Theme.hair
            border.width: 1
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
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: button.clicked()
    }

    DarkToolTip {
        objectName: "tip"
        visible: hover.hovered && button.tip !== "" && button.showsTip
        text: button.tip
        delay: 600
    }
}
