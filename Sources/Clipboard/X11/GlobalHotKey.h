#pragma once

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>
#include <functional>

struct xcb_connection_t;

// The global hot key Shift+Super+V: grabbed on the root window of every screen once, at
// creation, for every state of Caps Lock and Num Lock, and never released while the object
// lives. Each press runs the action on a later turn of the event loop; a held key's auto-repeat
// does not. The chord is also recognised while one of the program's own windows holds the
// keyboard grab (the open panel), where the root's grab does not apply. A grab that fails
// (another program holds the chord, or not running on X11) is not reported.
//
// The key's release often goes to another window (the panel lets go of the keyboard on the press
// that closes it), so presses are told from auto-repeat without it: XInput 2 raw key events,
// which every client gets whoever holds the keyboard, come only from the keyboard itself, and a
// real press carries the time of its raw event; the server's repeats have no raw event. Without
// XInput 2 a press while the key is down is taken for a repeat.
class GlobalHotKey : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit GlobalHotKey(std::function<void()> action, QObject *parent = nullptr);
    ~GlobalHotKey() override;

    // Whether the X server accepted the grab (for tests; the program does not look at it).
    bool isGrabbed() const { return m_grabbed; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    void grab();
    void selectRawKeys();
    // Whether a press of the chord's key at `time` is auto-repeat; takes note of the press.
    bool isRepeat(quint32 time);

    std::function<void()> m_action;
    xcb_connection_t *m_connection = nullptr;
    QList<quint32> m_roots;
    QList<quint8> m_keycodes;
    // Shift plus the modifier bit that Super is on.
    quint16 m_modifiers = 0;
    // Caps Lock and the bit that Num Lock is on: ignored when matching.
    quint16 m_lockMask = 0;
    bool m_grabbed = false;
    // The XInput extension's major opcode once raw key events are selected; 0 without them.
    quint8 m_xinputOpcode = 0;
    // The time of the last raw press of the chord's key.
    quint32 m_rawPressTime = 0;
    bool m_rawPressSeen = false;
    // Without raw events: the chord's key is down, and the time of its last release (a repeat
    // without detectable auto-repeat is a release and a press of one time).
    bool m_down = false;
    quint32 m_releaseTime = 0;
};
