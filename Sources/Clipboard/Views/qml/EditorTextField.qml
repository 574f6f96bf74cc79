import QtQuick
import Quillbox

// The in-place text field over the box of the text annotation being typed into. It is laid out
// at picture size with the core's font, padding and line height, and scaled to the canvas, so the
// typed text sits exactly where the finished picture draws it; the box under it is painted by the
// canvas. Every change of its text replaces the annotation's text. Its undo history is its own
// and starts empty; Return starts a new line, and lines never wrap. The editor tells the editing
// shortcuts by key position and hands them to the field; it answers the paste shortcuts with the
// clipboard's text as the program last read it, since the field's own paste would wait for the
// clipboard's owner.
TextEdit {
    id: field

    property AnnotationCanvas surface
    property bool ready: false

    x: surface.textFieldPosition.x
    y: surface.textFieldPosition.y
    width: surface.textBoxSize.width
    height: surface.textBoxSize.height
    transformOrigin: Item.TopLeft
    scale: surface.viewScale
    font: surface.textFont
    leftPadding: surface.textPadding.width
    rightPadding: surface.textPadding.width
    topPadding: surface.textPadding.height
    bottomPadding: surface.textPadding.height
    color: surface.textColor
    selectionColor: Qt.rgba(color.r, color.g, color.b, 0.3)
    selectedTextColor: color
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.NoWrap
    selectByMouse: true
    persistentSelection: false

    // One screen pixel wide, in the text's colour.
    cursorDelegate: Rectangle {
        width: 1 / Math.max(field.scale, 0.01)
        color: field.color
    }

    Accessible.name: qsTr("Text annotation")

    // A middle click would paste the primary selection, waiting for its owner.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.MiddleButton
        cursorShape: Qt.IBeamCursor
    }

    Connections {
        target: field.surface ? field.surface.model : null

        function onTextFieldPasteRequested(text) {
            field.remove(field.selectionStart, field.selectionEnd);
            field.insert(field.cursorPosition, text);
        }

        function onTextFieldCommandRequested(command) {
            switch (command) {
            case EditorModel.SelectAll:
                field.selectAll();
                break;
            case EditorModel.Cut:
                field.cut();
                break;
            case EditorModel.Copy:
                field.copy();
                break;
            case EditorModel.Undo:
                field.undo();
                break;
            case EditorModel.Redo:
                field.redo();
                break;
            }
        }
    }

    Component.onCompleted: {
        text = surface.editingText();
        surface.prepareTextField(textDocument);
        cursorPosition = length;
        forceActiveFocus();
        ready = true;
    }
    onTextChanged: {
        if (ready)
            surface.setEditingText(text);
    }
}
