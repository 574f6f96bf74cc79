#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <optional>

namespace AnnotationSizes {
Q_NAMESPACE
enum class AnnotationSize { Small, Medium, Large };
Q_ENUM_NS(AnnotationSize)
}
using AnnotationSize = AnnotationSizes::AnnotationSize;

namespace AnnotationSizes {
// Declaration order: the size menu follows it.
inline constexpr std::array<AnnotationSize, 3> allCases { AnnotationSize::Small, AnnotationSize::Medium,
    AnnotationSize::Large };

// "small", "medium" or "large": the remembered size's stored form.
QString rawValue(AnnotationSize size);
// Exact, case-sensitive inverse of rawValue().
std::optional<AnnotationSize> fromRawValue(QStringView raw);
}
