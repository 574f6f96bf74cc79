/*
 * Runs the global hot key and the floating panel against a real X server, with keys sent by
 * xdotool and a second window standing in for another application. Each test starts with that
 * window active, then watches where the keys arrive: at the hot key, in the panel or in the window
 * in front. X delivers events asynchronously, so the tests wait with processUntil for a state
 * before they send the next input. The panel is expected to work by grabbing the keyboard, leaving
 * the input focus and the active window as they were.
 */
#include "FloatingPanel.h"
#include "GlobalHotKey.h"
#include "KeyTargetWindow.h"
#include "PasteXTestSupport.h"
#include "QuillboxQml.h"
#include "X11Windows.h"
#include "XStack.h"

#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <xcb/xcb.h>

namespace {

// Starts from -1, so a run that never reports an exit code fails too. The failure is not fatal and
// the calling test goes on.
void xdotool(const QStringList &arguments)
{
    int exitCode = -1;
    session().run(QStringLiteral("xdotool"), arguments, 10000, &exitCode);
    EXPECT_EQ(exitCode, 0) << arguments.join(QLatin1Char(' ')).toStdString();
}

// Another program's window in front, with the input focus.
class ShellXTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs without the
        // window in front.
        ASSERT_TRUE(m_front.isValid());
        ASSERT_TRUE(makeActive(m_front));
    }

    KeyTargetWindow m_front { "front", "Front", QRect(100, 100, 400, 300) };
};

TEST_F(ShellXTest, TheHotKeyFiresOncePerPressFromAnyApplication)
{
    int fired = 0;
    GlobalHotKey hotKey([&] { ++fired; });
    ASSERT_TRUE(hotKey.isGrabbed());

    xdotool({ QStringLiteral("key"), QStringLiteral("shift+super+v") });
    // Waiting after every press ties each count to its own press; two presses sent together could
    // hide one that fired twice and one that was lost.
    ASSERT_TRUE(processUntil([&] { return fired == 1; }, 2000));
    xdotool({ QStringLiteral("key"), QStringLiteral("shift+super+v") });
    ASSERT_TRUE(processUntil([&] { return fired == 2; }, 2000));
    // With Caps Lock on.
    xdotool({ QStringLiteral("key"), QStringLiteral("Caps_Lock"), QStringLiteral("shift+super+v"),
        QStringLiteral("Caps_Lock") });
    // Caps Lock adds its own bit to the modifier state, and an X key grab matches that state
    // exactly, so the chord must be grabbed with the bit as well. The last key of the command
    // turns the lock off again for what follows.
    ASSERT_TRUE(processUntil([&] { return fired == 3; }, 2000));

    // Other chords reach the application in front.
    xdotool({ QStringLiteral("key"), QStringLiteral("super+v"), QStringLiteral("shift+v") });
    // The condition is never true, so this simply handles events for 200 ms and gives a wrong
    // extra firing time to show up in the count.
    processUntil([] { return false; }, 200);
    m_front.pump();
    EXPECT_EQ(fired, 3);
    EXPECT_TRUE(m_front.receivedV(XCB_MOD_MASK_4));
    EXPECT_TRUE(m_front.receivedV(XCB_MOD_MASK_SHIFT));
    EXPECT_FALSE(m_front.receivedV(XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4));
}

TEST_F(ShellXTest, ThePanelTakesTheKeysWithoutTakingTheActiveWindow)
{
    QQmlEngine engine;
    QuillboxQml::prepareEngine(engine);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport QtQuick.Controls\nItem { anchors.fill: parent\n"
                      "TextField { objectName: \"field\"; focus: true; width: 300 } }",
        QUrl(QStringLiteral("file:///quillbox-test/Panel.qml")));
    // The test owns the content. Setting the parent item below makes it a visual child and does
    // not hand it over, so the panel can be destroyed first.
    std::unique_ptr<QQuickItem> content(qobject_cast<QQuickItem *>(component.create()));
    ASSERT_TRUE(content) << component.errorString().toStdString();
    QObject *field = content->findChild<QObject *>(QStringLiteral("field"));

    FloatingPanel panel;
    content->setParentItem(panel.contentItem());
    QList<int> handled;
    // Returning false lets a key go on to the text field; returning true uses it up. Only Down is
    // recorded, so the letters do not appear in the list.
    panel.setKeyHandler([&](QKeyEvent *event) {
        if (event->key() != Qt::Key_Down)
            return false;
        handled << event->key();
        return true;
    });
    int hotKeys = 0;
    GlobalHotKey hotKey([&] { ++hotKeys; });

    panel.present(panel.frameUnder(QRect()));
    const quint32 id = quint32(panel.winId());
    // Being visible is not enough: keys typed before the grab is in place would go to the window
    // in front.
    ASSERT_TRUE(processUntil([&] { return XProbe::isViewable(id) && panel.hasKeyboardGrab(); }, 2000));
    EXPECT_TRUE(XProbe::isOverrideRedirect(id));

    xdotool({ QStringLiteral("type"), QStringLiteral("abc") });
    xdotool({ QStringLiteral("key"), QStringLiteral("Down") });
    ASSERT_TRUE(
        processUntil([&] { return field->property("text").toString() == QLatin1String("abc"); }, 2000))
        << field->property("text").toString().toStdString();
    EXPECT_EQ(handled, QList<int> { Qt::Key_Down });
    X11Windows windows;
    // Both still name the other window, which shows that the keys came through the grab and not
    // through focus.
    EXPECT_EQ(windows.activeWindow(), m_front.id());
    EXPECT_EQ(XProbe::inputFocus(), m_front.id());
    m_front.pump();
    EXPECT_TRUE(m_front.keys().isEmpty());

    // The hot key still toggles while the panel holds the keyboard.
    xdotool({ QStringLiteral("key"), QStringLiteral("shift+super+v") });
    // The text staying "abc" shows that the chord was not also typed into the field.
    ASSERT_TRUE(processUntil([&] { return hotKeys == 1; }, 2000));
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("abc"));

    // A click elsewhere closes the panel, and the application in front gets the keyboard back.
    XProbe::click(QPoint(200, 200));
    ASSERT_TRUE(processUntil([&] { return !panel.isVisible(); }, 2000));
    xdotool({ QStringLiteral("key"), QStringLiteral("x") });
    ASSERT_TRUE(processUntil(
        [&] {
            m_front.pump();
            return !m_front.keys().isEmpty();
        },
        2000));
}

TEST_F(ShellXTest, EscapeClosesThePanelEachTimeItOpens)
{
    FloatingPanel panel;
    int closes = 0;
    QObject::connect(&panel, &FloatingPanel::willClose, [&] { ++closes; });
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        panel.present(QRect(300, 100, 620, 400));
        ASSERT_TRUE(processUntil([&] { return panel.hasKeyboardGrab(); }, 2000));
        // The server's own view of the window, in root coordinates, must match the requested frame
        // on the second opening too.
        EXPECT_EQ(XProbe::rootGeometry(quint32(panel.winId())), QRect(300, 100, 620, 400));
        xdotool({ QStringLiteral("key"), QStringLiteral("Escape") });
        ASSERT_TRUE(processUntil([&] { return !panel.isVisible(); }, 2000));
        // Comparing with the pass number proves one signal per closing: 1 after the first, 2 after
        // the second.
        EXPECT_EQ(closes, opening);
    }
}

TEST_F(ShellXTest, ThePanelClosesAgainWhenItCannotHaveTheKeyboard)
{
    // Another program holds the keyboard (an open menu of its own, say) and does not let go.
    xcb_connection_t *other = xcb_connect(session().display().toLocal8Bit().constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    // XCB allocates replies with malloc, so they are released with free.
    std::unique_ptr<xcb_grab_keyboard_reply_t, decltype(&std::free)> grab(
        xcb_grab_keyboard_reply(other,
            xcb_grab_keyboard(other, true, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr),
        &std::free);
    // A refused grab also sends a reply, so the status has to be looked at as well as the pointer.
    ASSERT_TRUE(grab && grab->status == XCB_GRAB_STATUS_SUCCESS);

    FloatingPanel panel;
    int closes = 0;
    QObject::connect(&panel, &FloatingPanel::willClose, [&] { ++closes; });
    panel.present(QRect(300, 100, 620, 400));
    // No key or click is sent here; the panel has to give up by itself.
    EXPECT_TRUE(processUntil([&] { return !panel.isVisible(); }, 3000));
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(panel.hasKeyboardGrab());
    // Closing the connection makes the server release its keyboard grab.
    xcb_disconnect(other);

    // Once the keyboard is free, the panel opens as before.
    panel.present(QRect(300, 100, 620, 400));
    EXPECT_TRUE(processUntil([&] { return panel.hasKeyboardGrab(); }, 2000));
    EXPECT_TRUE(panel.isVisible());
}

}
