import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillbox

// The panel's right-hand pane: the selected clip in full (its body, caption and smart actions)
// in a vertical scroll area above the fixed row of item buttons, or a placeholder when nothing
// is selected. It keeps only its scroll position; it reads the view model and acts through it.
// When the keyboard focus reaches an action chip, the area scrolls just far enough to show the
// smart actions; a shorter clip after a long one is never left scrolled past its end.
Item {
    id: pane

    required property HistoryViewModel viewModel
    required property FocusFrames focusFrames
    // The time the caption's age is measured against, in seconds since 2001.
    property double now

    readonly property var item: viewModel.selectedItem
    readonly property bool hasItem: item.clipId !== undefined
    // The text selected in the preview; empty when none is.
    readonly property string selectedText: hasItem ? body.selectedText : ""

    // The least scroll that shows the whole smart actions section (its top, when it is taller).
    function revealActions() {
        const top = actions.mapToItem(scroll.contentItem, 0, 0).y;
        const bottom = top + actions.height;
        if (top < scroll.contentY || actions.height > scroll.height)
            scroll.contentY = top;
        else if (bottom > scroll.contentY + scroll.height)
            scroll.contentY = bottom - scroll.height;
        keepInBounds();
    }
    function keepInBounds() {
        scroll.contentY = Math.max(0, Math.min(scroll.contentY, scroll.contentHeight - scroll.height));
    }

    ClipFacts {
        id: facts

        viewModel: pane.viewModel
        now: pane.now
    }

    Connections {
        target: pane.viewModel

        function onFocusChanged() {
            if (pane.viewModel.focusKey.startsWith("action:"))
                pane.revealActions();
        }
    }

    Column {
        objectName: "placeholder"
        anchors.centerIn: parent
        visible: !pane.hasItem
        spacing: 8

        Symbol {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "rectangle.on.rectangle.slash"
            size: 26
            font.weight: Font.Medium
            color: Theme.text3
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("No Selection")
            textFormat: Text.PlainText
            font: Theme.title
            color: Theme.text3
        }
    }

    ColumnLayout {
        anchors.fill: parent
        visible: pane.hasItem
        spacing: 0

        Flickable {
            id: scroll

            objectName: "previewScroll"
            clip: true
            contentWidth: width
            contentHeight: content.implicitHeight + 14 + 8
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            onContentHeightChanged: pane.keepInBounds()
            onHeightChanged: pane.keepInBounds()
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                id: content

                x: 16
                y: 14
                width: scroll.width - 32
                spacing: 0

                PreviewBody {
                    id: body

                    objectName: "previewBody"
                    viewModel: pane.viewModel
                    item: pane.item
                    isFolder: facts.isFolder
                    Layout.fillWidth: true
                }

                MetaCaption {
                    objectName: "metaCaption"
                    item: pane.item
                    parts: facts.captionParts
                    Layout.fillWidth: true
                    Layout.topMargin: 12
                }

                SmartActionsSection {
                    id: actions

                    objectName: "smartActions"
                    viewModel: pane.viewModel
                    focusFrames: pane.focusFrames
                    item: pane.item
                    Layout.fillWidth: true
                    Layout.topMargin: 16
                }
            }
        }

        Seam {}

        RowLayout {
            objectName: "itemButtons"
            spacing: 8
            Layout.fillWidth: true
            Layout.margins: 10

            ItemButton {
                viewModel: pane.viewModel
                frames: pane.focusFrames
                action: "paste"
                text: qsTr("Paste")
                symbol: "arrow.down.doc"
                prominent: true
                Layout.fillWidth: true
            }
            ItemButton {
                viewModel: pane.viewModel
                frames: pane.focusFrames
                action: "copy"
                text: qsTr("Copy")
            }
            ItemButton {
                viewModel: pane.viewModel
                frames: pane.focusFrames
                action: "annotate"
                visible: pane.item.type === "image"
                symbol: "pencil.tip.crop.circle"
                square: true
                help: qsTr("Annotate")
            }
            ItemButton {
                viewModel: pane.viewModel
                frames: pane.focusFrames
                action: "pin"
                symbol: pane.item.isPinned ? "pin.fill" : "pin"
                symbolColor: pane.item.isPinned ? Theme.accent : Theme.text1
                square: true
                help: pane.item.isPinned ? qsTr("Unpin") : qsTr("Pin")
            }
            ItemButton {
                viewModel: pane.viewModel
                frames: pane.focusFrames
                action: "delete"
                symbol: "trash"
                square: true
                help: qsTr("Delete")
            }
        }
    }

    // One item button: clicking runs its operation on the selected clip through the view model,
    // leaving the keyboard focus where it is.
    component ItemButton: BrandButtonStyle {
        id: button

        required property HistoryViewModel viewModel
        required property FocusFrames frames
        required property string action
        readonly property string focusKey: "button:" + action
        // The tooltip, also the spoken name; none on Paste and Copy.
        property string help
        property string spokenName: help !== "" ? help : text

        Accessible.role: Accessible.Button
        Accessible.name: spokenName
        onClicked: viewModel.activate(focusKey)

        DarkToolTip {
            text: button.help
            visible: button.help !== "" && button.hovering
            delay: 500
        }

        FocusRing {
            active: button.viewModel.focusKey === button.focusKey
            cornerRadius: 12
        }

        FocusTarget {
            frames: button.frames
            key: button.focusKey
        }
    }
}
