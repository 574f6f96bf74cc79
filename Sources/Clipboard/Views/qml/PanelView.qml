import QtQuick
import QtQuick.Layouts
import Quillbox

// The history panel's root view, loaded by the composition root with its one view model: the
// card with its backdrop and hair border, holding the header (search field and filter chips), the
// list beside the preview pane, and the footer with the key hints and the number of listed clips;
// the command sheet lies over all of it while it is open.
// Every opening (a new focus token) puts the typing focus into the search field and replays the
// entrance, in which the card grows and fades in; under reduce motion it simply appears.
// The frames of the chips and rows go to the view model in this item's coordinates.
FocusScope {
    id: root

    required property HistoryViewModel viewModel
    // The card is drawn shrunk and transparent only between the two steps of an entrance.
    property bool entered: true
    // Whether the card's changes of scale and opacity animate (only while it grows in).
    property bool entranceAnimated: false
    // The time the rows' ages are measured against; renewed at every opening.
    property double now: PanelDisplay.now()
    readonly property alias searchInput: searchField.input

    function playEntrance() {
        if (Theme.reduceMotion)
            return;
        entranceAnimated = false;
        entered = false;
        // Grows in after the current handler has returned, from the state set above.
        Qt.callLater(finishEntrance);
    }
    function finishEntrance() {
        entranceAnimated = true;
        entered = true;
    }

    implicitWidth: 620
    implicitHeight: 540

    Component.onCompleted: searchField.input.forceActiveFocus()

    Connections {
        target: root.viewModel

        function onFocusTokenChanged() {
            root.now = PanelDisplay.now();
            searchField.input.forceActiveFocus();
            root.playEntrance();
        }
    }

    FocusFrames {
        id: panelFrames

        viewModel: root.viewModel
        space: root
    }

    Item {
        id: card

        objectName: "card"
        width: 620
        height: parent.height
        anchors.horizontalCenter: parent.horizontalCenter
        scale: root.entered ? 1 : 0.96
        opacity: root.entered ? 1 : 0

        Behavior on scale {
            enabled: root.entranceAnimated

            NumberAnimation {
                duration: Theme.entranceDuration
                easing: Theme.entrance
            }
        }
        Behavior on opacity {
            enabled: root.entranceAnimated

            NumberAnimation {
                duration: Theme.entranceDuration
                easing: Theme.entrance
            }
        }

        Backdrop {
            anchors.fill: parent
            radius: 13
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            ColumnLayout {
                objectName: "header"
                spacing: 10
                Layout.fillWidth: true
                Layout.topMargin: 12
                Layout.leftMargin: 12
                Layout.bottomMargin: 10
                Layout.rightMargin: 12

                SearchField {
                    id: searchField

                    objectName: "searchField"
                    viewModel: root.viewModel
                    otherSelection: preview.selectedText
                    Layout.fillWidth: true
                }

                Row {
                    objectName: "chips"
                    spacing: 6

                    FilterChip {
                        label: "All"
                        count: root.viewModel.itemCount
                        active: root.viewModel.filter === ""
                        focusKey: "chip:"
                        focused: root.viewModel.focusKey === focusKey
                        focusFrames: panelFrames
                        onClicked: root.viewModel.activate(focusKey)
                    }

                    Repeater {
                        model: PanelDisplay.clipTypes

                        FilterChip {
                            required property var modelData

                            label: modelData.title
                            count: root.viewModel.counts[modelData.name] ?? 0
                            active: root.viewModel.filter === modelData.name
                            focusKey: "chip:" + modelData.name
                            focused: root.viewModel.focusKey === focusKey
                            focusFrames: panelFrames
                            onClicked: root.viewModel.activate(focusKey)
                        }
                    }
                }
            }

            Seam {}

            RowLayout {
                objectName: "body"
                spacing: 0
                Layout.fillWidth: true
                Layout.fillHeight: true

                HistoryList {
                    objectName: "list"
                    viewModel: root.viewModel
                    focusFrames: panelFrames
                    now: root.now
                    Layout.preferredWidth: 250
                    Layout.fillHeight: true
                }

                Rectangle {
                    color: Theme.hair
                    Layout.preferredWidth: 1
                    Layout.fillHeight: true
                }

                PreviewPane {
                    id: preview

                    objectName: "previewArea"
                    viewModel: root.viewModel
                    focusFrames: panelFrames
                    now: root.now
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                }
            }

            Seam {}

            RowLayout {
                objectName: "footer"
                spacing: 12
                Layout.fillWidth: true
                Layout.topMargin: 8
                Layout.leftMargin: 14
                Layout.bottomMargin: 8
                Layout.rightMargin: 14

                Hint {
                    k: "↑↓"
                    Layout.fillWidth: false
                    label: "Navigate"
                }
                Hint {
                    k: "⏎"
                    Layout.fillWidth: false
                    label: "Paste"
                }
                Hint {
                    k: "Ctrl K"
                    Layout.fillWidth: false
                    label: "Actions"
                }
                Hint {
                    k: "Ctrl P"
                    Layout.fillWidth: false
                    label: "Pin"
                }
                Hint {
                    k: "Ctrl ⌫"
                    Layout.fillWidth: false
                    label: "Delete"
                }

                Item {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 8
                }

                Text {
                    objectName: "itemCount"
                    text: PanelDisplay.itemCount(root.viewModel.visibleCount)
                    textFormat: Text.PlainText
                    font: Theme.caption
                    color: Theme.text3
                    maximumLineCount: 1
                    Layout.minimumWidth: implicitWidth
                }
            }
        }

        // Over the bands, inside the border.
        CommandSheet {
            objectName: "commandSheet"
            anchors.fill: parent
            viewModel: root.viewModel
            searchInput: searchField.input
        }

        // Stroked inside the card's edge, over everything the card holds.
        Rectangle {
            anchors.fill: parent
            radius: 13
            color: "transparent"
            border.color: Theme.hair
            border.width: 1
        }
    }
}
