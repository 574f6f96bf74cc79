#include "EditorKeyAdapter.h"

#include <QKeyEvent>
#include <array>

namespace EditorKeyAdapter {

namespace {

enum class Letter { None, A, C, H, N, P, R, S, T, Z };

struct LetterKey
{
    Letter letter;
    // The XKB keycode (evdev code + 8) of the letter's position on a US keyboard.
    quint32 scanCode;
    Qt::Key qtKey;
};

constexpr std::array<LetterKey, 9> letterKeys { {
    { Letter::A, 38, Qt::Key_A },
    { Letter::C, 54, Qt::Key_C },
    { Letter::H, 43, Qt::Key_H },
    { Letter::N, 57, Qt::Key_N },
    { Letter::P, 33, Qt::Key_P },
    { Letter::R, 27, Qt::Key_R },
    { Letter::S, 39, Qt::Key_S },
    { Letter::T, 28, Qt::Key_T },
    { Letter::Z, 52, Qt::Key_Z },
} };

Letter letterAt(quint32 nativeScanCode, int qtKey)
{
    for (const LetterKey &entry : letterKeys) {
        if (nativeScanCode != 0 ? nativeScanCode == entry.scanCode : qtKey == entry.qtKey)
            return entry.letter;
    }
    return Letter::None;
}

Letter toolLetter(AnnotationTool tool)
{
    switch (tool) {
    case AnnotationTool::Crop:
        return Letter::C;
    case AnnotationTool::Arrow:
        return Letter::A;
    case AnnotationTool::Rectangle:
        return Letter::R;
    case AnnotationTool::Text:
        return Letter::T;
    case AnnotationTool::Highlighter:
        return Letter::H;
    case AnnotationTool::Pixelate:
        return Letter::P;
    case AnnotationTool::Counter:
        return Letter::N;
    }
    return Letter::None;
}

}

EditorLifecycle::Key key(quint32 nativeScanCode, int qtKey, Qt::KeyboardModifiers modifiers)
{
    using Key = EditorLifecycle::Key;
    const bool command = modifiers.testFlag(Qt::ControlModifier);
    const Letter letter = letterAt(nativeScanCode, qtKey);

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
        case Letter::S:
            return Key::exit(EditorExit::Save);
        case Letter::C:
            return Key::exit(EditorExit::Copy);
        case Letter::Z:
            return modifiers.testFlag(Qt::ShiftModifier) ? Key::redo() : Key::undo();
        default:
            break;
        }
    }

    // Tool letters: Shift may be held, Command, Option and Control may not.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return Key::other();
    if (letter == Letter::None)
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
