import QtQuick
import Quillbox

// A symbol by its identifier ("pin.fill"), drawn from the bundled symbol font. `size` is the
// size of the text it stands for, in points; icon glyphs fill less of their em square than
// letters do, so the glyph is drawn a fifth larger to look the same size.
Text {
    property string name
    property real size: 13

    text: Symbols.glyph(name)
    textFormat: Text.PlainText
    font.family: Symbols.family
    font.pixelSize: Math.round(size * 1.2)
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
