#include "PanelKeyAdapter.h"

#include "KeyPositions.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QVariant>

namespace PanelKeyAdapter {

namespace {

using Code = PanelKey::Code;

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

Code positionCode(quint32 nativeScanCode, int qtKey, bool keypad)
{
    const Qt::Key usKey = KeyPositions::usKey(nativeScanCode, qtKey);
    if (usKey >= Qt::Key_A && usKey <= Qt::Key_Z)
        return Code(int(Code::A) + (usKey - Qt::Key_A));
    if (usKey >= Qt::Key_0 && usKey <= Qt::Key_9)
        return Code(int(Code::Digit0) + (usKey - Qt::Key_0));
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
    if (qtKey < Qt::Key_Space || qtKey > Qt::Key_ydiaeresis || qtKey == Qt::Key_Space)
        return {};
    const QChar c = QChar(char16_t(qtKey));
    return QString(shift ? c : c.toLower());
}

}

PanelKey key(
    quint32 nativeScanCode, int qtKey, Qt::KeyboardModifiers modifiers, std::optional<SearchCaret> caret)
{
    PanelKey key;
    key.code = symbolCode(qtKey);
    if (key.code == Code::Other)
        key.code = positionCode(nativeScanCode, qtKey, modifiers.testFlag(Qt::KeypadModifier));
    key.command = modifiers.testFlag(Qt::ControlModifier);
    key.option = modifiers.testFlag(Qt::AltModifier);
    key.shift = modifiers.testFlag(Qt::ShiftModifier);
    key.control = modifiers.testFlag(Qt::MetaModifier);
    key.characters = characters(qtKey, key.shift);
    // As QKeyEvent::matches() tells a text field's paste.
    const QKeySequence pressed(
        QKeyCombination(modifiers & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier), Qt::Key(qtKey)));
    key.paste = QKeySequence::keyBindings(QKeySequence::Paste).contains(pressed);
    key.searchCaret = caret;
    return key;
}

PanelKey key(const QKeyEvent &event, std::optional<SearchCaret> caret)
{
    return key(event.nativeScanCode(), event.key(), event.modifiers(), caret);
}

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
