import QtQuick
import QtQuick.Controls
import Quillbox

// A control of the editor's toolbar and prompt: a symbol, a text or a swatch on a rounded
// rectangle, highlighted while `selected`, filled with the desktop's accent when `prominent`,
// faint while disabled.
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

    readonly property color ink: prominent ? EditorTheme.accentText : EditorTheme.text1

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
        color: button.prominent ? (hover.hovered ? Qt.rgba(EditorTheme.accent.r, EditorTheme.accent.g,
                                                           EditorTheme.accent.b, 0.88)
                                                 : EditorTheme.accent)
                                : button.selected ? EditorTheme.selectedFill
                                                  : (hover.hovered ? EditorTheme.hoverFill : "transparent")
        border.width: button.selected ? 1 : 0
        border.color: EditorTheme.hair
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
            color: button.ink
        }

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.swatch.a > 0
            width: button.swatchDiameter
            height: width
            radius: width / 2
            color: button.swatch
            border.color: EditorTheme.hair
            border.width: 1
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.text !== ""
            text: button.text
            textFormat: Text.PlainText
            font: Theme.title
            color: button.ink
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
        fill: EditorTheme.raised
        ink: EditorTheme.text1
        edge: EditorTheme.hair
        visible: hover.hovered && button.tip !== "" && button.showsTip
        text: button.tip
        delay: 600
    }
}
