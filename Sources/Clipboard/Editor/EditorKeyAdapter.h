#pragma once

#include "EditorLifecycle.h"
#include "EditorModel.h"

#include <QtGlobal>
#include <optional>

class QKeyEvent;

// Reduces a key-down event of the editor window to an editor command; the lifecycle decides what the
// command does. Letters are matched by key position (the XKB keycode of the US layout), so the shortcuts
// stay on the same keys whatever layout is active; an event without a native scan code (one synthesized
// by Qt) falls back to its Qt key. Return, Enter, Backspace and Escape are matched by their key symbol,
// so a remapped Escape still works. Ctrl stands for Command, Alt for Option and Meta for Control.
namespace EditorKeyAdapter {

EditorLifecycle::Key key(quint32 nativeScanCode, int qtKey, Qt::KeyboardModifiers modifiers);
EditorLifecycle::Key key(const QKeyEvent &event);

// The in-place text's editing shortcuts, by key position: Ctrl with A, X, C, V or Z, Ctrl+Shift with
// Z; of the modifiers only Shift, Ctrl, Alt and Meta count. None for any other key.
std::optional<EditorModel::TextCommand> textCommand(
    quint32 nativeScanCode, int qtKey, Qt::KeyboardModifiers modifiers);
std::optional<EditorModel::TextCommand> textCommand(const QKeyEvent &event);
// A letter key that the text field would take as one of those shortcuts by its typed letter.
bool isTypedTextShortcut(const QKeyEvent &event);

}
