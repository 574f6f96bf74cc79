/*
 * Answers the geometric questions about one mark from its kind and its two points: the box they
 * span, the handles it offers, where each handle lies and whether a point touches it. Everything
 * is computed on demand from start and end, so swapped corners need no normalising first.
 */
#include "Annotation.h"

#include "ExactGeometry.h"

QRectF Annotation::box() const
{
    return ExactGeometry::box(start, end);
}

QList<AnnotationHandle> Annotation::handles() const
{
    switch (kind) {
    case Kind::Arrow:
        return { AnnotationHandle::Start, AnnotationHandle::End };
    case Kind::Rectangle:
    case Kind::Highlight:
    case Kind::Pixelate:
        return { AnnotationHandle::Start, AnnotationHandle::End, AnnotationHandle::StartXEndY,
            AnnotationHandle::EndXStartY };
    case Kind::Text:
    case Kind::Counter:
        break;
    }
    return {};
}

QPointF Annotation::position(AnnotationHandle handle) const
{
    switch (handle) {
    case AnnotationHandle::Start:
        return start;
    case AnnotationHandle::End:
        return end;
    case AnnotationHandle::StartXEndY:
        return QPointF(start.x(), end.y());
    case AnnotationHandle::EndXStartY:
        return QPointF(end.x(), start.y());
    }
    return start;
}

bool Annotation::isHit(const QPointF &p, double reach) const
{
    using ExactGeometry::distanceToSegment;
    switch (kind) {
    case Kind::Arrow:
        return distanceToSegment(p, start, end) <= reach;
    // Only the outline counts: with corners (0, 0) and (100, 100) and reach 5, the point (50, 50)
    // is 50 from each side and misses.
    case Kind::Rectangle: {
        const QPointF startXEndY(start.x(), end.y());
        const QPointF endXStartY(end.x(), start.y());
        return distanceToSegment(p, start, startXEndY) <= reach
            || distanceToSegment(p, startXEndY, end) <= reach
            || distanceToSegment(p, end, endXStartY) <= reach
            || distanceToSegment(p, endXStartY, start) <= reach;
    }
    case Kind::Text:
        return false;
    case Kind::Highlight:
    case Kind::Pixelate:
        return ExactGeometry::containsHalfOpen(ExactGeometry::grown(box(), reach), p);
    case Kind::Counter:
        // Measured from the centre, since the disc's radius is not known here; reach must include
        // it for the whole disc to respond.
        return std::hypot(p.x() - start.x(), p.y() - start.y()) <= reach;
    }
    return false;
}

bool operator==(const Annotation &a, const Annotation &b)
{
    // QPointF's own == tolerates tiny differences, which would make a very small move look like no
    // change.
    return a.kind == b.kind && ExactGeometry::equal(a.start, b.start) && ExactGeometry::equal(a.end, b.end)
        && a.color == b.color && a.size == b.size && a.text == b.text;
}
