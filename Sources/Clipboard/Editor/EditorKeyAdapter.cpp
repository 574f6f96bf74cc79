/*
 * Translates Qt key events into the lifecycle's keys and the text field's commands, keeping no
 * state. Letters are judged by key position through KeyPositions, so shortcuts stay in place
 * across layouts, while Enter, Escape, Backspace and Delete are taken from Qt's key code. The
 * controller asks for the lifecycle key first and for a text command only when that key is not
 * handled.
 */
#include "EditorKeyAdapter.h"

#include "KeyPositions.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace EditorKeyAdapter {

namespace {

// The letter that chooses `tool`, as the US key at its position.
Qt::Key toolLetter(AnnotationTool tool)
{
    switch (tool) {
    case AnnotationTool::Crop:
        return Qt::Key_C;
    case AnnotationTool::Arrow:
        return Qt::Key_A;
    case AnnotationTool::Rectangle:
        return Qt::Key_R;
    case AnnotationTool::Text:
        return Qt::Key_T;
    case AnnotationTool::Highlighter:
        return Qt::Key_H;
    case AnnotationTool::Pixelate:
        return Qt::Key_P;
    case AnnotationTool::Counter:
        return Qt::Key_N;
    }
    // Reached only by a value outside the enumeration; key() turns away an unknown letter before
    // comparing, so this cannot match a key press.
    return Qt::Key_unknown;
}

}

EditorLifecycle::Key key(quint32 nativeScanCode, int qtKey, Qt::KeyboardModifiers modifiers)
{
    using Key = EditorLifecycle::Key;
    const bool command = modifiers.testFlag(Qt::ControlModifier);
    const Qt::Key letter = KeyPositions::usKey(nativeScanCode, qtKey);

    // These keys are settled before letters are looked at. Shift is ignored here: Shift+Enter
    // confirms just as Enter does.
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return command ? Key::exit(EditorExit::Paste) : Key::confirm();
    case Qt::Key_Escape:
        return Key::escape();
    // Backspace is the key in that position; Delete is what Linux users press to remove an object.
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (!command)
            return Key::deleteSelection();
        // Ctrl+Backspace must not delete the selected object; as other it stays free for the text
        // field.
        return Key::other();
    default:
        break;
    }

    if (command) {
        // With Command, S, C and Z are the exits and undo whatever else is held.
        switch (letter) {
        case Qt::Key_S:
            return Key::exit(EditorExit::Save);
        case Qt::Key_C:
            return Key::exit(EditorExit::Copy);
        case Qt::Key_Z:
            return modifiers.testFlag(Qt::ShiftModifier) ? Key::redo() : Key::undo();
        default:
            // Ctrl with another letter drops to the modifier test below and becomes other, so
            // Ctrl+A does not choose the arrow tool.
            break;
        }
    }

    // Tool letters: Shift may be held, Command, Option and Control may not.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return Key::other();
    if (letter == Qt::Key_unknown)
        return Key::other();
    for (AnnotationTool tool : AnnotationTools::allCases) {
        if (toolLetter(tool) == letter)
            return Key::chooseTool(tool);
    }
    return Key::other();
}

EditorLifecycle::Key key(const QKeyEvent &event)
{
    return key(event.nativeScanCode(), event.key(), event.modifiers());
}

std::optional<EditorModel::TextCommand> textCommand(
    quint32 nativeScanCode, int qtKey, Qt::KeyboardModifiers modifiers)
{
    using TextCommand = EditorModel::TextCommand;
    // Masks out flags such as the keypad's, which would otherwise make the exact comparisons below
    // fail.
    const Qt::KeyboardModifiers held
        = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const Qt::Key letter = KeyPositions::usKey(nativeScanCode, qtKey);
    if (held == (Qt::ControlModifier | Qt::ShiftModifier))
        return letter == Qt::Key_Z ? std::optional(TextCommand::Redo) : std::nullopt;
    // Exact, unlike the exits in key(): Ctrl+Alt+V is no text command.
    if (held != Qt::ControlModifier)
        return std::nullopt;
    // On a French AZERTY keyboard the key in the US A position types Q, and Ctrl with that key
    // selects all.
    switch (letter) {
    case Qt::Key_A:
        return TextCommand::SelectAll;
    case Qt::Key_X:
        return TextCommand::Cut;
    case Qt::Key_C:
        return TextCommand::Copy;
    case Qt::Key_V:
        return TextCommand::Paste;
    case Qt::Key_Z:
        return TextCommand::Undo;
    default:
        return std::nullopt;
    }
}

std::optional<EditorModel::TextCommand> textCommand(const QKeyEvent &event)
{
    return textCommand(event.nativeScanCode(), event.key(), event.modifiers());
}

bool isTypedTextShortcut(const QKeyEvent &event)
{
    // Only letters move between layouts, so a match such as Shift+Insert is not reported and
    // remains usable as a paste.
    if (event.key() < Qt::Key_A || event.key() > Qt::Key_Z)
        return false;
    // Asks for the platform's own bindings, which go by the typed letter, so a hit here can be a
    // key that textCommand() does not recognise.
    for (const QKeySequence::StandardKey shortcut : { QKeySequence::SelectAll, QKeySequence::Cut,
             QKeySequence::Copy, QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo }) {
        if (event.matches(shortcut))
            return true;
    }
    return false;
}

}
