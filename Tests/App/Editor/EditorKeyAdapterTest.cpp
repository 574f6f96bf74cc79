/*
 * Checks how a key press becomes an editor command, from three inputs: the native scan code, the
 * Qt key and the modifiers. A table of rows feeds one parameterised test that calls the adapter
 * with the bare values, and a separate test passes a real QKeyEvent to cover the unpacking.
 * Letters are recognised by their position on the keyboard, with the Qt key as the fallback when
 * the scan code is 0.
 */
#include "EditorKeyAdapter.h"
#include "EditorTestSupport.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

using Key = EditorLifecycle::Key;

namespace {

// XKB keycodes of the US layout's positions.
enum ScanCode : quint32 {
    Escape = 9,
    Backspace = 22,
    R = 27,
    T = 28,
    P = 33,
    Return = 36,
    A = 38,
    S = 39,
    H = 43,
    K = 45,
    Z = 52,
    C = 54,
    V = 55,
    N = 57,
    CapsLock = 66,
    KeypadEnter = 104,
    Delete = 119,
};

constexpr Qt::KeyboardModifiers none = Qt::NoModifier;
// These names follow the editor's commands, not Qt's flags: command is Qt's Control flag, while
// control is its Meta flag. Swapping the two would turn the Copy row into one that expects
// nothing.
constexpr Qt::KeyboardModifiers command = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers option = Qt::AltModifier;
constexpr Qt::KeyboardModifiers control = Qt::MetaModifier;
constexpr Qt::KeyboardModifiers shift = Qt::ShiftModifier;

struct Row
{
    // Becomes part of the test's name, so it has to be unique in the table and hold only letters,
    // digits and underscores, as GoogleTest demands.
    const char *name;
    // 0 means that the event carried no scan code.
    quint32 scanCode;
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    Key expected;
};

// GoogleTest finds this overload through the argument's namespace and prints the name in a failure
// message; without it the row would appear as raw bytes.
void PrintTo(const Row &row, std::ostream *os)
{
    *os << row.name;
}

// With command held, an added option changes nothing, while an added shift matters only for Z,
// where it turns undo into redo. Tool letters tolerate shift but not option, control or command.
// Escape goes by the Qt key, so it still works when it is remapped onto the Caps Lock position,
// and the keypad flag on Enter is ignored.
const Row rows[] = {
    { "CommandS", S, Qt::Key_S, command, Key::exit(EditorExit::Save) },
    { "ShiftCommandS", S, Qt::Key_S, command | shift, Key::exit(EditorExit::Save) },
    { "OptionCommandS", S, Qt::Key_S, command | option, Key::exit(EditorExit::Save) },
    { "SAlone", S, Qt::Key_S, none, Key::other() },
    { "CommandC", C, Qt::Key_C, command, Key::exit(EditorExit::Copy) },
    { "CommandOptionCIsCopy", C, Qt::Key_C, command | option, Key::exit(EditorExit::Copy) },
    { "CommandZ", Z, Qt::Key_Z, command, Key::undo() },
    { "OptionCommandZ", Z, Qt::Key_Z, command | option, Key::undo() },
    { "ShiftCommandZ", Z, Qt::Key_Z, command | shift, Key::redo() },
    { "ZAlone", Z, Qt::Key_Z, none, Key::other() },
    { "CommandReturn", Return, Qt::Key_Return, command, Key::exit(EditorExit::Paste) },
    { "Return", Return, Qt::Key_Return, none, Key::confirm() },
    { "OptionReturn", Return, Qt::Key_Return, option, Key::confirm() },
    { "ShiftReturn", Return, Qt::Key_Return, shift, Key::confirm() },
    { "CommandEnter", KeypadEnter, Qt::Key_Enter, command | Qt::KeypadModifier,
        Key::exit(EditorExit::Paste) },
    { "Enter", KeypadEnter, Qt::Key_Enter, Qt::KeypadModifier, Key::confirm() },
    { "Backspace", Backspace, Qt::Key_Backspace, none, Key::deleteSelection() },
    { "OptionBackspace", Backspace, Qt::Key_Backspace, option, Key::deleteSelection() },
    { "CommandBackspace", Backspace, Qt::Key_Backspace, command, Key::other() },
    { "ForwardDelete", Delete, Qt::Key_Delete, none, Key::deleteSelection() },
    { "Escape", Escape, Qt::Key_Escape, none, Key::escape() },
    { "CommandShiftEscape", Escape, Qt::Key_Escape, command | shift, Key::escape() },
    { "EscapeOnCapsLock", CapsLock, Qt::Key_Escape, none, Key::escape() },

    { "C", C, Qt::Key_C, none, Key::chooseTool(AnnotationTool::Crop) },
    { "ShiftC", C, Qt::Key_C, shift, Key::chooseTool(AnnotationTool::Crop) },
    { "OptionC", C, Qt::Key_C, option, Key::other() },
    { "ControlC", C, Qt::Key_C, control, Key::other() },
    { "A", A, Qt::Key_A, none, Key::chooseTool(AnnotationTool::Arrow) },
    { "R", R, Qt::Key_R, none, Key::chooseTool(AnnotationTool::Rectangle) },
    { "T", T, Qt::Key_T, none, Key::chooseTool(AnnotationTool::Text) },
    { "H", H, Qt::Key_H, none, Key::chooseTool(AnnotationTool::Highlighter) },
    { "P", P, Qt::Key_P, none, Key::chooseTool(AnnotationTool::Pixelate) },
    { "N", N, Qt::Key_N, none, Key::chooseTool(AnnotationTool::Counter) },
    { "CommandA", A, Qt::Key_A, command, Key::other() },
    { "CommandV", V, Qt::Key_V, command, Key::other() },
    { "V", V, Qt::Key_V, none, Key::other() },

    // Letters go by position: the key where a US keyboard has C, whatever it types.
    { "CPositionTypingJ", C, Qt::Key_J, none, Key::chooseTool(AnnotationTool::Crop) },
    { "CTypedElsewhere", K, Qt::Key_C, none, Key::other() },
    { "CommandSPositionOnCyrillic", S, 0x042B, command, Key::exit(EditorExit::Save) },
    // Events that carry no scan code fall back to the Qt key.
    { "SynthesizedC", 0, Qt::Key_C, none, Key::chooseTool(AnnotationTool::Crop) },
    { "SynthesizedCommandS", 0, Qt::Key_S, command, Key::exit(EditorExit::Save) },
    { "SynthesizedReturn", 0, Qt::Key_Return, none, Key::confirm() },
};

class EditorKeyAdapterMapping : public ::testing::TestWithParam<Row>
{
};

TEST_P(EditorKeyAdapterMapping, Key)
{
    const Row &row = GetParam();
    EXPECT_EQ(EditorKeyAdapter::key(row.scanCode, row.qtKey, row.modifiers), row.expected);
}

// The lambda replaces GoogleTest's numbered suffixes with the rows' names, so a single row can be
// picked with a test filter.
INSTANTIATE_TEST_SUITE_P(EditorKeyAdapter, EditorKeyAdapterMapping, ::testing::ValuesIn(rows),
    [](const auto &info) { return std::string(info.param.name); });

TEST(EditorKeyAdapter, ReadsTheKeyEvent)
{
    // Only the constructor that takes native codes can set the scan code; the two zeros after it
    // are the virtual key and the native modifiers. Control has to arrive through the event's
    // modifiers, since S alone maps to no command.
    const QKeyEvent event(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, S, 0, 0);
    EXPECT_EQ(EditorKeyAdapter::key(event), Key::exit(EditorExit::Save));
}

}
