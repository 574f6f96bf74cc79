#pragma once

#include <QColor>

// The colours of the editor's window, toolbar, menus, tooltips and discard prompt: one set for a
// light and one for a dark desktop, since unlike the panel the editor follows the desktop's
// appearance. The accent is not among them: it is the desktop palette's highlight. The fonts are
// the panel's (Theme).
namespace EditorTheme {

struct Tokens
{
    // The window behind the canvas and the hint bar.
    QColor backdrop;
    // The toolbar, menus, tooltips and the prompt.
    QColor raised;
    QColor hair;
    QColor hoverFill;
    // The selected tool.
    QColor selectedFill;
    QColor text1;
    QColor text2;
    QColor text3;
    // Over the window while the prompt is up.
    QColor scrim;
};

const Tokens &tokens(bool dark);

}
