/*
 * Converts clip types to their stored names and back; the reverse lookup compares against
 * rawValue(), so the names are spelled in one place.
 */
#include "ClipType.h"

namespace ClipTypes {

QString rawValue(ClipType type)
{
    switch (type) {
    case ClipType::Text:
        return QStringLiteral("text");
    case ClipType::Link:
        return QStringLiteral("link");
    case ClipType::Image:
        return QStringLiteral("image");
    case ClipType::Color:
        return QStringLiteral("color");
    case ClipType::Code:
        return QStringLiteral("code");
    case ClipType::File:
        return QStringLiteral("file");
    }
    return {};
}

std::optional<ClipType> fromRawValue(QStringView raw)
{
    // A type missing from allCases would be written but not recognised when read.
    for (ClipType type : allCases) {
        if (raw == rawValue(type))
            return type;
    }
    return std::nullopt;
}

}
