import QtQuick
import QtQuick.Controls
import Quillbox

// A tooltip in the program's dark colours, whatever the desktop's theme.
ToolTip {
    id: tip

    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        font: Theme.caption
        color: Theme.text1
    }

    background: Rectangle {
        color: Theme.backdropRaised
        radius: 6
        border.color: Theme.hair
        border.width: 1
    }
}
