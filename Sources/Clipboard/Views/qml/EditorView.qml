import QtQuick
import Quillbox

// The editor window's content, made afresh for every editing session: the toolbar, the canvas
// with the in-place text field, the hint bar, and the discard prompt while `promptVisible`.
// Light or dark as the desktop is, unlike the panel.
Rectangle {
    id: root

    required property EditorModel model
    property bool promptVisible: false
    readonly property bool menuOpen: toolbar.menuOpen
    readonly property var toolHints: [
        qsTr("Drag the edges to crop, or inside to move the crop"),
        qsTr("Drag to draw an arrow"),
        qsTr("Drag to draw a rectangle"),
        qsTr("Click to add text, double-click text to edit it"),
        qsTr("Drag to highlight"),
        qsTr("Drag to pixelate"),
        qsTr("Click to number a step")
    ]

    color: EditorTheme.backdrop

    EditorToolbar {
        id: toolbar

        objectName: "toolbar"
        model: root.model
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        visible: root.model.hasSession
    }

    AnnotationCanvas {
        id: canvas

        objectName: "canvas"
        model: root.model
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: toolbar.bottom
        anchors.bottom: hintBar.top
        Accessible.role: Accessible.Graphic
        Accessible.name: qsTr("Picture to annotate")

        Repeater {
            model: canvas.textFieldKeys

            EditorTextField {
                objectName: "textField"
                surface: canvas
            }
        }
    }

    Text {
        id: hintBar

        objectName: "hint"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 28
        leftPadding: 12
        rightPadding: 12
        verticalAlignment: Text.AlignVCenter
        visible: root.model.hasSession
        text: root.model.isEditingText ? qsTr("Type text · esc to finish")
                                       : qsTr("%1 · esc to close").arg(root.toolHints[root.model.tool])
        textFormat: Text.PlainText
        font: Theme.caption
        color: EditorTheme.text3
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    DiscardPrompt {
        objectName: "prompt"
        model: root.model
        visible: root.promptVisible
    }
}
