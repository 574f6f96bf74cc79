/*
 * Runs the requesting side of the X11 selection protocol on a private connection. open() checks
 * everything the constructor relies on, and the constructor creates the window, interns the atoms
 * and subscribes to owner changes. A reader then loops over next(), which turns raw X events into
 * the variant type, asks for data with convert() and, once notified, fetches it with take(). Atom
 * names are cached in both directions. wake() reaches a waiting next() by way of the server, as an
 * event sent to the connection's own window.
 */
#include "SelectionConnection.h"
#include "XcbReply.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

namespace {

using XcbReply::Reply;

// Walks the screens while counting number down: 1 gives the second screen, and a number past the
// last gives null.
xcb_screen_t *screenOf(xcb_connection_t *connection, int number)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (; it.rem; --number, xcb_screen_next(&it)) {
        if (number == 0)
            return it.data;
    }
    return nullptr;
}

} // namespace

std::unique_ptr<SelectionConnection> SelectionConnection::open()
{
    int screen = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screen);
    // xcb_connect() returns an object even on failure, and that object must be released with
    // xcb_disconnect() as well.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present || !screenOf(connection, screen)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    // XFixes expects a client to announce its version before it makes other requests.
    Reply<xcb_xfixes_query_version_reply_t> version(xcb_xfixes_query_version_reply(connection,
        xcb_xfixes_query_version(connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr));
    if (!version) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<SelectionConnection>(new SelectionConnection(connection, screen));
}

SelectionConnection::SelectionConnection(xcb_connection_t *connection, int screenNumber)
    : m_connection(connection)
{
    // Events of an extension are numbered from a base the server assigns. The pointer is usable
    // unchecked because open() has verified that XFixes is present, and the same goes for the
    // screen below.
    m_xfixesEvent = xcb_get_extension_data(connection, &xcb_xfixes_id)->first_event;
    const xcb_screen_t *screen = screenOf(connection, screenNumber);
    m_window = xcb_generate_id(connection);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // The window is not mapped and serves only as an address for replies and properties. Property
    // changes are selected because an incremental transfer announces each piece by a new property
    // value.
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_window, screen->root, -1, -1, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    const QList<quint32> named = atoms({ "CLIPBOARD", "INCR", "_QUILLBOX_READER_WAKE" });
    m_clipboard = named[0];
    m_incr = named[1];
    m_wakeAtom = named[2];
    xcb_xfixes_select_selection_input(connection, m_window, m_clipboard,
        XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
            | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
            | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    // The server gives each client its own range of resource ids; remembering Qt's range allows
    // isProgramWindow() to decide without a request.
    if (xcb_connection_t *qt = XcbReply::applicationConnection()) {
        const xcb_setup_t *setup = xcb_get_setup(qt);
        m_programBase = setup->resource_id_base;
        m_programMask = setup->resource_id_mask;
        m_knowsProgram = true;
    }
    xcb_flush(connection);
}

SelectionConnection::~SelectionConnection()
{
    xcb_disconnect(m_connection);
}

QList<quint32> SelectionConnection::atoms(const QList<QByteArray> &names)
{
    QHash<QByteArray, xcb_intern_atom_cookie_t> cookies;
    // First all requests are sent, then all replies read, so many unknown names cost one wait. A
    // name repeated in the list is requested once.
    for (const QByteArray &name : names) {
        if (!m_atoms.contains(name) && !cookies.contains(name))
            cookies.insert(
                name, xcb_intern_atom(m_connection, false, uint16_t(name.size()), name.constData()));
    }
    for (auto it = cookies.cbegin(); it != cookies.cend(); ++it) {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(m_connection, it.value(), nullptr));
        // A failed request is cached as XCB_ATOM_NONE and is not tried again.
        const quint32 atom = reply ? reply->atom : quint32(XCB_ATOM_NONE);
        m_atoms.insert(it.key(), atom);
        if (atom != XCB_ATOM_NONE)
            m_names.insert(atom, it.key());
    }
    QList<quint32> result;
    // Read back from the cache, so the result has the order and length of names, duplicates
    // included.
    for (const QByteArray &name : names)
        result << m_atoms.value(name);
    return result;
}

QList<QByteArray> SelectionConnection::atomNames(const QList<quint32> &atoms)
{
    QHash<quint32, xcb_get_atom_name_cookie_t> cookies;
    for (const quint32 atom : atoms) {
        // XCB_ATOM_NONE is not asked for and yields an empty name.
        if (atom != XCB_ATOM_NONE && !m_names.contains(atom) && !cookies.contains(atom))
            cookies.insert(atom, xcb_get_atom_name(m_connection, atom));
    }
    for (auto it = cookies.cbegin(); it != cookies.cend(); ++it) {
        Reply<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(m_connection, it.value(), nullptr));
        // An atom the server does not know keeps no name.
        m_names.insert(it.key(),
            reply
                ? QByteArray(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()))
                : QByteArray());
    }
    QList<QByteArray> result;
    for (const quint32 atom : atoms)
        result << m_names.value(atom);
    return result;
}

void SelectionConnection::convert(quint32 target, quint32 property, quint32 time)
{
    xcb_convert_selection(m_connection, m_window, m_clipboard, target, property, time);
    xcb_flush(m_connection);
}

SelectionConnection::Property SelectionConnection::take(quint32 property, qint64 maxBytes)
{
    // The length is counted in 4-byte units, and the extra unit makes an excess visible: for
    // maxBytes 10 it is 10 / 4 + 1 = 3 units, or 12 bytes. A property of 11 bytes then arrives
    // whole and fails the length test below, while one of 20 leaves bytes_after at 8.
    const auto longs = uint32_t(qBound<qint64>(1, maxBytes / 4 + 1, UINT32_MAX / 4));
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection,
        xcb_get_property(m_connection, true, m_window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, longs),
        nullptr));
    Property result;
    // Without a reply the result has type 0 and no data, and is not marked as too large.
    if (!reply)
        return result;
    result.type = reply->type;
    const int length = xcb_get_property_value_length(reply.get());
    if (reply->bytes_after > 0 || length > maxBytes) {
        // The server deletes a property only once it was read to its end.
        remove(property);
        result.tooLarge = true;
        return result;
    }
    result.data = QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())), length);
    return result;
}

void SelectionConnection::remove(quint32 property)
{
    xcb_delete_property(m_connection, m_window, property);
    xcb_flush(m_connection);
}

bool SelectionConnection::isProgramWindow(quint32 window) const
{
    // Clearing the bits a client may choose leaves its base: with base 0x2000000 and mask
    // 0x1fffff, window 0x2000007 gives 0x2000000 and belongs to the program.
    return m_knowsProgram && window != XCB_WINDOW_NONE && (window & ~m_programMask) == m_programBase;
}

std::optional<SelectionConnection::Event> SelectionConnection::next(int timeoutMs)
{
    // The limit counts from here, so events that translate() drops do not extend it: after 30 of
    // 100 ms the next poll waits at most 70.
    const auto started = std::chrono::steady_clock::now();
    for (;;) {
        if (xcb_connection_has_error(m_connection))
            return Lost {};
        // The queue is emptied before sleeping, because xcb may already have read events from the
        // socket, and poll() would not wake for those. With a timeout of 0 this still delivers
        // what is queued.
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            std::optional<Event> translated = translate(event);
            std::free(event);
            if (translated)
                return translated;
        }
        // A null event means either an empty queue or a connection that broke while reading.
        if (xcb_connection_has_error(m_connection))
            return Lost {};
        int wait = -1;
        if (timeoutMs >= 0) {
            const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - started)
                                    .count();
            if (waited >= timeoutMs)
                return std::nullopt;
            wait = int(timeoutMs - waited);
        }
        pollfd fd { xcb_get_file_descriptor(m_connection), POLLIN, 0 };
        // A signal that interrupts the wait just leads to another round with the remaining time.
        if (::poll(&fd, 1, wait) < 0 && errno != EINTR)
            return Lost {};
    }
}

void SelectionConnection::wake()
{
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = m_window;
    message.type = m_wakeAtom;
    // With an empty event mask the server delivers the event to the client that created the
    // window, which is this connection. It waits in the queue if no next() is running, so an early
    // wake is not lost.
    xcb_send_event(
        m_connection, false, m_window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
    // A thread asleep in poll() will not send the buffered request, so it has to be flushed here.
    xcb_flush(m_connection);
}

std::optional<SelectionConnection::Event> SelectionConnection::translate(const void *generic)
{
    const auto *event = static_cast<const xcb_generic_event_t *>(generic);
    // A selection's owner sends its answer with SendEvent, which sets the top bit; unmasked, it
    // would match no case.
    const quint8 type = event->response_type & 0x7f;
    // Tested outside the switch because the number is known only at run time.
    if (type == m_xfixesEvent + XCB_XFIXES_SELECTION_NOTIFY) {
        const auto *notify = static_cast<const xcb_xfixes_selection_notify_event_t *>(generic);
        if (notify->selection != m_clipboard)
            return std::nullopt;
        return OwnerChange { notify->owner, notify->timestamp };
    }
    switch (type) {
    case XCB_SELECTION_NOTIFY: {
        const auto *notify = static_cast<const xcb_selection_notify_event_t *>(generic);
        if (notify->requestor != m_window || notify->selection != m_clipboard)
            return std::nullopt;
        return Notify { notify->target, notify->property, notify->time };
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto *notify = static_cast<const xcb_property_notify_event_t *>(generic);
        if (notify->window != m_window)
            return std::nullopt;
        // Deletions are reported too, with newValue false, among them those caused by take() and
        // remove().
        return PropertyChange { notify->atom, notify->state == XCB_PROPERTY_NEW_VALUE };
    }
    case XCB_CLIENT_MESSAGE: {
        const auto *message = static_cast<const xcb_client_message_event_t *>(generic);
        if (message->window == m_window && message->type == m_wakeAtom)
            return Woken {};
        return std::nullopt;
    }
    default:
        // Errors of requests to owners that are gone, and events of no interest.
        return std::nullopt;
    }
}
