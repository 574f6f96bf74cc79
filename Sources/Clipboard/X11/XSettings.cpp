/*
 * Finds the settings daemon's window through its selection, copies the settings property and
 * searches the copy for a string. themeName() takes that whole path at each call, from owner()
 * through settings() to stringSetting(), so nothing read is kept and a restarted daemon is found.
 * watch() stores the window and the callback and installs the object as an event filter, which
 * then compares incoming property notices with that window.
 */
#include "XSettings.h"

#include "XcbReply.h"

#include <QCoreApplication>
#include <QtEndian>
#include <xcb/xcb.h>

namespace {

using XcbReply::Reply;

// Reads the CARD8, CARD16 and CARD32 fields of the value in its own byte order; every read past
// the end fails.
class Fields
{
public:
    explicit Fields(const QByteArray &data)
        : m_data(data)
    { }

    // `bytes` is 1, 2 or 4. When too little is left, neither the position nor `value` changes.
    bool read(int bytes, quint32 &value)
    {
        if (bytes > m_data.size() - m_at)
            return false;
        const auto *p = reinterpret_cast<const uchar *>(m_data.constData() + m_at);
        value = bytes == 1 ? *p
            : bytes == 2   ? (m_bigEndian ? qFromBigEndian<quint16>(p) : qFromLittleEndian<quint16>(p))
                           : (m_bigEndian ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p));
        m_at += bytes;
        return true;
    }

    // `length` bytes followed by padding to a multiple of 4.
    bool readPadded(quint32 length, QByteArrayView &bytes)
    {
        // Rounds up to a multiple of 4: the 13 bytes of "Net/ThemeName" take 16, and 12 stay 12.
        // The view leaves the padding out, but the position moves past it.
        const qsizetype padded = (qsizetype(length) + 3) & ~qsizetype(3);
        if (padded > m_data.size() - m_at)
            return false;
        bytes = QByteArrayView(m_data.constData() + m_at, qsizetype(length));
        m_at += padded;
        return true;
    }

    bool skip(qsizetype bytes)
    {
        if (bytes > m_data.size() - m_at)
            return false;
        m_at += bytes;
        return true;
    }

    // Has to be called before the first field of 2 or 4 bytes is read; single bytes do not depend
    // on it.
    void setBigEndian(bool on) { m_bigEndian = on; }

private:
    // A reference, not a copy: the array must outlive this object and the views that readPadded()
    // hands out.
    const QByteArray &m_data;
    qsizetype m_at = 0;
    bool m_bigEndian = false;
};

// The type decides how long a value is, so it is needed even to step over a setting nobody asked
// for.
enum SettingType : quint32 { Integer = 0, String = 1, Color = 2 };

} // namespace

XSettings::XSettings()
    : XSettings(XcbReply::applicationConnection(), XcbReply::applicationScreen())
{ }

XSettings::XSettings(xcb_connection_t *connection, int screen)
    : m_connection(connection)
{
    // Both atoms then stay 0, which owner() takes as no daemon.
    if (!m_connection)
        return;
    const QByteArray selectionName = "_XSETTINGS_S" + QByteArray::number(screen);
    m_selection = XcbReply::internAtom(m_connection, selectionName.constData());
    m_property = XcbReply::internAtom(m_connection, "_XSETTINGS_SETTINGS");
}

XSettings::~XSettings()
{
    // watch() sets m_onChange when it installs the filter. The application object may already be
    // gone when this runs.
    if (m_onChange && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

std::optional<QString> XSettings::themeName() const
{
    const std::optional<QByteArray> value = settings();
    return value ? stringSetting(*value, "Net/ThemeName") : std::nullopt;
}

void XSettings::watch(std::function<void()> onChange)
{
    const std::optional<quint32> window = owner();
    if (m_onChange || !window || !QCoreApplication::instance())
        return;
    // The daemon's window is not ours: selecting its property changes adds to no mask of Qt's.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // The daemon can exit between owner() and this request. The checked form reports that here,
    // and nothing is installed, so a later watch() can try again.
    Reply<xcb_generic_error_t> error(xcb_request_check(
        m_connection, xcb_change_window_attributes_checked(m_connection, *window, XCB_CW_EVENT_MASK, &mask)));
    if (error)
        return;
    // Window and callback are in place before the filter can receive an event.
    m_watched = *window;
    m_onChange = std::move(onChange);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

bool XSettings::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks events sent by a client: 0x9C and 0x1C are both a property notice.
    if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto *notify = static_cast<const xcb_property_notify_event_t *>(message);
    if (notify->window == m_watched && notify->atom == m_property)
        m_onChange();
    // The event is only observed; false lets Qt and other filters handle it too.
    return false;
}

std::optional<quint32> XSettings::owner() const
{
    if (!m_connection || m_selection == XCB_ATOM_NONE || m_property == XCB_ATOM_NONE)
        return std::nullopt;
    Reply<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, m_selection), nullptr));
    if (!reply || reply->owner == XCB_WINDOW_NONE)
        return std::nullopt;
    return reply->owner;
}

std::optional<QByteArray> XSettings::settings() const
{
    const std::optional<quint32> window = owner();
    if (!window)
        return std::nullopt;
    // Settings are small; a megabyte is far beyond any daemon's.
    constexpr uint32_t maxLongs = 256 * 1024;
    // Any type is accepted, since the check below looks at the format alone: the value has to be
    // bytes. The limit is in 4-byte units.
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection,
        xcb_get_property(m_connection, false, *window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, maxLongs),
        nullptr));
    if (!reply || reply->format != 8)
        return std::nullopt;
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
        xcb_get_property_value_length(reply.get()));
}

std::optional<QString> XSettings::stringSetting(const QByteArray &settings, QByteArrayView name)
{
    // byte order (0 LSBFirst, 1 MSBFirst), 3 unused, serial, number of settings; then each
    // setting: type, 1 unused, name length, name (padded), last-change serial, value.
    Fields fields(settings);
    quint32 byteOrder = 0;
    quint32 serial = 0;
    quint32 count = 0;
    // The first byte is readable in either order and has to be known before the rest.
    if (!fields.read(1, byteOrder) || byteOrder > 1)
        return std::nullopt;
    fields.setBigEndian(byteOrder == 1);
    if (!fields.skip(3) || !fields.read(4, serial) || !fields.read(4, count))
        return std::nullopt;
    // The count comes from the value itself; if it is too high, the first read past the end stops
    // the loop. Settings before the wanted one must be well formed, while those after it are not
    // looked at.
    for (quint32 i = 0; i < count; ++i) {
        quint32 type = 0;
        quint32 nameLength = 0;
        quint32 changeSerial = 0;
        QByteArrayView settingName;
        if (!fields.read(1, type) || !fields.skip(1) || !fields.read(2, nameLength)
            || !fields.readPadded(nameLength, settingName) || !fields.read(4, changeSerial))
            return std::nullopt;
        switch (type) {
        case Integer:
        case Color:
            // An integer takes 4 bytes, a colour four 16-bit parts.
            if (!fields.skip(type == Integer ? 4 : 8))
                return std::nullopt;
            // The name exists but is not a string, so the search ends without a result.
            if (settingName == name)
                return std::nullopt;
            break;
        case String: {
            quint32 length = 0;
            QByteArrayView value;
            // The value is padded like the name: 7 bytes of text take 4 for the length and 8 for
            // the text.
            if (!fields.read(4, length) || !fields.readPadded(length, value))
                return std::nullopt;
            if (settingName == name)
                return QString::fromUtf8(value);
            break;
        }
        default:
            // The length of an unknown type is unknown, so the start of the next setting cannot be
            // found.
            return std::nullopt;
        }
    }
    return std::nullopt;
}
