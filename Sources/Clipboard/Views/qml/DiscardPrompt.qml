import QtQuick
import QtQuick.Controls
import Quillbox

// The prompt before unsaved annotations are thrown away, modal over the editor. Return and
// Escape reach it through the editor's key handling (Discard and Keep Editing); its buttons take
// no keyboard focus.
Popup {
    id: prompt

    property EditorModel model

    modal: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: parent
    padding: 20

    Overlay.modal: Rectangle {
        color: EditorTheme.scrim
    }

    background: Rectangle {
        color: EditorTheme.raised
        radius: 12
        border.color: EditorTheme.hair
        border.width: 1
    }

    contentItem: Column {
        spacing: 8
        Accessible.role: Accessible.Dialog
        Accessible.name: title.text

        Text {
            id: title

            text: qsTr("Discard annotations?")
            textFormat: Text.PlainText
            font: Theme.title
            color: EditorTheme.text1
        }

        Text {
            text: qsTr("Your changes to this picture will be lost.")
            textFormat: Text.PlainText
            font: Theme.body
            color: EditorTheme.text2
        }

        Item {
            width: 1
            height: 8
        }

        Row {
            anchors.right: parent.right
            spacing: 8

            EditorButton {
                objectName: "keepEditing"
                text: qsTr("Keep Editing")
                tip: qsTr("Keep Editing (⎋)")
                description: qsTr("Closes this prompt and keeps your changes")
                selected: true
                onClicked: prompt.model.keepEditing()
            }

            EditorButton {
                objectName: "discard"
                text: qsTr("Discard")
                tip: qsTr("Discard (⏎)")
                description: qsTr("Throws away your changes to this picture")
                prominent: true
                onClicked: prompt.model.confirmDiscard()
            }
        }
    }
}
