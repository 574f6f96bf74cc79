/*
 * Turns one key chord, grabbed on the X root windows, into calls of an action. The constructor
 * works out keycodes and modifier masks, grabs, selects raw key events and then joins Qt's native
 * event filters; without an xcb connection it does none of this and the object stays idle. From
 * then on the filter does the work: a raw press leaves its time in the members, and the ordinary
 * press that matches the chord is compared with it to tell a real press from auto-repeat. The
 * destructor undoes the steps with the same roots and keycodes, so those lists must not change in
 * between.
 */
#include "GlobalHotKey.h"
#include "XcbReply.h"

#include <QCoreApplication>
#include <QTimer>
#include <memory>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xinput.h>

namespace {

using XcbReply::FreeDeleter;
using XcbReply::Reply;

// The key of the V position with evdev keycodes, for keymaps without a Latin "v".
constexpr quint8 evdevKeycodeV = 55;

// The modifier bits the hot key's state is compared on (Shift, Lock, Control, Mod1 to Mod5).
constexpr quint16 modifierBits = 0xff;

QList<quint8> keycodesFor(xcb_connection_t *connection, xcb_keysym_t keysym)
{
    QList<quint8> keycodes;
    std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)> symbols(
        xcb_key_symbols_alloc(connection), &xcb_key_symbols_free);
    if (!symbols)
        return keycodes;
    std::unique_ptr<xcb_keycode_t, FreeDeleter> codes(xcb_key_symbols_get_keycode(symbols.get(), keysym));
    // The array ends with XCB_NO_SYMBOL, and the pointer is null when no key carries the keysym;
    // both give a list that can be empty but does not contain 0.
    for (const xcb_keycode_t *code = codes.get(); code && *code != XCB_NO_SYMBOL; ++code)
        keycodes << *code;
    return keycodes;
}

// The modifier bit (1 << index of Mod1…Mod5 etc.) that one of `keycodes` is bound to; 0 if none.
quint16 modifierMaskOf(xcb_connection_t *connection, const QList<quint8> &keycodes)
{
    Reply<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
    if (!mapping || keycodes.isEmpty())
        return 0;
    const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    // The reply is eight rows of perModifier keycodes: Shift, Lock, Control, Mod1 to Mod5. A key
    // found in row 6 gives 1 << 6 = 64, which is Mod4. Unused slots hold 0, which keycodesFor()
    // does not put in a list.
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            if (keycodes.contains(codes[modifier * perModifier + i]))
                return quint16(1 << modifier);
        }
    }
    return 0;
}

}

GlobalHotKey::GlobalHotKey(std::function<void()> action, QObject *parent)
    : QObject(parent)
    , m_action(std::move(action))
    , m_connection(XcbReply::applicationConnection())
{
    if (!m_connection)
        return;
    grab();
    selectRawKeys();
    QCoreApplication::instance()->installNativeEventFilter(this);
}

GlobalHotKey::~GlobalHotKey()
{
    if (!m_connection)
        return;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    // A mask length of 0 deselects the events, so no mask words follow the header.
    const xcb_input_event_mask_t noEvents { XCB_INPUT_DEVICE_ALL_MASTER, 0 };
    for (const quint32 root : std::as_const(m_roots)) {
        // XCB_MOD_MASK_ANY drops the grabs of all lock combinations of this key at once.
        for (const quint8 keycode : std::as_const(m_keycodes))
            xcb_ungrab_key(m_connection, keycode, root, XCB_MOD_MASK_ANY);
        if (m_xinputOpcode)
            xcb_input_xi_select_events(m_connection, root, 1, &noEvents);
    }
    xcb_flush(m_connection);
}

void GlobalHotKey::grab()
{
    m_keycodes = keycodesFor(m_connection, XK_v);
    if (m_keycodes.isEmpty())
        m_keycodes << evdevKeycodeV;
    QList<quint8> super = keycodesFor(m_connection, XK_Super_L) + keycodesFor(m_connection, XK_Super_R);
    const quint16 superMask = modifierMaskOf(m_connection, super);
    const quint16 numLockMask = modifierMaskOf(m_connection, keycodesFor(m_connection, XK_Num_Lock));
    // Where the keymap binds no Super or Num Lock key to a modifier, the customary Mod4 and Mod2
    // stand in.
    m_modifiers = quint16(XCB_MOD_MASK_SHIFT) | (superMask ? superMask : quint16(XCB_MOD_MASK_4));
    m_lockMask = quint16(XCB_MOD_MASK_LOCK) | (numLockMask ? numLockMask : quint16(XCB_MOD_MASK_2));

    // A grab matches the modifier state exactly, so each lock state needs its own. With Num Lock
    // on Mod2, m_lockMask is 2 + 16 = 18 and the combinations are 0, 2, 16 and 18; Shift + Mod4 =
    // 65 is then grabbed as 65, 67, 81 and 83.
    const quint16 lockCombinations[]
        = { 0, XCB_MOD_MASK_LOCK, quint16(m_lockMask & ~XCB_MOD_MASK_LOCK), m_lockMask };
    QList<xcb_void_cookie_t> cookies;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(m_connection)); it.rem; xcb_screen_next(&it)) {
        m_roots << it.data->root;
        for (const quint8 keycode : std::as_const(m_keycodes)) {
            for (const quint16 locks : lockCombinations) {
                cookies << xcb_grab_key_checked(m_connection, true, it.data->root, m_modifiers | locks,
                    keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            }
        }
    }
    bool allGranted = !cookies.isEmpty();
    // One refusal makes the result false, but the combinations that were accepted stay grabbed.
    for (const xcb_void_cookie_t cookie : std::as_const(cookies)) {
        if (Reply<xcb_generic_error_t> error(xcb_request_check(m_connection, cookie)); error)
            allGranted = false;
    }
    m_grabbed = allGranted;
}

void GlobalHotKey::selectRawKeys()
{
    const xcb_query_extension_reply_t *xinput = xcb_get_extension_data(m_connection, &xcb_input_id);
    if (!xinput || !xinput->present)
        return;
    // Raw events reach a client during another client's grab from version 2.1 on. Qt has normally
    // announced its own version already, and an older one is then refused, harmlessly.
    Reply<xcb_input_xi_query_version_reply_t> version(xcb_input_xi_query_version_reply(
        m_connection, xcb_input_xi_query_version(m_connection, 2, 2), nullptr));
    // The request wants the mask words directly behind the header, hence one struct; the 1 in the
    // header is the count of 32-bit words.
    struct
    {
        xcb_input_event_mask_t head;
        quint32 bits;
    } mask { { XCB_INPUT_DEVICE_ALL_MASTER, 1 }, XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS };
    bool selected = !m_roots.isEmpty();
    for (const quint32 root : std::as_const(m_roots)) {
        const auto cookie = xcb_input_xi_select_events_checked(m_connection, root, 1, &mask.head);
        if (Reply<xcb_generic_error_t> error(xcb_request_check(m_connection, cookie)); error)
            selected = false;
    }
    // A non-zero opcode is also the switch that makes isRepeat() rely on raw events, so it is set
    // only when each root accepted the selection.
    if (selected)
        m_xinputOpcode = xinput->major_opcode;
}

bool GlobalHotKey::isRepeat(quint32 time)
{
    if (m_xinputOpcode) {
        // A raw press at 5000 and a chord press at 5000 are a new press; the next one at 5030
        // finds the flag cleared and is a repeat. The time matters too: V pressed alone sets the
        // flag, and if the modifiers join while it is held, the repeats carry later times.
        const bool repeat = !m_rawPressSeen || time != m_rawPressTime;
        // One raw press stands for one press only.
        m_rawPressSeen = false;
        return repeat;
    }
    // A release and a press both at 7000 are a repeat; a press at 7100 after that release is new.
    // 0 means no release was seen yet.
    const bool repeat = m_down || (m_releaseTime != 0 && time == m_releaseTime);
    m_down = true;
    return repeat;
}

bool GlobalHotKey::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit only marks events sent by another client.
    const quint8 type = event->response_type & ~0x80;
    if (type == XCB_GE_GENERIC && m_xinputOpcode) {
        const auto *generic = static_cast<const xcb_ge_generic_event_t *>(message);
        if (generic->extension != m_xinputOpcode || generic->event_type != XCB_INPUT_RAW_KEY_PRESS)
            return false;
        const auto *raw = static_cast<const xcb_input_raw_key_press_event_t *>(message);
        if (m_keycodes.contains(quint8(raw->detail))) {
            m_rawPressTime = raw->time;
            m_rawPressSeen = true;
        }
        // Qt selects no raw key events of its own.
        return true;
    }
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
    if (!m_keycodes.contains(key->detail))
        return false;
    // Noted whatever modifiers are held, since they may be let go before the key.
    if (type == XCB_KEY_RELEASE) {
        m_down = false;
        m_releaseTime = key->time;
        return false;
    }
    // With Num Lock on, Shift + Mod4 arrives as 81, and 81 without the lock bits 18 is 65, a
    // match. Control held as well gives 69 and no match. Pointer button bits lie above
    // modifierBits and do not count.
    if ((key->state & modifierBits & ~m_lockMask) != m_modifiers)
        return false;
    // The action runs after the filter has returned, and not at all if this object is gone by
    // then. Repeats skip it but are still swallowed below.
    if (!isRepeat(key->time))
        QTimer::singleShot(0, this, [this] {
            if (m_action)
                m_action();
        });
    return true;
}
