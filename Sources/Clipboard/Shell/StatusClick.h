#pragma once

#include <QtCore/qnamespace.h>
#include <optional>

// What a click on the status item asks for.
enum class StatusClick {
    TogglePanel,
    OpenMenu,
    // Any other button.
    None,
};

namespace StatusClicks {

// The right button, or the left one with Meta (the Super key) held, opens the menu; the plain
// left button toggles the panel.
StatusClick forButton(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

// While the panel is open it holds the pointer, so a click on the tray icon comes to the panel.
// Where the tray tells the icon's place, the panel keeps the whole click (press and release) and
// the tray sees nothing of it. Where it does not, the press closes the panel like any press
// outside it, and a tray that reacts to the release alone would then ask for a toggle that opens
// the panel again at once: this guard drops the first toggle of the status item that arrives
// within `window` of such a close. The hot key never goes through it. Times are monotonic
// milliseconds from any fixed start.
class ToggleGuard
{
public:
    // About a slow click's hold plus the tray's round trip.
    static constexpr qint64 window = 500;

    // A press outside the open panel closed it; `iconPlaceKnown` is whether the tray told where
    // the icon is (then the press was elsewhere, and no toggle of the tray can follow from it).
    void panelClosedByPress(qint64 now, bool iconPlaceKnown);
    // The panel opened: a later toggle belongs to no earlier press.
    void panelShown();
    // Whether a toggle that the status item asks for at `now` runs; a dropped one disarms.
    bool admitsToggle(qint64 now);

private:
    std::optional<qint64> m_closedAt;
};

} // namespace StatusClicks
