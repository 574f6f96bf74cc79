#include "X11Display.h"

#include <xcb/xcb.h>

namespace X11Display {

bool canOpen(const QByteArray &name)
{
    if (name.isEmpty())
        return false;
    xcb_connection_t *connection = xcb_connect(name.constData(), nullptr);
    const bool opened = xcb_connection_has_error(connection) == 0;
    // Also a connection in error state is freed this way.
    xcb_disconnect(connection);
    return opened;
}

}
