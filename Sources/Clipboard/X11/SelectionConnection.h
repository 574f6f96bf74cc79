#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <variant>

struct xcb_connection_t;

// A connection of its own to the X server for reading the CLIPBOARD selection, so that an owner
// that answers late or never can hold up nothing but the reader: a hidden window that receives
// the transfers, XFixes notices of each change of owner, and the requests of the selection
// protocol. Used by one thread at a time; wake() may be called from any thread.
class SelectionConnection
{
public:
    // The clipboard has a new owner (none when the owner left without a successor).
    struct OwnerChange
    {
        quint32 owner = 0;
        // The server time of the change: the time of the requests that read it.
        quint32 time = 0;
    };
    // An owner's answer to a conversion (property 0: refused).
    struct Notify
    {
        quint32 target = 0;
        quint32 property = 0;
        quint32 time = 0;
    };
    // A property of the reader's window changed.
    struct PropertyChange
    {
        quint32 property = 0;
        bool newValue = false;
    };
    // wake() was called.
    struct Woken
    {
    };
    // The connection to the X server broke.
    struct Lost
    {
    };
    using Event = std::variant<OwnerChange, Notify, PropertyChange, Woken, Lost>;

    struct Property
    {
        quint32 type = 0;
        QByteArray data;
        // The property held more than the bytes asked for (and was deleted unread).
        bool tooLarge = false;
    };

    // Connects to $DISPLAY and starts watching the clipboard's owner; none without a display or
    // without the XFixes extension. Call it where Qt's own connection is reachable (the GUI
    // thread), so that the program's own windows are known.
    static std::unique_ptr<SelectionConnection> open();
    ~SelectionConnection();
    SelectionConnection(const SelectionConnection &) = delete;
    SelectionConnection &operator=(const SelectionConnection &) = delete;

    // Interned in at most one round trip, cached for the life of the connection.
    QList<quint32> atoms(const QList<QByteArray> &names);
    // The names of atoms, cached for the life of the connection; at most one round trip.
    QList<QByteArray> atomNames(const QList<quint32> &atoms);
    quint32 incrAtom() const { return m_incr; }

    // Asks the clipboard's owner to convert it to `target` into `property` of the reader's window.
    void convert(quint32 target, quint32 property, quint32 time);
    // Reads and deletes a property of the reader's window, at most `maxBytes` of it.
    Property take(quint32 property, qint64 maxBytes);
    void remove(quint32 property);

    // Whether a window belongs to this program's connection to the X server (Qt's): its own
    // writes to the clipboard.
    bool isProgramWindow(quint32 window) const;

    // The next event of interest, waiting at most `timeoutMs` (-1: no limit); none when the time
    // ran out.
    std::optional<Event> next(int timeoutMs);
    // Makes a next() that waits, or the next one, return Woken.
    void wake();

private:
    SelectionConnection(xcb_connection_t *connection, int screen);
    std::optional<Event> translate(const void *event);

    xcb_connection_t *m_connection;
    quint32 m_window = 0;
    quint32 m_clipboard = 0;
    quint32 m_incr = 0;
    quint32 m_wakeAtom = 0;
    quint8 m_xfixesEvent = 0;
    // The resource ids of Qt's connection: base | (n & mask).
    quint32 m_programBase = 0;
    quint32 m_programMask = 0;
    bool m_knowsProgram = false;
    QHash<QByteArray, quint32> m_atoms;
    QHash<quint32, QByteArray> m_names;
};
