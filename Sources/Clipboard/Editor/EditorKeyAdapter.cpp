#include "EditorKeyAdapter.h"

#include "KeyPositions.h"

#include <QKeyEvent>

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
    return Qt::Key_unknown;
}

}

EditorLifecycle::Key key(quint32 nativeScanCode, int qtKey, Qt::KeyboardModifiers modifiers)
{
    using Key = EditorLifecycle::Key;
    const bool command = modifiers.testFlag(Qt::ControlModifier);
    const Qt::Key letter = KeyPositions::usKey(nativeScanCode, qtKey);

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

}
