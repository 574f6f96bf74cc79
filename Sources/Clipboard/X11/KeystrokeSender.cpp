/*
 * Types a paste chord by faking key events through XTEST. send() looks up the keycodes in the
 * current keymap, builds the whole list of presses and releases, queues it in one go and
 * afterwards collects the server's verdict on each request. Everything that can be found missing
 * beforehand is checked before the first event goes out, so such a failure types nothing. The
 * object keeps no state but the connection, which it does not close.
 */
#include "KeystrokeSender.h"
#include "XcbReply.h"

#include <QList>
#include <memory>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

namespace {

using XcbReply::FreeDeleter;
using XcbReply::Reply;

struct KeySymbolsDeleter
{
    void operator()(xcb_key_symbols_t *symbols) const { xcb_key_symbols_free(symbols); }
};

// The first keycode that gives one of `keysyms` in the current keymap, 0 when none does.
xcb_keycode_t keycodeFor(xcb_key_symbols_t *symbols, std::initializer_list<xcb_keysym_t> keysyms)
{
    // The order of the keysyms is the order of preference: the right-hand key is used only when
    // the left-hand one has no keycode.
    for (xcb_keysym_t keysym : keysyms) {
        std::unique_ptr<xcb_keycode_t, FreeDeleter> codes(xcb_key_symbols_get_keycode(symbols, keysym));
        if (codes && codes.get()[0] != XCB_NO_SYMBOL)
            return codes.get()[0];
    }
    return 0;
}

// The keys bound to a modifier (Shift, Lock, Control, Mod1 to Mod5) that are down right now.
QList<xcb_keycode_t> heldModifierKeys(xcb_connection_t *connection)
{
    // Both requests go out before either reply is awaited, so they share one round trip.
    const auto mappingCookie = xcb_get_modifier_mapping(connection);
    const auto keymapCookie = xcb_query_keymap(connection);
    Reply<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(connection, mappingCookie, nullptr));
    Reply<xcb_query_keymap_reply_t> keymap(xcb_query_keymap_reply(connection, keymapCookie, nullptr));
    QList<xcb_keycode_t> held;
    if (!mapping || !keymap)
        return held;
    const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int count = xcb_get_modifier_mapping_keycodes_length(mapping.get());
    for (int i = 0; i < count; ++i) {
        const xcb_keycode_t code = codes[i];
        // The keymap is a bit field with one bit for each keycode: code 50 is byte 6, bit 2. It
        // shows keys physically down, so a Caps Lock that is merely switched on is not among them.
        const bool down = keymap->keys[code / 8] & (1 << (code % 8));
        // Unused slots in the mapping are 0, and a key bound to two modifiers is listed twice but
        // needs one release.
        if (code != 0 && down && !held.contains(code))
            held.append(code);
    }
    return held;
}

} // namespace

KeystrokeSender::KeystrokeSender()
    : KeystrokeSender(XcbReply::applicationConnection())
{ }

KeystrokeSender::KeystrokeSender(xcb_connection_t *connection)
    : m_connection(connection)
{ }

bool KeystrokeSender::isAvailable() const
{
    if (!m_connection || xcb_connection_has_error(m_connection))
        return false;
    const xcb_query_extension_reply_t *xtest = xcb_get_extension_data(m_connection, &xcb_test_id);
    return xtest && xtest->present;
}

bool KeystrokeSender::send(PasteChord chord) const
{
    if (!isAvailable())
        return false;

    // Fetched anew for each chord, so a keymap changed since the last one is respected.
    std::unique_ptr<xcb_key_symbols_t, KeySymbolsDeleter> symbols(xcb_key_symbols_alloc(m_connection));
    if (!symbols)
        return false;
    const xcb_keycode_t control = keycodeFor(symbols.get(), { XK_Control_L, XK_Control_R });
    const xcb_keycode_t shift = keycodeFor(symbols.get(), { XK_Shift_L, XK_Shift_R });
    QList<xcb_keycode_t> modifiers;
    xcb_keycode_t key = 0;
    switch (chord) {
    case PasteChord::CtrlV:
        modifiers = { control };
        key = keycodeFor(symbols.get(), { XK_v, XK_V });
        break;
    case PasteChord::CtrlShiftV:
        modifiers = { control, shift };
        key = keycodeFor(symbols.get(), { XK_v, XK_V });
        break;
    case PasteChord::ShiftInsert:
        modifiers = { shift };
        key = keycodeFor(symbols.get(), { XK_Insert, XK_KP_Insert });
        break;
    }
    // keycodeFor() answers 0 for a key the keymap lacks; stopping here leaves the held modifiers
    // untouched.
    if (!key || modifiers.contains(0))
        return false;

    struct Key
    {
        uint8_t type;
        xcb_keycode_t code;
    };
    // With Super held, CtrlV becomes: release Super, press Control, press V, release V, release
    // Control. The released Super is not pressed again afterwards.
    QList<Key> sequence;
    for (xcb_keycode_t held : heldModifierKeys(m_connection))
        sequence.append({ XCB_KEY_RELEASE, held });
    for (xcb_keycode_t modifier : std::as_const(modifiers))
        sequence.append({ XCB_KEY_PRESS, modifier });
    sequence.append({ XCB_KEY_PRESS, key });
    sequence.append({ XCB_KEY_RELEASE, key });
    // Released in reverse order, as nested keys are: Control, Shift down means Shift, Control up.
    for (auto it = modifiers.crbegin(); it != modifiers.crend(); ++it)
        sequence.append({ XCB_KEY_RELEASE, *it });

    // Sent as one batch, then checked: a refused request means the chord did not arrive whole.
    QList<xcb_void_cookie_t> cookies;
    for (const Key &key : sequence) {
        cookies.append(xcb_test_fake_input_checked(
            m_connection, key.type, key.code, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, XCB_NONE));
    }
    bool sent = true;
    for (const xcb_void_cookie_t &cookie : cookies) {
        Reply<xcb_generic_error_t> error(xcb_request_check(m_connection, cookie));
        if (error)
            sent = false;
    }
    // On a broken connection a check can come back without an error, so the connection itself is
    // asked too.
    return sent && !xcb_connection_has_error(m_connection);
}
