import QtQuick
import QtQuick.Controls
import Quillbox

// The panel's list of the visible clips, or the empty state that says why there are none. A
// click selects a row and a double click pastes its clip; the selection fill slides from row to
// row; the list scrolls just enough to show the selected row whenever the selection changes, the
// selected row changes its place in the list (a pin, an unpin, a new clip above it) or the panel
// opens again.
Item {
    id: list

    required property HistoryViewModel viewModel
    required property FocusFrames focusFrames
    // The time the rows' ages are measured against, in seconds since 2001.
    property double now

    // The selected row's place when it was last brought into view.
    property int revealedIndex: -1

    // Scrolls by the least amount that shows the whole selected row.
    function revealSelection() {
        const index = viewModel.rows.indexOfId(viewModel.selectedID);
        revealedIndex = index;
        if (index >= 0)
            view.positionViewAtIndex(index, ListView.Contain);
    }
    function followSelection() {
        if (viewModel.rows.indexOfId(viewModel.selectedID) !== revealedIndex)
            revealSelection();
    }

    ListView {
        id: view

        // Where the selected row stood, in content coordinates; -1 before any.
        property real selectedRowY: -1

        anchors.fill: parent
        objectName: "historyList"
        clip: true
        model: list.viewModel.rows
        spacing: 2
        topMargin: 6
        bottomMargin: 6
        leftMargin: 6
        rightMargin: 6
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: false
        ScrollBar.vertical: ScrollBar {}

        delegate: ListRow {
            id: delegate

            width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
            // The selected row lies under the others, so its sliding fill passes beneath them.
            z: selected ? 0 : 1
            selected: clipId === list.viewModel.selectedID
            now: list.now
            onSelect: list.viewModel.selectedID = clipId
            onPaste: list.viewModel.pasteClip(clipId)
            onSelectedChanged: {
                if (selected && !Theme.reduceMotion && view.selectedRowY >= 0)
                    slideFrom(view.selectedRowY - y);
            }

            // Delayed, so that the handler above still reads the previous row's place.
            Binding {
                target: view
                property: "selectedRowY"
                value: delegate.y
                when: delegate.selected
                delayed: true
                restoreMode: Binding.RestoreNone
            }

            FocusTarget {
                frames: list.focusFrames
                key: "row:" + delegate.clipId
            }
        }
    }

    EmptyState {
        readonly property var reason: PanelDisplay.emptyState(list.viewModel.query, list.viewModel.filter)

        objectName: "emptyState"
        x: 6
        y: 6 + 28
        width: parent.width - 12
        visible: list.viewModel.visibleCount === 0
        symbol: reason.symbol
        fill: reason.fill
        title: reason.title
        message: reason.message
    }

    Connections {
        target: list.viewModel

        function onSelectedIDChanged() {
            Qt.callLater(list.revealSelection);
        }
        function onFocusTokenChanged() {
            Qt.callLater(list.revealSelection);
        }
    }

    Connections {
        target: list.viewModel.rows

        function onRowsInserted() {
            Qt.callLater(list.followSelection);
        }
        function onRowsRemoved() {
            Qt.callLater(list.followSelection);
        }
        function onRowsMoved() {
            Qt.callLater(list.followSelection);
        }
        function onModelReset() {
            Qt.callLater(list.followSelection);
        }
    }
}
