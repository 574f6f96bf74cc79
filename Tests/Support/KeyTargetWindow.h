#pragma once

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QRect>

struct xcb_connection_t;
struct _XCBKeySymbols;

// A plain X window on a connection of its own, standing in for another program's window: it has
// the given WM_CLASS and records the keys and clicks the X server delivers to it.
class KeyTargetWindow
{
public:
    struct Key
    {
        bool press;
        quint32 keysym; // of the key's first column (the unshifted symbol)
        quint16 state; // modifier mask at the time of the event
    };

    // Maps the window on $DISPLAY; the window manager normally makes it active.
    KeyTargetWindow(const QByteArray &instance, const QByteArray &className,
        const QRect &geometry = QRect(100, 100, 300, 200));
    ~KeyTargetWindow();
    KeyTargetWindow(const KeyTargetWindow &) = delete;
    KeyTargetWindow &operator=(const KeyTargetWindow &) = delete;

    bool isValid() const { return m_window != 0; }
    quint32 id() const { return m_window; }

    // Reads the events that have arrived so far.
    void pump();
    const QList<Key> &keys() const { return m_keys; }
    const QList<QPoint> &clicks() const { return m_clicks; }
    void clear();

    // A press of V with exactly `modifiers` of Shift, Control and Mod4 (Super) held.
    bool receivedV(quint16 modifiers) const;

private:
    void waitUntilUnmanaged();

    xcb_connection_t *m_connection = nullptr;
    _XCBKeySymbols *m_symbols = nullptr;
    quint32 m_window = 0;
    QList<Key> m_keys;
    QList<QPoint> m_clicks;
};
