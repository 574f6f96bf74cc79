#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// Where the typing caret stands in the text field that holds the keyboard focus, in UTF-16 units.
struct SearchCaret
{
    qsizetype selectionStart = 0;
    qsizetype selectionEnd = 0;
    qsizetype textLength = 0;
};

// One key press as the panel's key map reads it, free of any window system: the key's identity
// (letters and digits by their position on a US keyboard, so shortcuts stay on the same keys
// whatever the layout), the modifiers in the program's own terms and the typed characters.
struct PanelKey
{
    enum class Code {
        Other,
        Up,
        Down,
        Left,
        Right,
        Return,
        // The keypad's Enter, which the key map leaves alone.
        KeypadEnter,
        Escape,
        // The backspace key.
        Delete,
        ForwardDelete,
        Home,
        End,
        PageUp,
        PageDown,
        Tab,
        Space,
        A,
        B,
        C,
        D,
        E,
        F,
        G,
        H,
        I,
        J,
        K,
        L,
        M,
        N,
        O,
        P,
        Q,
        R,
        S,
        T,
        U,
        V,
        W,
        X,
        Y,
        Z,
        Digit0,
        Digit1,
        Digit2,
        Digit3,
        Digit4,
        Digit5,
        Digit6,
        Digit7,
        Digit8,
        Digit9,
    };

    Code code = Code::Other;
    // Ctrl.
    bool command = false;
    // Alt.
    bool option = false;
    bool shift = false;
    // Meta.
    bool control = false;
    // What the key types with Shift applied but Command, Option and Control ignored ("1", or "!"
    // with Shift), as the layout gives it; empty for keys that type nothing.
    QString characters;
    // One of the platform's paste shortcuts (Ctrl+V, Shift+Insert, …), which text fields answer.
    bool paste = false;
    // The caret of the text field holding the typing focus; none when no text field has it.
    std::optional<SearchCaret> searchCaret;
};
