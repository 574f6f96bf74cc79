#pragma once

#include <QMargins>
#include <QString>
#include <QtGlobal>
#include <chrono>
#include <optional>

struct xcb_connection_t;

// The window-manager queries and requests of the program: which window is active, what a window
// says about its application, asking the window manager to activate a window, and the hints and
// the frame of the program's own windows before they are mapped. Built on the
// xcb connection Qt already has; off the xcb platform every query gives none and nothing is sent.
// Cheap to create (one round trip for its atoms); use it on the main thread.
class X11Windows
{
public:
    using WindowId = quint32;

    // ICCCM WM_CLASS: the instance name (normally the executable's) and the application class.
    struct WmClass
    {
        QString instance;
        QString className;
    };

    // The connection of the running QGuiApplication when it runs on xcb.
    X11Windows();
    // A connection of the caller's own, which it keeps open while this object lives.
    X11Windows(xcb_connection_t *connection, int screen);

    bool isAvailable() const { return m_connection != nullptr; }

    // The window named by the root window's _NET_ACTIVE_WINDOW; none when there is none.
    std::optional<WindowId> activeWindow() const;
    std::optional<WmClass> wmClass(WindowId window) const;
    // _GTK_APPLICATION_ID: the application id (and desktop entry id) that GTK applications set.
    std::optional<QString> gtkApplicationId(WindowId window) const;
    // _NET_WM_PID as the client set it.
    std::optional<qint64> pid(WindowId window) const;

    // Whether a compositing manager owns the screen (its _NET_WM_CM_Sn selection); false when not
    // on X11.
    bool hasCompositingManager() const;

    // Asks the window manager to activate the window (a _NET_ACTIVE_WINDOW client message with
    // source indication 2, as a pager sends it, so focus-stealing prevention lets it through).
    // False when not on X11 or the request could not be sent.
    bool activate(WindowId window) const;

    // Asks for a window that is not mapped to be on every workspace, in both forms window managers
    // read at the map: _NET_WM_STATE_STICKY in its _NET_WM_STATE (Qt keeps what it finds there when
    // it maps the window) and _NET_WM_DESKTOP 0xFFFFFFFF. The window manager removes both when the
    // window is withdrawn, so they are set before every map. False when not on X11 or the
    // properties could not be written.
    bool setOnAllWorkspacesBeforeMap(WindowId window) const;

    // Asks the window manager for the frame it will put around the unmapped window
    // (_NET_REQUEST_FRAME_EXTENTS) and waits up to `timeout` for its answer in the window's
    // _NET_FRAME_EXTENTS. None when not on X11, when the window manager does not support the
    // request or does not answer in time.
    std::optional<QMargins> requestFrameExtents(WindowId window, std::chrono::milliseconds timeout) const;

private:
    void init(int screen);
    bool supports(quint32 atom) const;
    std::optional<QMargins> frameExtents(WindowId window) const;

    xcb_connection_t *m_connection = nullptr;
    int m_screen = 0;
    quint32 m_root = 0;
    quint32 m_netActiveWindow = 0;
    quint32 m_netWmPid = 0;
    quint32 m_gtkApplicationId = 0;
    quint32 m_utf8String = 0;
    quint32 m_netSupported = 0;
    quint32 m_netWmState = 0;
    quint32 m_netWmStateSticky = 0;
    quint32 m_netWmDesktop = 0;
    quint32 m_netRequestFrameExtents = 0;
    quint32 m_netFrameExtents = 0;
};
