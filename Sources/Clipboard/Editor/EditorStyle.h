#pragma once

#include "AnnotationColor.h"
#include "AnnotationSize.h"

// The colour and size the next editing session starts with: the last ones chosen in the editor,
// kept in the program's settings under "editorColor" (a palette colour's id) and "editorSize"
// ("small", "medium" or "large"). Values are matched exactly; a missing or unrecognised value
// reads as red and medium. Both are written on every choice, also when unchanged.
namespace EditorStyle {

AnnotationColor color();
void setColor(const AnnotationColor &color);
AnnotationSize size();
void setSize(AnnotationSize size);

}
