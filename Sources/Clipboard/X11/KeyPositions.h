#pragma once

#include <Qt>

// Shortcut letters and digits are matched by key position, so they stay on the same keys whatever
// layout is active. A position is named by the key a US keyboard has there.
namespace KeyPositions {

// The letter (Qt::Key_A to Qt::Key_Z) or digit (Qt::Key_0 to Qt::Key_9) of the US layout at the
// native scan code (X11 keycode = evdev code + 8); Qt::Key_unknown for any other position. An
// event without a scan code (one synthesized by Qt) is matched by its Qt key instead.
Qt::Key usKey(quint32 nativeScanCode, int qtKey);

}
