// Window queries and activation against openbox on the private X session.

#include "QtPrinters.h"
#include "X11Windows.h"
#include "XSession.h"
#include "XStack.h"

#include <QProcess>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <xcb/xcb.h>

namespace {

const QString concealedCopyPath = QStringLiteral(CONCEALED_COPY_PATH);

// A window of the helper program with the given WM_CLASS class, active once this returns.
QProcess *probeWindow(const QString &className)
{
    QProcess *probe = session().start(concealedCopyPath, { QStringLiteral("--window"), className });
    if (!probe || !processUntil([&] { return probe->canReadLine(); }, 10000))
        return nullptr;
    return probe->readLine() == "ready\n" ? probe : nullptr;
}

using Connection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

Connection connectToSession()
{
    return Connection(xcb_connect(session().display().toLocal8Bit().constData(), nullptr), &xcb_disconnect);
}

// Watches a window on a connection of its own, so that a test can wait until the server has
// destroyed it: a program's windows go only once the server has seen its connection close, which
// may be after the program has exited.
class DestroyWatch
{
public:
    explicit DestroyWatch(quint32 window)
        : m_connection(connectToSession())
        , m_window(window)
    {
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        std::free(xcb_request_check(m_connection.get(),
            xcb_change_window_attributes_checked(m_connection.get(), window, XCB_CW_EVENT_MASK, &mask)));
    }

    bool waitForDestroy(int timeoutMs)
    {
        return processUntil(
            [this] {
                while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection.get())) {
                    const bool destroyed = (event->response_type & 0x7f) == XCB_DESTROY_NOTIFY
                        && reinterpret_cast<xcb_destroy_notify_event_t *>(event)->window == m_window;
                    std::free(event);
                    if (destroyed)
                        return true;
                }
                return false;
            },
            timeoutMs);
    }

private:
    Connection m_connection;
    quint32 m_window;
};

} // namespace

TEST(X11WindowsXTest, ReportsAndActivatesWindows)
{
    const X11Windows windows;
    ASSERT_TRUE(windows.isAvailable());

    QProcess *first = probeWindow(QStringLiteral("FirstProbe"));
    ASSERT_TRUE(first);
    const auto firstWindow = windows.activeWindow();
    ASSERT_TRUE(firstWindow);
    const auto wmClass = windows.wmClass(*firstWindow);
    ASSERT_TRUE(wmClass);
    EXPECT_EQ(wmClass->className, QStringLiteral("FirstProbe"));
    EXPECT_EQ(wmClass->instance, QStringLiteral("concealed_copy"));
    EXPECT_EQ(windows.pid(*firstWindow), first->processId());

    QProcess *second = probeWindow(QStringLiteral("SecondProbe"));
    ASSERT_TRUE(second);
    const auto secondWindow = windows.activeWindow();
    ASSERT_TRUE(secondWindow);
    EXPECT_NE(*secondWindow, *firstWindow);

    EXPECT_TRUE(windows.activate(*firstWindow));
    EXPECT_TRUE(processUntil([&] { return windows.activeWindow() == firstWindow; }, 3000));

    // A window that is gone has no class.
    DestroyWatch watch(*secondWindow);
    session().stop(second);
    ASSERT_TRUE(watch.waitForDestroy(5000));
    EXPECT_FALSE(windows.wmClass(*secondWindow));
    session().stop(first);
}

// Decides whether the toast's corners can be transparent.
TEST(X11WindowsXTest, SeesACompositingManagerByItsSelection)
{
    const X11Windows windows;
    EXPECT_FALSE(windows.hasCompositingManager());

    // A stand-in compositing manager: another client that owns the screen's _NET_WM_CM_S0.
    Connection compositor = connectToSession();
    ASSERT_EQ(xcb_connection_has_error(compositor.get()), 0);
    xcb_connection_t *c = compositor.get();
    const xcb_window_t owner = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, owner, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root,
        0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const char name[] = "_NET_WM_CM_S0";
    xcb_intern_atom_reply_t *atom
        = xcb_intern_atom_reply(c, xcb_intern_atom(c, false, sizeof name - 1, name), nullptr);
    ASSERT_TRUE(atom);
    xcb_set_selection_owner(c, owner, atom->atom, XCB_CURRENT_TIME);
    std::free(atom);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    EXPECT_TRUE(windows.hasCompositingManager());

    // The selection goes with its owner.
    compositor.reset();
    EXPECT_TRUE(processUntil([&] { return !windows.hasCompositingManager(); }, 2000));
}
