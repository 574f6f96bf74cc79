import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillbox

// The command sheet over the panel card: a dimmed layer and a card that names the selected clip,
// filters its smart actions and lists them with their Ctrl-digit caps. The view model holds the
// sheet's state and takes its keys (Up, Down, Return, Escape, Ctrl+1…9); this view shows it,
// edits the filter, runs a clicked row and closes on a click on the dimmed layer. Each opening
// puts the caret into the filter and shows the list from its top; closing gives the caret back
// to `searchInput`; Tab never takes the caret out of the filter while the sheet is open. The
// pointer moves the highlight only when it really moves, not when rows appear or scroll under a
// resting pointer. The dimmed layer takes every click and hover meant for the panel under it. The
// card fades out whole: its rows stay until it has faded.
Item {
    id: sheet

    required property HistoryViewModel viewModel
    // The panel's search field, which takes the caret back when the sheet closes.
    required property Item searchInput

    readonly property var item: viewModel.selectedItem
    readonly property bool shown: viewModel.cmdkOpen && item.clipId !== undefined
    // Where the pointer was last seen (scene coordinates): where it rested when the sheet came on
    // screen, then over the list; and the row it was over.
    property point lastPointer: Qt.point(-1, -1)
    property int hoveredRow: -1

    // Scrolls by the least distance that shows the highlighted row.
    function revealHighlight() {
        if (viewModel.cmdkIndex >= 0 && viewModel.cmdkIndex < list.count)
            list.positionViewAtIndex(viewModel.cmdkIndex, ListView.Contain);
    }
    // A real pointer move over the list highlights the row it enters.
    function pointerAt(scenePoint) {
        if (scenePoint.x === lastPointer.x && scenePoint.y === lastPointer.y)
            return;
        lastPointer = scenePoint;
        const inContent = list.contentItem.mapFromItem(null, scenePoint.x, scenePoint.y);
        const index = list.indexAt(inContent.x, inContent.y);
        if (index >= 0 && index !== hoveredRow)
            viewModel.cmdkIndex = index;
        hoveredRow = index;
    }

    visible: opacity > 0
    opacity: shown ? 1 : 0
    enabled: shown
    Accessible.role: Accessible.Dialog

    Behavior on opacity {
        enabled: !Theme.reduceMotion

        NumberAnimation {
            duration: Theme.entranceDuration
            easing: Theme.entrance
        }
    }

    onShownChanged: {
        if (shown) {
            lastPointer = pointer.position;
            hoveredRow = -1;
            filter.forceActiveFocus();
            list.contentY = -list.topMargin;
        } else {
            searchInput.forceActiveFocus();
        }
    }

    Connections {
        target: sheet.viewModel

        function onCmdkIndexChanged() {
            Qt.callLater(sheet.revealHighlight);
        }
        function onCmdkActionsChanged() {
            Qt.callLater(sheet.revealHighlight);
        }
    }

    PointerTracker {
        id: pointer
    }

    Rectangle {
        objectName: "scrim"
        anchors.fill: parent
        radius: 13
        color: Qt.rgba(0, 0, 0, 0.4)

        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            onClicked: sheet.viewModel.cmdkOpen = false
            onWheel: wheel => wheel.accepted = true
        }
    }

    Item {
        id: card

        objectName: "sheetCard"
        width: 380
        height: bands.implicitHeight
        anchors.horizontalCenter: parent.horizontalCenter
        y: 97.2
        scale: sheet.shown ? 1 : 0.96

        Behavior on scale {
            enabled: !Theme.reduceMotion

            NumberAnimation {
                duration: Theme.entranceDuration
                easing: Theme.entrance
            }
        }

        // Clicks on the card never reach the dimmed layer.
        MouseArea {
            anchors.fill: parent
            onWheel: wheel => wheel.accepted = true
        }

        // The shadow (black 0.35, 24 soft, 12 down), as stacked translucent outlines: the software
        // renderer has no blur.
        Repeater {
            model: 6

            Rectangle {
                required property int index
                readonly property real spread: 4 * (index + 1)

                x: -spread / 2
                y: 12 - spread / 2
                width: card.width + spread
                height: card.height + spread
                radius: 12 + spread / 2
                color: Qt.rgba(0, 0, 0, 0.35 / 6)
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: 12
            color: Theme.backdropRaised
        }

        ColumnLayout {
            id: bands

            width: parent.width
            spacing: 0

            RowLayout {
                objectName: "sheetHeader"
                spacing: 10
                Layout.fillWidth: true
                Layout.topMargin: 13
                Layout.leftMargin: 14
                Layout.bottomMargin: 11
                Layout.rightMargin: 14

                RowThumb {
                    type: sheet.item.type ?? ""
                    content: sheet.item.content ?? ""
                    size: 30
                    Layout.alignment: Qt.AlignVCenter
                }

                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter

                    Text {
                        objectName: "sheetTitle"
                        text: sheet.item.rowTitle ?? ""
                        textFormat: Text.PlainText
                        font: Theme.title
                        color: Theme.text1
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        Layout.fillWidth: true
                    }
                    Text {
                        objectName: "sheetSubtitle"
                        text: qsTr("Smart Actions · %1").arg(sheet.item.typeTitle ?? "")
                        textFormat: Text.PlainText
                        font: Theme.caption
                        color: Theme.text3
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
            }

            Seam {}

            RowLayout {
                spacing: 8
                Layout.fillWidth: true
                Layout.topMargin: 9
                Layout.leftMargin: 14
                Layout.bottomMargin: 9
                Layout.rightMargin: 14

                Symbol {
                    name: "magnifyingglass"
                    size: 12
                    font.weight: Font.DemiBold
                    color: Theme.text3
                    Layout.alignment: Qt.AlignVCenter
                }

                PanelTextField {
                    id: filter

                    objectName: "sheetFilter"
                    viewModel: sheet.viewModel
                    placeholderText: qsTr("Filter actions…")
                    text: sheet.viewModel.cmdkQuery
                    onTextEdited: sheet.viewModel.cmdkQuery = text
                    // Tab and Shift+Tab would hand the caret to the search field under the sheet.
                    Keys.onTabPressed: event => event.accepted = true
                    Keys.onBacktabPressed: event => event.accepted = true
                    Accessible.name: qsTr("Filter actions")
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                }
            }

            Seam {}

            ListView {
                id: list

                objectName: "sheetList"
                visible: count > 0
                clip: true
                spacing: 2
                topMargin: 6
                bottomMargin: 6
                leftMargin: 6
                rightMargin: 6
                boundsBehavior: Flickable.StopAtBounds
                // No rows are built for the selection while the sheet is closed and faded out.
                model: sheet.shown || sheet.visible ? sheet.viewModel.cmdkActionLabels : []
                ScrollBar.vertical: ScrollBar {}
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(contentHeight + topMargin + bottomMargin, 260)

                delegate: CommandRow {
                    required property int index
                    required property string modelData

                    width: ListView.view.width - 12
                    label: modelData
                    symbol: sheet.viewModel.cmdkActionSymbols[index] ?? ""
                    selected: index === sheet.viewModel.cmdkIndex
                    cap: PreviewDisplay.commandCap(index, selected)
                    onRun: sheet.viewModel.runCmdkRow(index)
                }

                HoverHandler {
                    onPointChanged: sheet.pointerAt(point.scenePosition)
                    onHoveredChanged: {
                        if (!hovered)
                            sheet.hoveredRow = -1;
                    }
                }
            }

            Text {
                objectName: "noMatches"
                visible: list.count === 0 && (sheet.shown || sheet.visible)
                text: qsTr("No matching actions")
                textFormat: Text.PlainText
                font: Theme.body
                color: Theme.text3
                Layout.fillWidth: true
                Layout.topMargin: 15
                Layout.bottomMargin: 15
                Layout.leftMargin: 16
                Layout.rightMargin: 16
            }

            Seam {}

            RowLayout {
                spacing: 12
                Layout.fillWidth: true
                Layout.topMargin: 8
                Layout.leftMargin: 14
                Layout.bottomMargin: 8
                Layout.rightMargin: 14

                Hint {
                    k: "↑↓"
                    label: qsTr("Move")
                    Layout.fillWidth: false
                }
                Hint {
                    k: "⏎"
                    label: qsTr("Run")
                    Layout.fillWidth: false
                }
                Hint {
                    k: "Ctrl 1–9"
                    label: qsTr("Jump")
                    Layout.fillWidth: false
                }
                Hint {
                    k: "esc"
                    label: qsTr("Close")
                    Layout.fillWidth: false
                }
                Item {
                    Layout.fillWidth: true
                }
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: 12
            color: "transparent"
            border.color: Theme.hair
            border.width: 1
        }
    }
}
