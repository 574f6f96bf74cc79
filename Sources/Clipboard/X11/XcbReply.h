#pragma once

#include <QtGlobal>
#include <cstdlib>
#include <memory>

struct xcb_connection_t;

// What the X11 classes share: owning xcb's malloc'd replies, and Qt's own xcb connection.
namespace XcbReply {

struct FreeDeleter
{
    void operator()(void *p) const { std::free(p); }
};

// A reply (or any buffer) xcb hands over to be freed with free().
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

// The connection Qt's xcb platform opened; nullptr without a QGuiApplication or off X11.
xcb_connection_t *applicationConnection();
// The screen Qt opened: the one DISPLAY names (Qt's default when no -display was given).
int applicationScreen();
// The atom of that name, interned; XCB_ATOM_NONE when the server did not answer.
quint32 internAtom(xcb_connection_t *connection, const char *name);

}
