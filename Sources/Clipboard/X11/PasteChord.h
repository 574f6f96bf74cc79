#pragma once

#include <QStringView>

// The key chord that pastes the clipboard into a window.
enum class PasteChord {
    CtrlV,
    // Terminals read Ctrl+V as a control character and paste with Ctrl+Shift+V.
    CtrlShiftV,
};

namespace PasteChords {

// The chord for a window by its WM_CLASS (instance name and class, compared without case):
// Ctrl+Shift+V for the common terminal emulators, Ctrl+V for everything else, xterm and urxvt
// included, which bind no paste key of this kind.
PasteChord forWindowClass(QStringView instance, QStringView className);

} // namespace PasteChords
