import QtQuick
import QtQuick.Layouts
import Quillbox

// The preview's one-line caption: the icon of the application the clip came from, then its
// facts (source, age, size, kind) separated by faint middle dots.
RowLayout {
    id: caption

    // The selected clip's fields (HistoryViewModel.selectedItem).
    property var item
    // ClipFacts.captionParts.
    property var parts: []

    spacing: 6

    AppIconView {
        objectName: "captionIcon"
        bundleID: caption.item.bundleID ?? ""
        sourceApp: caption.item.sourceApp
        radius: 3.5
        Layout.preferredWidth: 14
        Layout.preferredHeight: 14
        Layout.leftMargin: 2
        Layout.alignment: Qt.AlignVCenter
    }

    // By count, so that a change of the texts alone rebuilds nothing.
    Repeater {
        model: caption.parts.length

        // A separator before every part but the first, 6 points on each side.
        RowLayout {
            id: entry

            required property int index

            spacing: 6
            Layout.alignment: Qt.AlignVCenter
            Layout.fillWidth: false
            Layout.minimumWidth: 0

            Text {
                visible: entry.index > 0
                text: qsTr("·")
                textFormat: Text.PlainText
                font: Theme.caption
                color: Theme.text3
                opacity: 0.6
            }
            Text {
                objectName: "captionPart"
                text: caption.parts[entry.index] ?? ""
                textFormat: Text.PlainText
                font: Theme.caption
                color: Theme.text3
                elide: Text.ElideRight
                maximumLineCount: 1
                wrapMode: Text.NoWrap
                Layout.fillWidth: true
                Layout.minimumWidth: 0
            }
        }
    }

    Item {
        Layout.fillWidth: true
        Layout.minimumWidth: 2
    }
}
