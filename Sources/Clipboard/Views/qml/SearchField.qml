import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillbox

// The panel's search field: a magnifying glass, the text field that edits the view model's
// query and keeps the typing focus, and a clear button while there is a query. It handles no
// keys of its own (the panel's key handler sees every key first) but the copy shortcut, which
// copies `otherSelection` while the field has no selection of its own.
Rectangle {
    id: field

    required property HistoryViewModel viewModel
    // The text field; it holds the window's active focus while the panel is open.
    readonly property alias input: input
    // A text selected elsewhere in the panel, which takes no keyboard focus itself.
    property string otherSelection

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

        PanelTextField {
            id: input

            objectName: "searchInput"
            viewModel: field.viewModel
            focus: true
            placeholderText: qsTr("Search clipboard…")
            text: field.viewModel.query
            onTextEdited: field.viewModel.query = text
            Keys.onPressed: event => {
                if (event.matches(StandardKey.Copy) && selectedText === "" && field.otherSelection !== "") {
                    TextCopy.copy(field.otherSelection);
                    event.accepted = true;
                }
            }
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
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
