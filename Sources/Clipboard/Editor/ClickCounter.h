#pragma once

#include <QPointF>
#include <QtGlobal>

// Counts the presses of a multiple click: Qt's mouse events carry no click count. A press within
// the double-click interval of the previous one and near it continues the count, any other
// starts again at 1. One counter serves the canvas and the text field over it, so that a
// double click that starts a text edit and a third press inside the new field count together.
class ClickCounter
{
public:
    // The desktop's double-click interval and distance.
    ClickCounter();
    ClickCounter(int intervalMs, double distance);

    // A press at `timestampMs` and `position` (scene coordinates); returns its click count.
    int press(quint64 timestampMs, const QPointF &position);

private:
    int m_intervalMs;
    double m_distance;
    int m_count = 0;
    quint64 m_lastTime = 0;
    QPointF m_lastPosition;
};
