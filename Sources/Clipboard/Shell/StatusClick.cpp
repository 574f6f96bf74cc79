/*
 * Maps a mouse button and its modifiers to what the click asks for, and keeps the one time stamp
 * by which a toggle just after the panel's closing is dropped.
 */
#include "StatusClick.h"

namespace StatusClicks {

StatusClick forButton(Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    switch (button) {
    case Qt::LeftButton:
        return modifiers.testFlag(Qt::MetaModifier) ? StatusClick::OpenMenu : StatusClick::TogglePanel;
    case Qt::RightButton:
        return StatusClick::OpenMenu;
    default:
        return StatusClick::None;
    }
}

void ToggleGuard::panelClosedByPress(qint64 now, bool iconPlaceKnown)
{
    if (iconPlaceKnown)
        m_closedAt.reset();
    else
        m_closedAt = now;
}

void ToggleGuard::panelShown()
{
    m_closedAt.reset();
}

bool ToggleGuard::admitsToggle(qint64 now)
{
    if (!m_closedAt)
        return true;
    const qint64 since = now - *m_closedAt;
    // Disarmed before the verdict, so one close swallows at most one toggle: closed at 1000, a
    // toggle at 1499 is dropped, one at 1500 runs.
    m_closedAt.reset();
    return since >= window;
}

} // namespace StatusClicks
