/*
 * Borrows the xcb connection from Qt's application object; callers must not close it.
 */
#include "XcbReply.h"

#include <QGuiApplication>

namespace XcbReply {

xcb_connection_t *applicationConnection()
{
    if (!qGuiApp)
        return nullptr;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

}
