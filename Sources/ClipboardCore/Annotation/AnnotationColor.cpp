/*
 * Holds the fixed palette and derives from a colour's components its luminance, a readable text
 * colour and the QColor for painting. Lookup by id walks the same palette that callers list.
 */
#include "AnnotationColor.h"

namespace AnnotationColors {
AnnotationColor red()
{
    return { QStringLiteral("red"), 1, 0.23, 0.19 };
}
AnnotationColor yellow()
{
    return { QStringLiteral("yellow"), 1, 0.8, 0 };
}
AnnotationColor green()
{
    return { QStringLiteral("green"), 0.2, 0.78, 0.35 };
}
AnnotationColor blue()
{
    return { QStringLiteral("blue"), 0, 0.48, 1 };
}
AnnotationColor black()
{
    return { QStringLiteral("black"), 0, 0, 0 };
}
AnnotationColor white()
{
    return { QStringLiteral("white"), 1, 1, 1 };
}
}

const QList<AnnotationColor> &AnnotationColor::palette()
{
    // Built once, on the first call, so the returned reference stays valid for later callers.
    static const QList<AnnotationColor> colors { AnnotationColors::red(), AnnotationColors::yellow(),
        AnnotationColors::green(), AnnotationColors::blue(), AnnotationColors::black(),
        AnnotationColors::white() };
    return colors;
}

std::optional<AnnotationColor> AnnotationColor::fromId(QStringView id)
{
    for (const AnnotationColor &color : palette()) {
        if (id == color.id)
            return color;
    }
    return std::nullopt;
}

double AnnotationColor::luminance() const
{
    return 0.2126 * red + 0.7152 * green + 0.0722 * blue;
}

AnnotationColor AnnotationColor::contrasting() const
{
    // Green gives 0.2126 × 0.2 + 0.7152 × 0.78 + 0.0722 × 0.35 ≈ 0.626 and so takes black; red
    // gives about 0.391 and takes white.
    return luminance() > 0.6 ? AnnotationColors::black() : AnnotationColors::white();
}

QColor AnnotationColor::toQColor() const
{
    return QColor::fromRgbF(float(red), float(green), float(blue), 1.0f);
}
