/*
 * Measures how far a point lies from a finite segment, by projecting it onto the segment's line.
 */
#include "ExactGeometry.h"

namespace ExactGeometry {

double distanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double lengthSquared = dx * dx + dy * dy;
    if (lengthSquared == 0)
        return std::hypot(a.x() - p.x(), a.y() - p.y());
    double t = ((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / lengthSquared;
    // Clamping t to 0..1 makes a point beyond an end measure to that end.
    t = t <= 0 ? 0 : std::min(t, 1.0);
    return std::hypot(a.x() + t * dx - p.x(), a.y() + t * dy - p.y());
}

}
