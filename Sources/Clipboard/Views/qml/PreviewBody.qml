import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillbox

// The top of the preview pane: the selected clip's content in the form of its type. Text and
// code show the view model's cut of the clip (never the whole of a long clip), with a note when
// it is cut; code keeps its lines and scrolls sideways in a well; a picture shows its thumbnail
// (at most 1600 pixels), a placeholder while it loads and a note when it cannot be read; a
// colour its swatch and values; a link a badge, its host and path and the whole link; a file its
// icon, name and path. Everything from the clip is plain text; the texts that can be selected
// take no keyboard focus, so typing still goes to the search field, which copies the selection
// (`selectedText`) for them. One of them holds a selection at a time.
Item {
    id: body

    required property HistoryViewModel viewModel
    // The selected clip's fields (HistoryViewModel.selectedItem).
    property var item
    // Whether a file clip's path is a folder, once known.
    property bool isFolder
    // The text selected in the body; empty when none is.
    readonly property string selectedText: selectionHolder ? selectionHolder.selectedText : ""
    property Item selectionHolder: null

    function noteSelection(edit) {
        if (edit.selectedText !== "") {
            if (selectionHolder && selectionHolder !== edit)
                selectionHolder.deselect();
            selectionHolder = edit;
        } else if (selectionHolder === edit) {
            selectionHolder = null;
        }
    }

    implicitHeight: loader.item ? loader.item.implicitHeight : 0

    Loader {
        id: loader

        width: parent.width
        sourceComponent: {
            switch (body.item.type) {
            case "text":
                return textBody;
            case "code":
                return codeBody;
            case "image":
                return imageBody;
            case "color":
                return colorBody;
            case "link":
                return linkBody;
            case "file":
                return fileBody;
            }
            return null;
        }
    }

    // Selectable, read-only text that leaves the typing focus where it is.
    component ReadOnlyText: TextEdit {
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        activeFocusOnPress: false
        persistentSelection: true
        selectionColor: Theme.brand
        selectedTextColor: "white"
        wrapMode: TextEdit.Wrap
    }

    component TruncationNote: Text {
        text: PreviewDisplay.truncationNote()
        textFormat: Text.PlainText
        font: Theme.caption
        color: Theme.text3
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        Layout.topMargin: 8
    }

    component KeyValue: RowLayout {
        id: keyValue

        property string key
        property string value

        // Its value's selection changed.
        signal selectionNoted(Item edit)

        spacing: 10

        Text {
            text: keyValue.key
            textFormat: Text.PlainText
            font: Theme.captionStrong
            color: Theme.text3
            Layout.preferredWidth: 30
            Layout.alignment: Qt.AlignVCenter
        }
        ReadOnlyText {
            id: valueText

            text: keyValue.value
            onSelectedTextChanged: keyValue.selectionNoted(valueText)
            font: Theme.mono
            color: Theme.text1
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
        }
    }

    Component {
        id: textBody

        ColumnLayout {
            spacing: 0

            ReadOnlyText {
                id: text

                objectName: "previewText"
                onSelectedTextChanged: body.noteSelection(text)
                font: Theme.body
                color: Theme.text1
                Layout.fillWidth: true
            }
            TextFeed {
                edit: text
                text: body.viewModel.previewText
                lineSpacing: 4
            }
            TruncationNote {
                objectName: "truncationNote"
                visible: body.viewModel.previewTruncated
            }
        }
    }

    Component {
        id: codeBody

        ColumnLayout {
            spacing: 0

            Rectangle {
                objectName: "codeWell"
                radius: 8
                color: Theme.wellFill
                implicitHeight: code.implicitHeight + 24
                Layout.fillWidth: true

                Flickable {
                    id: codeScroll

                    objectName: "codeScroll"
                    anchors.fill: parent
                    clip: true
                    contentWidth: code.implicitWidth + 24
                    contentHeight: height
                    flickableDirection: Flickable.HorizontalFlick
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.horizontal: ScrollBar {}

                    ReadOnlyText {
                        id: code

                        objectName: "previewCode"
                        onSelectedTextChanged: body.noteSelection(code)
                        x: 12
                        y: 12
                        font: Theme.mono
                        color: Theme.text1
                        wrapMode: TextEdit.NoWrap
                    }
                    TextFeed {
                        edit: code
                        text: body.viewModel.previewText
                        lineSpacing: 4
                    }
                }
            }
            TruncationNote {
                objectName: "truncationNote"
                visible: body.viewModel.previewTruncated
            }
        }
    }

    Component {
        id: imageBody

        Item {
            readonly property size shown: thumb.imageSize

            implicitHeight: thumb.phase === ThumbImage.Loaded
                            ? Math.round(width * shown.height / Math.max(1, shown.width))
                            : (thumb.phase === ThumbImage.Loading ? 160 : unavailable.implicitHeight)

            ThumbImage {
                id: thumb

                objectName: "previewImage"
                anchors.fill: parent
                visible: phase === ThumbImage.Loaded
                path: body.item.content
                // Thumbs::previewPixels: opening the editor drops this size from the cache
                maxPixel: 1600
                fillMode: ThumbImage.Fit
                radius: 8
            }

            Rectangle {
                objectName: "imageLoading"
                anchors.fill: parent
                visible: thumb.phase === ThumbImage.Loading
                radius: 8
                color: Theme.chip

                BusyIndicator {
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    running: parent.visible
                }
            }

            Text {
                id: unavailable

                objectName: "imageUnavailable"
                visible: thumb.phase === ThumbImage.Unavailable
                text: qsTr("Image unavailable")
                textFormat: Text.PlainText
                font: Theme.body
                color: Theme.text3
            }
        }
    }

    Component {
        id: colorBody

        ColumnLayout {
            id: colour

            readonly property var rows: PreviewDisplay.colorRows(body.item.content)

            spacing: 12

            Rectangle {
                objectName: "swatch"
                implicitHeight: 132
                radius: 10
                color: PanelDisplay.swatchColor(body.item.content)
                Layout.fillWidth: true
            }

            ColumnLayout {
                objectName: "colorRows"
                visible: colour.rows.hex !== undefined
                spacing: 6
                Layout.fillWidth: true

                KeyValue {
                    key: "HEX"
                    onSelectionNoted: edit => body.noteSelection(edit)
                    value: colour.rows.hex ?? ""
                    Layout.fillWidth: true
                }
                KeyValue {
                    key: "RGB"
                    onSelectionNoted: edit => body.noteSelection(edit)
                    value: colour.rows.rgb ?? ""
                    Layout.fillWidth: true
                }
                KeyValue {
                    key: "HSL"
                    onSelectionNoted: edit => body.noteSelection(edit)
                    value: colour.rows.hsl ?? ""
                    Layout.fillWidth: true
                }
            }
        }
    }

    Component {
        id: linkBody

        ColumnLayout {
            id: link

            readonly property var parts: PreviewDisplay.linkParts(body.item.content)

            spacing: 12

            RowLayout {
                spacing: 11
                Layout.fillWidth: true

                Rectangle {
                    objectName: "linkBadge"
                    implicitWidth: 38
                    implicitHeight: 38
                    radius: 10
                    color: Qt.rgba(0.239, 0.545, 1.0, 1)
                    Layout.alignment: Qt.AlignVCenter

                    Text {
                        anchors.centerIn: parent
                        text: link.parts.badge
                        textFormat: Text.PlainText
                        font.family: Theme.body.family
                        font.pixelSize: 17
                        font.bold: true
                        color: "white"
                    }
                }

                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter

                    Text {
                        objectName: "linkHost"
                        text: link.parts.host
                        textFormat: Text.PlainText
                        font: Theme.title
                        color: Theme.text1
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Text {
                        objectName: "linkPath"
                        text: link.parts.path
                        textFormat: Text.PlainText
                        font: Theme.caption
                        color: Theme.text3
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                }
            }

            ReadOnlyText {
                id: full

                objectName: "linkText"
                onSelectedTextChanged: body.noteSelection(full)
                font: Theme.mono
                color: Theme.accent
                Layout.fillWidth: true
            }
            TextFeed {
                edit: full
                text: body.item.content
                lineSpacing: 3
            }
        }
    }

    Component {
        id: fileBody

        ColumnLayout {
            spacing: 12

            FileIconView {
                id: icon

                objectName: "fileIcon"
                path: body.item.content
                isFolder: body.isFolder
                implicitWidth: 96
                implicitHeight: 96
                Accessible.ignored: true
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 8

                Symbol {
                    objectName: "fileGlyph"
                    anchors.centerIn: parent
                    visible: !icon.hasIcon
                    name: body.isFolder ? "folder" : "doc"
                    size: 80
                    color: Theme.text2
                }
            }
            Text {
                objectName: "fileName"
                text: body.item.rowTitle
                textFormat: Text.PlainText
                font: Theme.title
                color: Theme.text1
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Text {
                objectName: "filePath"
                text: body.item.content
                textFormat: Text.PlainText
                font: Theme.mono
                color: Theme.text3
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Layout.bottomMargin: 8
            }
        }
    }
}
