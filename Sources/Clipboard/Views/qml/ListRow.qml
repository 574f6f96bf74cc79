import QtQuick
import QtQuick.Layouts
import Quillbox

// One clip of the history list: thumbnail, title, where it came from and how old it is, and a
// pin mark for a pinned clip. The selected row is brand-filled; a row under the pointer is
// lightly filled. A click runs `select`, a double click (whose first click selects) `paste`.
// For a screen reader the row is one element with its spoken label; its texts are ignored.
Item {
    id: row

    // The clip's fields: the list model's roles.
    required property string clipId
    required property string type
    required property string content
    required property var sourceApp
    required property string typeTitle
    required property bool isPinned
    required property string rowTitle
    required property double createdAt
    required property string accessibilityLabel

    property bool selected
    // The time the age is measured against, in seconds since 2001.
    property double now
    readonly property bool hovering: hover.hovered
    readonly property color subtitleColor: selected ? Qt.rgba(1, 1, 1, 0.75) : Theme.text3

    signal select
    signal paste

    // Moves the selection fill from `offset` points above (negative) or below this row to the
    // row itself, springing.
    function slideFrom(offset) {
        slideAnimation.from = offset;
        slideAnimation.restart();
    }

    implicitHeight: layout.implicitHeight + 16

    Accessible.role: Accessible.Button
    Accessible.name: accessibilityLabel
    Accessible.description: qsTr("Double-tap to paste")
    Accessible.selected: selected

    Rectangle {
        anchors.fill: parent
        visible: row.hovering && !row.selected
        radius: 9
        color: Theme.hoverFill
    }

    Rectangle {
        id: selectionFill

        anchors.fill: parent
        visible: row.selected
        radius: 9
        color: Theme.brand
        transform: Translate {
            id: slide

            objectName: "selectionSlide"
        }

        NumberAnimation {
            id: slideAnimation

            target: slide
            property: "y"
            to: 0
            duration: Theme.springDuration
            easing: Theme.spring
        }
    }

    RowLayout {
        id: layout

        anchors.fill: parent
        anchors.leftMargin: 9
        anchors.rightMargin: 10
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 10

        RowThumb {
            type: row.type
            content: row.content
            size: 28
            Layout.alignment: Qt.AlignVCenter
        }

        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter

            Text {
                objectName: "rowTitle"
                text: row.rowTitle
                textFormat: Text.PlainText
                font: row.type === "code" ? Qt.font({ family: Theme.mono.family, pixelSize: Theme.mono.pixelSize,
                                                        weight: Font.Medium }) : Theme.title
                color: row.selected ? "white" : Theme.text1
                elide: Text.ElideRight
                maximumLineCount: 1
                wrapMode: Text.NoWrap
                Layout.fillWidth: true
                Accessible.ignored: true
            }

            // The source gives way first when the line is too narrow; the age stays whole.
            Row {
                id: subtitle

                spacing: 5
                Layout.fillWidth: true

                Text {
                    objectName: "rowSource"
                    width: Math.min(implicitWidth,
                                    subtitle.width - dot.implicitWidth - age.implicitWidth - 2 * subtitle.spacing)
                    text: row.sourceApp ?? row.typeTitle
                    textFormat: Text.PlainText
                    font: Theme.caption
                    color: row.subtitleColor
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Accessible.ignored: true
                }

                Text {
                    id: dot

                    text: "·"
                    textFormat: Text.PlainText
                    font: Theme.caption
                    color: row.subtitleColor
                    opacity: 0.6
                    Accessible.ignored: true
                }

                Text {
                    id: age

                    objectName: "rowAge"
                    text: PanelDisplay.ageLabel(row.createdAt, row.now)
                    textFormat: Text.PlainText
                    font: Theme.caption
                    color: row.subtitleColor
                    maximumLineCount: 1
                    Accessible.ignored: true
                }
            }
        }

        Symbol {
            visible: row.isPinned
            name: "pin.fill"
            size: 10
            font.weight: Font.DemiBold
            color: row.selected ? "white" : Theme.accent
            Layout.alignment: Qt.AlignVCenter
        }
    }

    HoverHandler {
        id: hover
    }

    TapHandler {
        onSingleTapped: row.select()
        onDoubleTapped: row.paste()
    }
}
