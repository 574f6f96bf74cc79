/*
 * Keeps the count, time and place of the latest press and compares the next one with them. Time
 * and distance are measured from the previous press, not the first: with an interval of 400 ms,
 * presses at 1000, 1300 and 1600 count 1, 2, 3.
 */
#include "ClickCounter.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <cmath>

ClickCounter::ClickCounter()
    : ClickCounter(QGuiApplication::styleHints()->mouseDoubleClickInterval(),
        QGuiApplication::styleHints()->mouseDoubleClickDistance())
{ }

ClickCounter::ClickCounter(int intervalMs, double distance)
    : m_intervalMs(intervalMs)
    , m_distance(distance)
{ }

int ClickCounter::press(quint64 timestampMs, const QPointF &position)
{
    const QPointF moved = position - m_lastPosition;
    // The count check keeps the first press from being compared with the initial zeros. The order
    // check must precede the subtraction, which is unsigned and would wrap for an earlier
    // timestamp.
    const bool continues = m_count > 0 && timestampMs >= m_lastTime
        && timestampMs - m_lastTime <= quint64(m_intervalMs)
        && std::hypot(moved.x(), moved.y()) <= m_distance;
    m_count = continues ? m_count + 1 : 1;
    m_lastTime = timestampMs;
    m_lastPosition = position;
    return m_count;
}
