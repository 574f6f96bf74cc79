import QtQuick
import QtQuick.Layouts
import Quillbox

// A key hint: the key cap and what the key does, on one line; a long label is cut short with
// an ellipsis, never wrapped.
RowLayout {
    id: hint

    property string k
    property string label
    property font font: Theme.caption

    spacing: 4

    Kbd {
        text: hint.k
        baseFont: hint.font
        Layout.alignment: Qt.AlignVCenter
        Layout.minimumWidth: implicitWidth
    }

    Text {
        text: hint.label
        textFormat: Text.PlainText
        font: hint.font
        color: Theme.text3
        elide: Text.ElideRight
        wrapMode: Text.NoWrap
        maximumLineCount: 1
        Layout.alignment: Qt.AlignVCenter
        Layout.fillWidth: true
        Layout.minimumWidth: 0
    }
}
