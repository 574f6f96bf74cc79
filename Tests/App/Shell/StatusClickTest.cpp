/*
 * Covers the two decisions behind a click on the tray icon: whether it opens the menu or toggles
 * the panel, and whether a toggle is dropped because the same press has just closed the panel.
 * Both take plain values, with times passed in as milliseconds, so the tables run without a tray
 * or a clock.
 */
#include "StatusClick.h"

#include <gtest/gtest.h>

namespace {

TEST(StatusClick, TheButtonAndMetaChooseBetweenMenuAndToggle)
{
    struct Row
    {
        const char *name;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        StatusClick expected;
    };
    // The right button opens the menu with or without Meta, while the left needs Meta; other
    // modifiers make no difference to it.
    const Row rows[] = {
        { "left", Qt::LeftButton, {}, StatusClick::TogglePanel },
        { "left with Meta", Qt::LeftButton, Qt::MetaModifier, StatusClick::OpenMenu },
        { "left with Ctrl (Command here) still toggles", Qt::LeftButton, Qt::ControlModifier,
            StatusClick::TogglePanel },
        { "left with Meta and Shift", Qt::LeftButton, Qt::MetaModifier | Qt::ShiftModifier,
            StatusClick::OpenMenu },
        { "right", Qt::RightButton, {}, StatusClick::OpenMenu },
        { "right with Meta", Qt::RightButton, Qt::MetaModifier, StatusClick::OpenMenu },
        { "middle", Qt::MiddleButton, {}, StatusClick::None },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(StatusClicks::forButton(row.button, row.modifiers), row.expected);
    }
}

TEST(StatusClick, TheGuardDropsOnlyTheTrayToggleRightAfterAPressThatMayHaveBeenOnTheIcon)
{
    constexpr qint64 window = StatusClicks::ToggleGuard::window;
    struct Row
    {
        const char *name;
        bool closedByPress;
        bool iconPlaceKnown;
        bool shownSince;
        qint64 toggleAfter;
        bool admitted;
    };
    // The window is half open: a toggle at window - 1 is dropped, one at exactly window gets
    // through.
    const Row rows[] = {
        { "no close before", false, false, false, 10, true },
        { "place unknown, toggle at once", true, false, false, 0, false },
        { "place unknown, toggle just inside the window", true, false, false, window - 1, false },
        { "place unknown, toggle after the window", true, false, false, window, true },
        { "place known: the press was elsewhere", true, true, false, 10, true },
        { "shown again since the close", true, false, true, 10, true },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Asking the guard can change it, so every row needs a fresh one.
        StatusClicks::ToggleGuard guard;
        const qint64 closedAt = 1000;
        if (row.closedByPress)
            guard.panelClosedByPress(closedAt, row.iconPlaceKnown);
        if (row.shownSince)
            guard.panelShown();
        EXPECT_EQ(guard.admitsToggle(closedAt + row.toggleAfter), row.admitted);
        // For "toggle at once" the first question comes at 1000 and this one at 1001, so it passes
        // because the drop is used up.
        EXPECT_TRUE(guard.admitsToggle(closedAt + row.toggleAfter + 1)) << "drops one toggle at most";
    }
}

} // namespace
