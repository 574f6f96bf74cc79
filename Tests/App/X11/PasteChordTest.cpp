/*
 * Runs a table of WM_CLASS pairs, an instance and a class name each, through
 * PasteChords::forWindowClass and compares the paste chord that comes back.
 */
#include "PasteChord.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

struct ChordRow
{
    const char *name;
    const char *instance;
    const char *className;
    PasteChord chord;
};

// Either half is enough for a match: "Tilix" with an unknown instance and "terminator" with an
// unknown class both give CtrlShiftV. Names must match whole, so "myterminalapp" with "Kittyish"
// gives CtrlV, as does a window with two empty strings.
const ChordRow chordRows[] = {
    { "gnome terminal", "gnome-terminal-server", "Gnome-terminal", PasteChord::CtrlShiftV },
    { "konsole", "konsole", "konsole", PasteChord::CtrlShiftV },
    { "xfce terminal", "xfce4-terminal", "Xfce4-terminal", PasteChord::CtrlShiftV },
    { "alacritty", "Alacritty", "Alacritty", PasteChord::CtrlShiftV },
    { "kitty", "kitty", "kitty", PasteChord::CtrlShiftV },
    { "wezterm", "org.wezfurlong.wezterm", "org.wezfurlong.wezterm", PasteChord::CtrlShiftV },
    { "class only matches", "unknown", "Tilix", PasteChord::CtrlShiftV },
    { "instance only matches", "terminator", "Unknown", PasteChord::CtrlShiftV },
    { "xterm", "xterm", "XTerm", PasteChord::ShiftInsert },
    { "uxterm", "uxterm", "UXTerm", PasteChord::ShiftInsert },
    { "urxvt", "urxvt", "URxvt", PasteChord::ShiftInsert },
    { "urxvt under another name", "dropdown", "URxvt", PasteChord::ShiftInsert },
    { "text editor", "gnome-text-editor", "org.gnome.TextEditor", PasteChord::CtrlV },
    { "browser", "Navigator", "firefox-esr", PasteChord::CtrlV },
    { "terminal name inside a longer class", "myterminalapp", "Kittyish", PasteChord::CtrlV },
    { "no WM_CLASS", "", "", PasteChord::CtrlV },
};

} // namespace

TEST(PasteChords, ChordByWindowClass)
{
    for (const ChordRow &row : chordRows) {
        // Puts the row's label into a failure message, as the loop reports every row from the same
        // line.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(
            PasteChords::forWindowClass(QString::fromUtf8(row.instance), QString::fromUtf8(row.className)),
            row.chord);
    }
}
