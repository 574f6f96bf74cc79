#include "RoundedMask.h"

#include <algorithm>

RoundedMask::RoundedMask(QObject *parent)
    : QObject(parent)
{ }

bool RoundedMask::contains(const QPointF &point) const
{
    if (point.x() < 0 || point.y() < 0 || point.x() > m_width || point.y() > m_height)
        return false;
    const qreal radius = std::clamp(m_radius, qreal(0), std::min(m_width, m_height) / 2);
    // Outside the corner squares the rectangle's edges are the shape's; inside one, the distance to
    // that corner's circle centre decides.
    const qreal cx = std::clamp(point.x(), radius, m_width - radius);
    const qreal cy = std::clamp(point.y(), radius, m_height - radius);
    const qreal dx = point.x() - cx;
    const qreal dy = point.y() - cy;
    return dx * dx + dy * dy <= radius * radius;
}
