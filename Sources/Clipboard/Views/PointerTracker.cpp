/*
 * Follows the pointer through an event filter on the window the item is in: itemChange passes each
 * new window, or null on leaving a scene, to watch, which moves the filter, and eventFilter
 * records positions.
 */
#include "PointerTracker.h"

#include <QQuickWindow>
#include <QSinglePointEvent>

PointerTracker::PointerTracker(QQuickItem *parent)
    : QQuickItem(parent)
{
}

PointerTracker::~PointerTracker()
{
    watch(nullptr);
}

void PointerTracker::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemSceneChange)
        watch(value.window);
    QQuickItem::itemChange(change, value);
}

void PointerTracker::watch(QQuickWindow *window)
{
    if (m_window == window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

bool PointerTracker::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        // The cast holds because QEnterEvent and QMouseEvent derive from QSinglePointEvent; a case
        // added above must meet this too.
        const QPointF at = static_cast<const QSinglePointEvent *>(event)->scenePosition();
        if (at != m_position) {
            m_position = at;
            Q_EMIT positionChanged();
        }
        break;
    }
    default:
        break;
    }
    return QQuickItem::eventFilter(watched, event);
}
