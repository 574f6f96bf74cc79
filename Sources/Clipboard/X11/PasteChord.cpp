/*
 * Chooses the paste chord for a window by looking up both halves of its WM_CLASS in two fixed
 * tables of terminal names. A name in neither table, an empty one included, leads to the default
 * Ctrl+V.
 */
#include "PasteChord.h"

#include <QString>
#include <array>

namespace {

// WM_CLASS names (instance or class) of terminals whose paste shortcut is Ctrl+Shift+V.
constexpr std::array<QLatin1String, 20> terminalClasses {
    QLatin1String("gnome-terminal"),
    QLatin1String("gnome-terminal-server"),
    QLatin1String("org.gnome.Console"),
    QLatin1String("kgx"),
    QLatin1String("org.gnome.Ptyxis"),
    QLatin1String("konsole"),
    QLatin1String("yakuake"),
    QLatin1String("xfce4-terminal"),
    QLatin1String("mate-terminal"),
    QLatin1String("lxterminal"),
    QLatin1String("qterminal"),
    QLatin1String("tilix"),
    QLatin1String("terminator"),
    QLatin1String("guake"),
    QLatin1String("tilda"),
    QLatin1String("sakura"),
    QLatin1String("terminology"),
    QLatin1String("alacritty"),
    QLatin1String("kitty"),
    QLatin1String("org.wezfurlong.wezterm"),
};

// WM_CLASS names of terminals that paste only the primary selection by key.
constexpr std::array<QLatin1String, 5> primaryTerminalClasses {
    QLatin1String("xterm"),
    QLatin1String("uxterm"),
    QLatin1String("urxvt"),
    QLatin1String("urxvtc"),
    QLatin1String("rxvt"),
};

// Compares whole names without case, so "XTerm" matches "xterm" but "xterm-256color" does not; N
// lets one function serve both tables.
template <std::size_t N> bool isOneOf(QStringView name, const std::array<QLatin1String, N> &names)
{
    for (QLatin1String known : names) {
        if (name.compare(known, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

namespace PasteChords {

PasteChord forWindowClass(QStringView instance, QStringView className)
{
    // Either half is enough: an instance renamed to "work" with class "XTerm" still gets
    // Shift+Insert. This table is asked first, so it wins when the two halves point to different
    // tables.
    if (isOneOf(instance, primaryTerminalClasses) || isOneOf(className, primaryTerminalClasses))
        return PasteChord::ShiftInsert;
    if (isOneOf(instance, terminalClasses) || isOneOf(className, terminalClasses))
        return PasteChord::CtrlShiftV;
    return PasteChord::CtrlV;
}

} // namespace PasteChords
