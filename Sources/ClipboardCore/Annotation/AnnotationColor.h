#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

// One of the six annotation colours: a stable id (the remembered colour's stored form) and sRGB
// components in 0…1. Every colour is drawn opaque.
struct AnnotationColor
{
    QString id;
    double red = 0;
    double green = 0;
    double blue = 0;

    // red, yellow, green, blue, black, white: the order of the colour menu.
    static const QList<AnnotationColor> &palette();
    // The palette colour with exactly this id (case-sensitive), none for any other text.
    static std::optional<AnnotationColor> fromId(QStringView id);

    // Relative luminance straight from the stored components (no linearisation).
    double luminance() const;
    // The colour of text on a fill of this colour: black above luminance 0.6, else white.
    AnnotationColor contrasting() const;
    // Opaque sRGB colour for painting.
    QColor toQColor() const;

    // Exact: the id, then the three components.
    friend bool operator==(const AnnotationColor &a, const AnnotationColor &b)
    {
        return a.id == b.id && a.red == b.red && a.green == b.green && a.blue == b.blue;
    }
};

// The six palette colours by name (a static member could not share the components' names).
namespace AnnotationColors {
AnnotationColor red();
AnnotationColor yellow();
AnnotationColor green();
AnnotationColor blue();
AnnotationColor black();
AnnotationColor white();
}
