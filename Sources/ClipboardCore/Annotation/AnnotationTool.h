#pragma once

#include "Annotation.h"

#include <QObject>
#include <array>
#include <optional>

namespace AnnotationTools {
Q_NAMESPACE
enum class AnnotationTool { Crop, Arrow, Rectangle, Text, Highlighter, Pixelate, Counter };
Q_ENUM_NS(AnnotationTool)
}
using AnnotationTool = AnnotationTools::AnnotationTool;

namespace AnnotationTools {
// Declaration order: the toolbar's tool group and the tool lookups follow it.
inline constexpr std::array<AnnotationTool, 7> allCases { AnnotationTool::Crop, AnnotationTool::Arrow,
    AnnotationTool::Rectangle, AnnotationTool::Text, AnnotationTool::Highlighter, AnnotationTool::Pixelate,
    AnnotationTool::Counter };

// The kind of annotation a tool makes; none for the crop tool.
std::optional<Annotation::Kind> annotationKind(AnnotationTool tool);
}
