#pragma once

#include <QPointF>
#include <QRectF>
#include <algorithm>
#include <cmath>

// Geometry helpers with exact semantics. Qt's QPointF/QRectF equality is fuzzy and
// QRectF::contains() includes every edge; the editor's rules need exact comparisons (to tell
// whether an edit changed anything) and half-open containment.
namespace ExactGeometry {

// Nearest integer with halves away from zero, kept as a floating-point value.
inline double rounded(double value)
{
    return std::round(value);
}

inline bool equal(const QPointF &a, const QPointF &b)
{
    return a.x() == b.x() && a.y() == b.y();
}

inline bool equal(const QRectF &a, const QRectF &b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

// The smallest rectangle holding both points, which are opposite corners in any order.
inline QRectF box(const QPointF &a, const QPointF &b)
{
    const double left = std::min(a.x(), b.x());
    const double top = std::min(a.y(), b.y());
    return QRectF(left, top, std::max(a.x(), b.x()) - left, std::max(a.y(), b.y()) - top);
}

// Minimum edges inclusive, maximum edges exclusive. The rectangle must be normalised.
inline bool containsHalfOpen(const QRectF &rect, const QPointF &p)
{
    return rect.left() <= p.x() && p.x() < rect.right() && rect.top() <= p.y() && p.y() < rect.bottom();
}

// The rectangle grown by `amount` on every side.
inline QRectF grown(const QRectF &rect, double amount)
{
    return rect.adjusted(-amount, -amount, amount, amount);
}

// Distance from p to the segment from a to b (to a itself when the segment has no length).
double distanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b);

}
