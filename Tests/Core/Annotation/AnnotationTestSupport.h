#pragma once

// Fixtures and printers shared by the annotation model, session, gesture and renderer tests.

#include "AnnotationSession.h"
#include "QtPrinters.h"
#include "TextMetrics.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <memory>
#include <ostream>

inline void PrintTo(const QPointF &p, std::ostream *os)
{
    *os << "(" << p.x() << ", " << p.y() << ")";
}
inline void PrintTo(const QRectF &r, std::ostream *os)
{
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}
inline void PrintTo(const Annotation &a, std::ostream *os)
{
    *os << "Annotation{kind " << int(a.kind) << ", ";
    PrintTo(a.start, os);
    *os << " -> ";
    PrintTo(a.end, os);
    *os << ", " << a.color.id.toStdString() << ", size " << int(a.size) << ", \"" << a.text.toStdString()
        << "\"}";
}

namespace AnnotationTest {

// Text measured with fixed proportions: ascent 0.8, descent 0.2, no leading, every character
// half the pixel size wide. No font database is needed.
class FixedTextMetrics final : public TextMetrics
{
public:
    QFont font(int pixelSize) const override
    {
        QFont font;
        font.setPixelSize(pixelSize);
        return font;
    }
    LineMetrics lineMetrics(int pixelSize) const override { return { 0.8 * pixelSize, 0.2 * pixelSize, 0 }; }
    double advance(const QString &line, int pixelSize) const override
    {
        return 0.5 * pixelSize * line.size();
    }
};

inline std::shared_ptr<const TextMetrics> fixedMetrics()
{
    static const auto metrics = std::make_shared<FixedTextMetrics>();
    return metrics;
}

// A session over a white picture (200 × 100 by default), red, medium, fixed text metrics. At
// 200 pixels every metric is its minimum: strokes 2/4/7, counters 20/28/36, fonts 14/20/28.
inline AnnotationSession session(int width = 200, int height = 100)
{
    QImage picture(width, height, QImage::Format_RGBA8888);
    picture.fill(Qt::white);
    return AnnotationSession(picture, AnnotationColors::red(), AnnotationSize::Medium, fixedMetrics());
}

// The state that undo and redo restore.
struct Restorable
{
    QList<Annotation> annotations;
    QRectF crop;
    std::optional<int> selection;

    static Restorable of(const AnnotationSession &s) { return { s.annotations(), s.crop(), s.selection() }; }
    friend bool operator==(const Restorable &a, const Restorable &b)
    {
        return a.annotations == b.annotations && a.crop.x() == b.crop.x() && a.crop.y() == b.crop.y()
            && a.crop.width() == b.crop.width() && a.crop.height() == b.crop.height()
            && a.selection == b.selection;
    }
};

inline void PrintTo(const Restorable &r, std::ostream *os)
{
    *os << r.annotations.size() << " annotations [";
    for (const Annotation &a : r.annotations) {
        ::PrintTo(a, os);
        *os << " ";
    }
    *os << "], crop ";
    ::PrintTo(r.crop, os);
    *os << ", selection " << (r.selection ? std::to_string(*r.selection) : std::string("none"));
}

}
