#pragma once

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>
#include <functional>

struct xcb_connection_t;

// The global hot key Shift+Super+V: grabbed on the root window of every screen once, at
// creation, for every state of Caps Lock and Num Lock, and never released while the object
// lives. Each press runs the action on a later turn of the event loop; a held key does not
// repeat it. The chord is also recognised while one of the program's own windows holds the
// keyboard grab (the open panel), where the root's grab does not apply. A grab that fails
// (another program holds the chord, or not running on X11) is not reported.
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

    std::function<void()> m_action;
    xcb_connection_t *m_connection = nullptr;
    QList<quint32> m_roots;
    QList<quint8> m_keycodes;
    // Shift plus the modifier bit that Super is on.
    quint16 m_modifiers = 0;
    // Caps Lock and the bit that Num Lock is on: ignored when matching.
    quint16 m_lockMask = 0;
    bool m_grabbed = false;
    // The chord's key is down: further presses are auto-repeat.
    bool m_down = false;
    // The time of the key's last release, to tell auto-repeat's release-press pairs apart.
    quint32 m_releaseTime = 0;
};
