/*
 * Maps each annotation size to a lowercase word and back; reading compares against what rawValue()
 * writes, so both directions share one spelling and unknown text gives none.
 */
#include "AnnotationSize.h"

namespace AnnotationSizes {

QString rawValue(AnnotationSize size)
{
    switch (size) {
    case AnnotationSize::Small:
        return QStringLiteral("small");
    case AnnotationSize::Medium:
        return QStringLiteral("medium");
    case AnnotationSize::Large:
        return QStringLiteral("large");
    }
    return {};
}

std::optional<AnnotationSize> fromRawValue(QStringView raw)
{
    for (AnnotationSize size : allCases) {
        if (raw == rawValue(size))
            return size;
    }
    return std::nullopt;
}

}
