/*
 * Checks pasting into other programs on a running X server, with test windows that record the key
 * events they receive. rememberTarget() notes the active window, so a test makes its window active
 * first; pasteAfterClose() later types the paste keys into that window, or falls back at once if
 * keys cannot be sent. The outcome arrives as a toast, "Pasted" after the keystroke and "Copied"
 * when the user has to paste. The window's own record, read after pump(), is checked as well,
 * since a toast alone does not prove that a key arrived.
 */
#include "KeyTargetWindow.h"
#include "PasteService.h"
#include "PasteXTestSupport.h"
#include "XStack.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWindow>
#include <X11/keysym.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <sys/socket.h>
#include <xcb/xcb.h>

namespace {

const QString snippet = QStringLiteral("“hello”");
const QString pasted = QStringLiteral("Pasted “hello”");
const QString copied = QStringLiteral("Copied “hello” — press Ctrl+V to paste");

constexpr quint16 ctrl = XCB_MOD_MASK_CONTROL;
constexpr quint16 ctrlShift = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;

// The toast callback captures the fixture, so a service must not outlive it. Tests compare the
// complete list of toasts, which also catches a second one.
class PasteServiceTest : public ::testing::Test
{
protected:
    std::unique_ptr<PasteService> makeService(X11Windows windows = {}, KeystrokeSender keys = {})
    {
        return std::make_unique<PasteService>(
            windows, keys, [this](const QString &text) { toasts.append(text); });
    }

    // Returns at once if a toast is already there, so a test that pastes more than once has to
    // clear the list in between.
    bool waitForToast(int timeoutMs = 2000)
    {
        return processUntil([this] { return !toasts.isEmpty(); }, timeoutMs);
    }

    QStringList toasts;
};

struct ChordRow
{
    const char *name;
    QByteArray instance;
    QByteArray className;
    quint16 modifiers;
};

} // namespace

TEST_F(PasteServiceTest, TypesTheChordOfTheWindowsClassIntoTheActiveWindow)
{
    // The window class decides the chord. In a terminal plain Ctrl+V goes to the program running
    // inside, so the two terminals here need Shift as well.
    const ChordRow rows[] = {
        { "editor", "editor", "Editor", ctrl },
        { "gnome terminal", "gnome-terminal-server", "Gnome-terminal", ctrlShift },
        { "kitty", "kitty", "kitty", ctrlShift },
    };
    for (const ChordRow &row : rows) {
        SCOPED_TRACE(row.name);
        toasts.clear();
        KeyTargetWindow target(row.instance, row.className);
        ASSERT_TRUE(makeActive(target));
        const auto service = makeService();
        service->rememberTarget();
        EXPECT_EQ(service->target(), target.id());

        QElapsedTimer sinceCall;
        sinceCall.start();
        service->pasteAfterClose(snippet);
        EXPECT_TRUE(toasts.isEmpty()) << "the toast follows the keystroke";
        ASSERT_TRUE(waitForToast());
        // The keystroke and its toast have to wait at least 80 ms after the call.
        EXPECT_GE(sinceCall.elapsed(), 80);
        EXPECT_EQ(toasts, QStringList { pasted });

        // The toast can come before the window has read its events, so the key is awaited
        // separately.
        EXPECT_TRUE(processUntil(
            [&] {
                target.pump();
                return target.receivedV(row.modifiers);
            },
            2000));
        EXPECT_FALSE(XProbe::anyModifierHeld());
    }
}

// xterm pastes the primary selection with Shift+Insert: the text goes there first, and without
// it no key is sent.
TEST_F(PasteServiceTest, PastesThePrimarySelectionIntoXterm)
{
    for (const bool onPrimary : { true, false }) {
        SCOPED_TRACE(onPrimary ? "text on the primary selection" : "no text for it");
        toasts.clear();
        KeyTargetWindow target("xterm", "XTerm");
        ASSERT_TRUE(makeActive(target));
        const auto service = makeService();
        int copies = 0;
        // The return value tells the service whether the text is on the primary selection; false
        // has to end in the "Copied" toast.
        service->setCopyToPrimary([&] {
            ++copies;
            return onPrimary;
        });
        service->rememberTarget();
        service->pasteAfterClose(snippet);
        ASSERT_TRUE(waitForToast());
        EXPECT_EQ(copies, 1);
        EXPECT_EQ(toasts, QStringList { onPrimary ? pasted : copied });
        // Only Shift and Control are compared, so a lock key that happens to be on does not spoil
        // the match.
        const auto receivedShiftInsert = [&] {
            target.pump();
            return std::any_of(
                target.keys().cbegin(), target.keys().cend(), [](const KeyTargetWindow::Key &key) {
                    return key.press && key.keysym == XK_Insert
                        && (key.state & (XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL)) == XCB_MOD_MASK_SHIFT;
                });
        };
        // The expected result is onPrimary itself: with text the wait ends when the key arrives,
        // without it the 200 ms have to run out with no key seen.
        EXPECT_EQ(processUntil(receivedShiftInsert, onPrimary ? 2000 : 200), onPrimary);
        EXPECT_FALSE(target.receivedV(ctrl));
    }
}

TEST_F(PasteServiceTest, ReleasesTheHotKeysModifiersStillHeld)
{
    KeyTargetWindow target("editor", "Editor");
    ASSERT_TRUE(makeActive(target));
    const auto service = makeService();
    service->rememberTarget();

    // The user still holds Super and Shift of the hot key.
    XProbe::pressKey(XK_Super_L, true);
    XProbe::pressKey(XK_Shift_L, true);
    ASSERT_TRUE(XProbe::anyModifierHeld());
    // Forgets the events of the two presses above, so the loop below sees only what the service
    // sends.
    target.clear();

    service->pasteAfterClose(snippet);
    ASSERT_TRUE(waitForToast());
    EXPECT_EQ(toasts, QStringList { pasted });
    EXPECT_TRUE(processUntil(
        [&] {
            target.pump();
            return target.receivedV(ctrl);
        },
        2000));
    // A Shift still held would turn the chord into Ctrl+Shift+V, and Super would make it another
    // shortcut, so neither may be set on the v events.
    for (const KeyTargetWindow::Key &key : target.keys()) {
        if (key.keysym == XK_v) {
            EXPECT_EQ(key.state & (XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4), 0);
        }
    }
    // The user's modifiers are not pressed again after the paste.
    EXPECT_FALSE(XProbe::anyModifierHeld());
}

TEST_F(PasteServiceTest, ReactivatesTheRememberedWindowFirst)
{
    KeyTargetWindow target("editor", "Editor", QRect(50, 50, 300, 200));
    ASSERT_TRUE(makeActive(target));
    const auto service = makeService();
    service->rememberTarget();

    // Another window (the picture editor, say) became active meanwhile.
    KeyTargetWindow other("other", "Other", QRect(400, 300, 300, 200));
    ASSERT_TRUE(makeActive(other));

    service->pasteAfterClose(snippet);
    ASSERT_TRUE(waitForToast());
    EXPECT_EQ(toasts, QStringList { pasted });
    EXPECT_EQ(X11Windows().activeWindow(), target.id());
    EXPECT_TRUE(processUntil(
        [&] {
            target.pump();
            return target.receivedV(ctrl);
        },
        2000));
    // Read only after the target has its key, when a keystroke sent to the wrong window would have
    // shown up.
    other.pump();
    EXPECT_TRUE(other.keys().isEmpty());
}

// The panel reopens after the editor's Save while the editor window may still be the active one;
// a window of this program must never become the paste target.
TEST_F(PasteServiceTest, KeepsThePreviousTargetWhenAWindowOfThisProgramIsActive)
{
    KeyTargetWindow target("editor", "Editor", QRect(50, 50, 300, 200));
    ASSERT_TRUE(makeActive(target));
    const auto service = makeService();
    service->rememberTarget();
    ASSERT_EQ(service->target(), target.id());

    QWindow own;
    own.setTitle(QStringLiteral("Annotate"));
    own.setGeometry(400, 300, 300, 200);
    own.show();
    // Activation is only a request to the window manager, so the test has to wait until the window
    // is really active.
    own.requestActivate();
    X11Windows windows;
    ASSERT_TRUE(processUntil([&] { return windows.activeWindow() == quint32(own.winId()); }, 3000));

    service->rememberTarget();
    EXPECT_EQ(service->target(), target.id());
}

TEST_F(PasteServiceTest, TellsTheUserToPasteWhenTheServerHasNoXTest)
{
    XStack::Options options;
    options.windowManager = false;
    options.tray = false;
    options.xtest = false;
    XStack plain(options);
    ASSERT_TRUE(plain.isRunning()) << plain.error().toStdString();
    int screen = 0;
    xcb_connection_t *connection = xcb_connect(plain.display().toLocal8Bit().constData(), &screen);
    // xcb_connect() does not return null on failure; the error shows only through this call.
    ASSERT_FALSE(xcb_connection_has_error(connection));

    {
        // The block ends the sender and the service before xcb_disconnect() frees the connection
        // they use.
        KeystrokeSender keys(connection);
        EXPECT_FALSE(keys.isAvailable());
        EXPECT_FALSE(keys.send(PasteChord::CtrlV));
        const auto service = makeService(X11Windows(connection, screen), keys);
        service->rememberTarget();
        service->pasteAfterClose(snippet);
        // At once, and nothing follows.
        EXPECT_EQ(toasts, QStringList { copied });
        // A condition that is never met keeps events running for the full 300 ms, time for a late
        // second toast to appear.
        processUntil([] { return false; }, 300);
        EXPECT_EQ(toasts, QStringList { copied });
    }
    xcb_disconnect(connection);
}

TEST_F(PasteServiceTest, DoesNotClaimAPasteWhenTheKeysCouldNotBeSent)
{
    KeyTargetWindow target("editor", "Editor");
    ASSERT_TRUE(makeActive(target));
    // The keystrokes get a connection of their own, so cutting it leaves the window lookups of the
    // service working.
    xcb_connection_t *connection = xcb_connect(session().display().toLocal8Bit().constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(connection));
    {
        KeystrokeSender keys(connection);
        ASSERT_TRUE(keys.isAvailable());
        const auto service = makeService(X11Windows(), keys);
        service->rememberTarget();
        service->pasteAfterClose(snippet);
        // The connection breaks before the keystroke is due.
        ::shutdown(xcb_get_file_descriptor(connection), SHUT_RDWR);
        ASSERT_TRUE(waitForToast());
        EXPECT_EQ(toasts, QStringList { copied });
        processUntil([] { return false; }, 200);
        target.pump();
        EXPECT_FALSE(target.receivedV(ctrl));
    }
    // A broken connection still has to be disconnected, as this frees its memory.
    xcb_disconnect(connection);
}
