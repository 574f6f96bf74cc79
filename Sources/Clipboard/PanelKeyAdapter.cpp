/*
 * Reduces a key event to a code, a typed character and modifier flags. The event overload only
 * unpacks the event for the other one, which first looks for a named key by its Qt key and,
 * failing that, for a letter or digit by its position. The character is worked out apart from the
 * code, so a key can have one without the other. The caret is passed through untouched.
 */
#include "PanelKeyAdapter.h"

#include <QKeyEvent>
#include <QVariant>
#include <array>

namespace PanelKeyAdapter {

namespace {

using Code = PanelKey::Code;

struct PositionKey
{
    Code code;
    // The X11 keycode (evdev code + 8) of the key's position on a US keyboard.
    quint32 scanCode;
    Qt::Key qtKey;
};

constexpr std::array<PositionKey, 36> positionKeys { {
    { Code::A, 38, Qt::Key_A },
    { Code::B, 56, Qt::Key_B },
    { Code::C, 54, Qt::Key_C },
    { Code::D, 40, Qt::Key_D },
    { Code::E, 26, Qt::Key_E },
    { Code::F, 41, Qt::Key_F },
    { Code::G, 42, Qt::Key_G },
    { Code::H, 43, Qt::Key_H },
    { Code::I, 31, Qt::Key_I },
    { Code::J, 44, Qt::Key_J },
    { Code::K, 45, Qt::Key_K },
    { Code::L, 46, Qt::Key_L },
    { Code::M, 58, Qt::Key_M },
    { Code::N, 57, Qt::Key_N },
    { Code::O, 32, Qt::Key_O },
    { Code::P, 33, Qt::Key_P },
    { Code::Q, 24, Qt::Key_Q },
    { Code::R, 27, Qt::Key_R },
    { Code::S, 39, Qt::Key_S },
    { Code::T, 28, Qt::Key_T },
    { Code::U, 30, Qt::Key_U },
    { Code::V, 55, Qt::Key_V },
    { Code::W, 25, Qt::Key_W },
    { Code::X, 53, Qt::Key_X },
    { Code::Y, 29, Qt::Key_Y },
    { Code::Z, 52, Qt::Key_Z },
    { Code::Digit1, 10, Qt::Key_1 },
    { Code::Digit2, 11, Qt::Key_2 },
    { Code::Digit3, 12, Qt::Key_3 },
    { Code::Digit4, 13, Qt::Key_4 },
    { Code::Digit5, 14, Qt::Key_5 },
    { Code::Digit6, 15, Qt::Key_6 },
    { Code::Digit7, 16, Qt::Key_7 },
    { Code::Digit8, 17, Qt::Key_8 },
    { Code::Digit9, 18, Qt::Key_9 },
    { Code::Digit0, 19, Qt::Key_0 },
} };

// Named keys go by meaning, whatever their position. Backspace is Code::Delete and the Delete key
// Code::ForwardDelete; Shift-Tab, which Qt reports as Key_Backtab, is Code::Tab, with the shift
// flag set by key().
Code symbolCode(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Up:
        return Code::Up;
    case Qt::Key_Down:
        return Code::Down;
    case Qt::Key_Left:
        return Code::Left;
    case Qt::Key_Right:
        return Code::Right;
    case Qt::Key_Return:
        return Code::Return;
    case Qt::Key_Enter:
        return Code::KeypadEnter;
    case Qt::Key_Escape:
        return Code::Escape;
    case Qt::Key_Backspace:
        return Code::Delete;
    case Qt::Key_Delete:
        return Code::ForwardDelete;
    case Qt::Key_Home:
        return Code::Home;
    case Qt::Key_End:
        return Code::End;
    case Qt::Key_PageUp:
        return Code::PageUp;
    case Qt::Key_PageDown:
        return Code::PageDown;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return Code::Tab;
    case Qt::Key_Space:
        return Code::Space;
    default:
        return Code::Other;
    }
}

// The keypad sum needs Code::Digit0 to Code::Digit9 to be consecutive and ascending in the enum:
// keypad 7 is Digit0 + 7.
Code positionCode(quint32 nativeScanCode, int qtKey, bool keypad)
{
    for (const PositionKey &entry : positionKeys) {
        // A scan code, once present, decides alone: on a French keyboard the key at 24 is Code::Q
        // although Qt calls it Key_A. Trying the Qt key as well could match a second position.
        if (nativeScanCode != 0 ? nativeScanCode == entry.scanCode : qtKey == entry.qtKey)
            return entry.code;
    }
    // Keypad digits have positions of their own; they count as the digit they type.
    if (keypad && qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return Code(int(Code::Digit0) + (qtKey - Qt::Key_0));
    return Code::Other;
}

// Qt names a key by the character it types with the layout's shift level applied (Key_1, or
// Key_Exclam for Shift-1) whatever Ctrl or Alt do, which is what "characters ignoring modifiers"
// means; letters come upper case and type lower case without Shift.
QString characters(int qtKey, bool shift)
{
    // From Key_Space to Key_ydiaeresis, 0x20 to 0xFF, Qt's key values equal the Latin-1 character
    // codes; arrows and other special keys lie far above, and space is left to its code.
    if (qtKey < Qt::Key_Space || qtKey > Qt::Key_ydiaeresis || qtKey == Qt::Key_Space)
        return {};
    const QChar c = QChar(char16_t(qtKey));
    // Only Shift sets the case, so Caps Lock has no effect: Key_A gives "a", or "A" with Shift.
    return QString(shift ? c : c.toLower());
}

}

PanelKey key(
    quint32 nativeScanCode, int qtKey, Qt::KeyboardModifiers modifiers, std::optional<SearchCaret> caret)
{
    PanelKey key;
    // Runs before the position lookup, so a letter key remapped to Escape counts as Escape.
    key.code = symbolCode(qtKey);
    if (key.code == Code::Other)
        key.code = positionCode(nativeScanCode, qtKey, modifiers.testFlag(Qt::KeypadModifier));
    key.command = modifiers.testFlag(Qt::ControlModifier);
    key.option = modifiers.testFlag(Qt::AltModifier);
    key.shift = modifiers.testFlag(Qt::ShiftModifier);
    key.control = modifiers.testFlag(Qt::MetaModifier);
    key.characters = characters(qtKey, key.shift);
    key.searchCaret = caret;
    return key;
}

PanelKey key(const QKeyEvent &event, std::optional<SearchCaret> caret)
{
    return key(event.nativeScanCode(), event.key(), event.modifiers(), caret);
}

// Asks the meta-object for the class and properties by name, so no Qt Quick type is needed here.
std::optional<SearchCaret> caretOf(const QObject *item)
{
    // QML's TextField derives from TextInput; both expose these properties.
    if (!item || !item->inherits("QQuickTextInput"))
        return std::nullopt;
    SearchCaret caret;
    caret.selectionStart = item->property("selectionStart").toLongLong();
    caret.selectionEnd = item->property("selectionEnd").toLongLong();
    caret.textLength = item->property("length").toLongLong();
    return caret;
}

}
