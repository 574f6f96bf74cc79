#pragma once

#include <QStringView>

// The key chord that pastes the clipboard into a window.
enum class PasteChord {
    CtrlV,
    // Terminals read Ctrl+V as a control character and paste with Ctrl+Shift+V.
    CtrlShiftV,
    // xterm and urxvt bind no key to the clipboard; Shift+Insert pastes the primary selection.
    ShiftInsert,
};

namespace PasteChords {

// The chord for a window by its WM_CLASS (instance name and class, compared without case):
// Shift+Insert for xterm and urxvt, Ctrl+Shift+V for the other common terminal emulators, Ctrl+V
// for everything else.
PasteChord forWindowClass(QStringView instance, QStringView className);

} // namespace PasteChords
