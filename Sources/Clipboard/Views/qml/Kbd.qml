import QtQuick
import Quillbox

// A key cap's text ("Ctrl K", "⏎"), verbatim, in medium weight. It has no background of its
// own; `baseFont` is the surrounding text's font, whose family and size it takes.
Text {
    property bool onAccent: false
    property font baseFont: Theme.caption

    textFormat: Text.PlainText
    font.family: baseFont.family
    font.pixelSize: baseFont.pixelSize
    font.weight: Font.Medium
    color: onAccent ? Qt.rgba(1, 1, 1, 0.85) : Theme.text3
}
