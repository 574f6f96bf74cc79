import QtQuick
import Quillbox

// The editor's toolbar: the seven tools, the colour and size menus, and Save, Copy and Paste at
// the right end. What it shows comes from the model after each change: the selected tool, the
// colour and size with their check marks, tools and menus off while the discard prompt is up,
// the exits off while a finish is in flight or the prompt is up.
Rectangle {
    id: bar

    property EditorModel model
    readonly property bool menuOpen: colorMenu.opened || sizeMenu.opened
    readonly property bool controlsEnabled: model !== null && model.controlsEnabled
    readonly property bool exitsEnabled: model !== null && model.exitsEnabled
    readonly property var tools: [
        { label: qsTr("Crop"), symbol: "crop", letter: "C" },
        { label: qsTr("Arrow"), symbol: "arrow.up.right", letter: "A" },
        { label: qsTr("Rectangle"), symbol: "rectangle", letter: "R" },
        { label: qsTr("Text"), symbol: "textformat", letter: "T" },
        { label: qsTr("Highlighter"), symbol: "highlighter", letter: "H" },
        { label: qsTr("Pixelate"), symbol: "checkerboard.rectangle", letter: "P" },
        { label: qsTr("Counter"), symbol: "1.circle", letter: "N" }
    ]
    readonly property var sizes: [
        { name: qsTr("Small"), color: EditorTheme.text1, diameter: 5 },
        { name: qsTr("Medium"), color: EditorTheme.text1, diameter: 9 },
        { name: qsTr("Large"), color: EditorTheme.text1, diameter: 13 }
    ]
    readonly property var colors: bar.model ? bar.model.palette.map(c => ({ name: c.name, color: c.color, diameter: 14 })) : []

    implicitHeight: 40
    color: EditorTheme.raised

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: EditorTheme.hair
    }

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Repeater {
            model: bar.tools

            EditorButton {
                required property var modelData
                required property int index

                objectName: "tool" + index
                symbol: modelData.symbol
                tip: modelData.label + " (" + modelData.letter + ")"
                selected: bar.model !== null && bar.model.tool === index
                enabled: bar.controlsEnabled
                onClicked: bar.model.chooseTool(index)
            }
        }

        Item {
            width: 10
            height: 1
        }

        EditorButton {
            id: colorButton

            objectName: "color"
            readonly property var current: bar.colors[bar.model ? bar.model.colorIndex : 0]
            swatch: current ? current.color : "transparent"
            swatchDiameter: 14
            tip: qsTr("Color: %1").arg(current ? current.name : "")
            enabled: bar.controlsEnabled
            showsTip: !colorMenu.visible
            onClicked: colorMenu.open()

            EditorMenu {
                id: colorMenu

                objectName: "menu"

                y: parent.height + 4
                entries: bar.colors
                markedIndex: bar.model ? bar.model.colorIndex : -1
                onChosen: index => bar.model.chooseColor(index)
            }
        }

        EditorButton {
            objectName: "size"
            readonly property var current: bar.sizes[bar.model ? bar.model.sizeIndex : 1]
            swatch: EditorTheme.text1
            swatchDiameter: current.diameter
            tip: qsTr("Size: %1").arg(current.name)
            enabled: bar.controlsEnabled
            showsTip: !sizeMenu.visible
            onClicked: sizeMenu.open()

            EditorMenu {
                id: sizeMenu

                objectName: "menu"

                y: parent.height + 4
                entries: bar.sizes
                markedIndex: bar.model ? bar.model.sizeIndex : -1
                onChosen: index => bar.model.chooseSize(index)
            }
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6

        EditorButton {
            objectName: "save"
            text: qsTr("Save")
            tip: qsTr("Save (Ctrl S)")
            description: qsTr("Adds the picture to history as a new item")
            enabled: bar.exitsEnabled
            onClicked: bar.model.requestExit(EditorExit.Save)
        }

        EditorButton {
            objectName: "copy"
            text: qsTr("Copy")
            tip: qsTr("Copy (Ctrl C)")
            description: qsTr("Adds the picture to history and copies it")
            enabled: bar.exitsEnabled
            onClicked: bar.model.requestExit(EditorExit.Copy)
        }

        EditorButton {
            objectName: "paste"
            text: qsTr("Paste")
            tip: qsTr("Paste (Ctrl ⏎)")
            description: qsTr("Adds the picture to history and pastes it into the frontmost app")
            prominent: true
            enabled: bar.exitsEnabled
            onClicked: bar.model.requestExit(EditorExit.Paste)
        }
    }
}
