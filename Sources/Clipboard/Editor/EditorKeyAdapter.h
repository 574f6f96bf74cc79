#pragma once

#include "EditorLifecycle.h"

#include <QtGlobal>

class QKeyEvent;

// Reduces a key-down event of the editor window to an editor command; the lifecycle decides what the
// command does. Letters are matched by key position (the XKB keycode of the US layout), so the shortcuts
// stay on the same keys whatever layout is active; an event without a native scan code (one synthesized
// by Qt) falls back to its Qt key. Return, Enter, Backspace and Escape are matched by their key symbol,
// so a remapped Escape still works. Ctrl stands for Command, Alt for Option and Meta for Control.
namespace EditorKeyAdapter {

EditorLifecycle::Key key(quint32 nativeScanCode, int qtKey, Qt::KeyboardModifiers modifiers);
EditorLifecycle::Key key(const QKeyEvent &event);

}
