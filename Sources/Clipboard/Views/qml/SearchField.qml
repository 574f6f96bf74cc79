import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillbox

// The panel's search field: a magnifying glass, the text field that edits the view model's
// query and keeps the typing focus, and a clear button while there is a query. It handles no
// keys of its own: the panel's key handler sees every key first, and answers the paste shortcuts
// with the clipboard's text as the program last read it, since the field's own paste would wait
// for the clipboard's owner.
Rectangle {
    id: field

    required property HistoryViewModel viewModel
    // The text field; it holds the window's active focus while the panel is open.
    readonly property alias input: input

    implicitHeight: 34
    radius: 10
    color: Theme.wellFill

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 11
        anchors.rightMargin: 11
        spacing: 8

        Symbol {
            name: "magnifyingglass"
            size: 13
            font.weight: Font.DemiBold
            color: Theme.text3
            Layout.alignment: Qt.AlignVCenter
        }

        TextField {
            id: input

            objectName: "searchInput"
            focus: true
            padding: 0
            topInset: 0
            bottomInset: 0
            leftInset: 0
            rightInset: 0
            background: null
            placeholderText: qsTr("Search clipboard…")
            placeholderTextColor: Theme.text3
            font: Theme.body
            color: Theme.text1
            selectionColor: Theme.brand
            selectedTextColor: "white"
            selectByMouse: true
            text: field.viewModel.query
            onTextEdited: field.viewModel.query = text
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter

            // A middle click would paste the primary selection, waiting for its owner.
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.MiddleButton
                cursorShape: Qt.IBeamCursor
            }

            Connections {
                target: field.viewModel

                function onSearchPasteRequested(text) {
                    input.remove(input.selectionStart, input.selectionEnd);
                    input.insert(input.cursorPosition, text);
                    field.viewModel.query = input.text;
                }
            }
        }

        Symbol {
            objectName: "clearSearch"
            visible: field.viewModel.query !== ""
            name: "xmark.circle.fill"
            size: 13
            color: Theme.text3
            Layout.alignment: Qt.AlignVCenter
            Accessible.ignored: false
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Clear search")

            TapHandler {
                gesturePolicy: TapHandler.ReleaseWithinBounds
                onTapped: field.viewModel.query = ""
            }
        }
    }
}
