#pragma once

#include "PasteChord.h"

struct xcb_connection_t;

// Types key chords through the XTEST extension, which the X server delivers like a real
// keyboard's keys to the window that has the input focus. Use it on the main thread.
class KeystrokeSender
{
public:
    // On the connection of the running QGuiApplication when it runs on xcb.
    KeystrokeSender();
    // On a connection of the caller's own, which it keeps open while this object lives.
    explicit KeystrokeSender(xcb_connection_t *connection);

    // The connection works and the server offers XTEST.
    bool isAvailable() const;

    // Releases the modifier keys that are still held (the hot key's Super and Shift would combine
    // with the chord), then presses and releases `chord`. False when nothing could be sent: no
    // XTEST, a key missing from the current keymap, or a request the server refused.
    bool send(PasteChord chord) const;

private:
    xcb_connection_t *m_connection = nullptr;
};
