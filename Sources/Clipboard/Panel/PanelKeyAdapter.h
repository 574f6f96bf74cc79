#pragma once

#include "PanelKey.h"

#include <QtGlobal>

class QKeyEvent;
class QObject;

// Builds the panel's key value from Qt's key events. Letters and digits come from the native scan
// code read as a US keyboard (X11 keycode = evdev code + 8); an event without one (synthesized by
// Qt) falls back to its Qt key. Ctrl is Command, Alt is Option, Meta is Control.
namespace PanelKeyAdapter {

PanelKey key(quint32 nativeScanCode, int qtKey, Qt::KeyboardModifiers modifiers,
    std::optional<SearchCaret> caret = std::nullopt);
PanelKey key(const QKeyEvent &event, std::optional<SearchCaret> caret = std::nullopt);

// The caret of `item` when it is a text input (a QML TextInput or TextField); none otherwise.
std::optional<SearchCaret> caretOf(const QObject *item);

}
