/*
 * Finds the xcb connection and screen number of the running Qt application, and turns names into
 * atoms at the cost of one blocking round trip per call, with nothing cached.
 */
#include "XcbReply.h"

#include <QGuiApplication>
#include <cstring>
#include <xcb/xcb.h>

namespace XcbReply {

xcb_connection_t *applicationConnection()
{
    if (!qGuiApp)
        return nullptr;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

int applicationScreen()
{
    int screen = 0;
    char *host = nullptr;
    int display = 0;
    // A return of 0 means the name did not parse; ":0.1" gives screen 1, ":0" gives 0.
    if (xcb_parse_display(qgetenv("DISPLAY").constData(), &host, &display, &screen) == 0)
        screen = 0;
    std::free(host);
    return screen;
}

quint32 internAtom(xcb_connection_t *connection, const char *name)
{
    // With false, the server creates an atom that does not exist yet.
    const auto cookie = xcb_intern_atom(connection, false, uint16_t(std::strlen(name)), name);
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : quint32(XCB_ATOM_NONE);
}

}
