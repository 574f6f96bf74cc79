/*
 * Supplies the geometry for the templates in the header: metrics() measures a target against the
 * origin for one direction, score() turns that into a cost where lower is better, and unite()
 * grows the box of a band group.
 */
#include "SpatialNav.h"

#include <algorithm>
#include <cmath>

namespace SpatialNav::detail {

bool sameRect(const QRectF &a, const QRectF &b)
{
    const QRectF na = a.normalized();
    const QRectF nb = b.normalized();
    return na.x() == nb.x() && na.y() == nb.y() && na.width() == nb.width() && na.height() == nb.height();
}

// Moving Right from an origin whose right edge is 100 to a target spanning 110 to 150 gives
// centerAhead 30 and edgeGap 10.
DirectionalMetrics metrics(const QRectF &fromRect, const QRectF &toRect, FocusMove move)
{
    // QRectF's edges follow the signed size; the search wants the standardized extent.
    const QRectF from = fromRect.normalized();
    const QRectF to = toRect.normalized();
    const QPointF fromCentre = from.center();
    const QPointF toCentre = to.center();
    // Strict comparisons: rectangles that merely touch at an edge do not overlap.
    const bool overlapX = to.right() > from.left() && from.right() > to.left();
    const bool overlapY = to.bottom() > from.top() && from.bottom() > to.top();
    switch (move) {
    case FocusMove::Up:
        return { from.top() - toCentre.y(), from.top() - to.bottom(), std::abs(toCentre.x() - fromCentre.x()),
            overlapX };
    case FocusMove::Down:
        return { toCentre.y() - from.bottom(), to.top() - from.bottom(),
            std::abs(toCentre.x() - fromCentre.x()), overlapX };
    case FocusMove::Left:
        return { from.left() - toCentre.x(), from.left() - to.right(),
            std::abs(toCentre.y() - fromCentre.y()), overlapY };
    case FocusMove::Right:
        return { toCentre.x() - from.right(), to.left() - from.right(),
            std::abs(toCentre.y() - fromCentre.y()), overlapY };
    }
    return {};
}

double score(const DirectionalMetrics &metrics)
{
    // Sideways distance costs 2.5 times as much as forward distance: gap 10 with offset 4 scores
    // 20 and loses to gap 18 with offset 0. A negative gap counts as 0, so overlapping the origin
    // earns no bonus.
    return std::max(0.0, metrics.edgeGap) + 2.5 * metrics.crossOffset;
}

QRectF unite(const QRectF &aRect, const QRectF &bRect)
{
    const QRectF a = aRect.normalized();
    const QRectF b = bRect.normalized();
    const double left = std::min(a.left(), b.left());
    const double top = std::min(a.top(), b.top());
    const double right = std::max(a.right(), b.right());
    const double bottom = std::max(a.bottom(), b.bottom());
    return QRectF(left, top, right - left, bottom - top);
}

}
