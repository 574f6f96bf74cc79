/*
 * Translates a tool into the kind of annotation it creates; the crop tool has none, since it
 * changes the crop and adds nothing to the list.
 */
#include "AnnotationTool.h"

namespace AnnotationTools {

std::optional<Annotation::Kind> annotationKind(AnnotationTool tool)
{
    switch (tool) {
    case AnnotationTool::Crop:
        return std::nullopt;
    case AnnotationTool::Arrow:
        return Annotation::Kind::Arrow;
    case AnnotationTool::Rectangle:
        return Annotation::Kind::Rectangle;
    case AnnotationTool::Text:
        return Annotation::Kind::Text;
    case AnnotationTool::Highlighter:
        return Annotation::Kind::Highlight;
    case AnnotationTool::Pixelate:
        return Annotation::Kind::Pixelate;
    case AnnotationTool::Counter:
        return Annotation::Kind::Counter;
    }
    // Reached only by a value outside the enumerators.
    return std::nullopt;
}

}
