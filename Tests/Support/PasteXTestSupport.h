#pragma once

#include "XSession.h"

#include <QRect>

class KeyTargetWindow;

// Waits until the window manager has made `window` active and given it the input focus, asking
// it to when it does not.
bool makeActive(const KeyTargetWindow &window);

// Queries on the application's own connection.
namespace XProbe {
quint32 inputFocus();
bool isViewable(quint32 window);
bool isOverrideRedirect(quint32 window);
QRect rootGeometry(quint32 window);
// The innermost viewable window at a point of the root window, the one a click there goes to.
quint32 windowAt(const QPoint &rootPosition);
// Any key bound to a modifier still down.
bool anyModifierHeld();
// Key or button events through XTEST, as a real keyboard or mouse would send them.
void pressKey(quint32 keysym, bool press);
void click(const QPoint &rootPosition);
} // namespace XProbe
