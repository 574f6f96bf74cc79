import QtQuick
import QtQuick.Controls
import Quillbox

// A tooltip in the program's dark colours whatever the desktop's theme, or in the colours given
// (the editor's follow the desktop).
ToolTip {
    id: tip

    property color fill: Theme.backdropRaised
    property color ink: Theme.text1
    property color edge: Theme.hair

    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        font: Theme.caption
        color: tip.ink
    }

    background: Rectangle {
        color: tip.fill
        radius: 6
        border.color: tip.edge
        border.width: 1
    }
}
