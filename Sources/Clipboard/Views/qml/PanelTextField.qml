import QtQuick
import QtQuick.Controls
import Quillbox

// A text field of the panel in its dark colours, without a frame of its own. It never reads the
// clipboard itself, which would wait for the clipboard's owner: the panel's key handler answers
// the paste shortcuts with the text the program last read, which the field pastes while it holds
// the typing focus, and a middle click (the primary selection's paste) does nothing.
TextField {
    id: input

    required property HistoryViewModel viewModel

    padding: 0
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0
    background: null
    placeholderTextColor: Theme.text3
    font: Theme.body
    color: Theme.text1
    selectionColor: Theme.brand
    selectedTextColor: "white"
    selectByMouse: true

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.MiddleButton
        cursorShape: Qt.IBeamCursor
    }

    Connections {
        target: input.viewModel

        function onFieldPasteRequested(text) {
            if (!input.activeFocus)
                return;
            input.remove(input.selectionStart, input.selectionEnd);
            input.insert(input.cursorPosition, text);
            input.textEdited();
        }
    }
}
