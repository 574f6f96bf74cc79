// The real program on a private X session with a window manager and a tray, used as a person
// would: copies from other programs, the hot key from another application, a search, a paste with
// Return, a pin, smart actions from the preview's chips and the command sheet, and "Clear History…"
// from the tray icon's menu.

#include "KeyTargetWindow.h"
#include "PasteXTestSupport.h"
#include "QtPrinters.h"
#include "QuillboxE2E.h"
#include "X11Windows.h"
#include "XStack.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {

using namespace E2E;
using ShellE2ETest = QuillboxE2ETest;

TEST_F(ShellE2ETest, HotKeySearchPasteAndClearHistoryFromTheTray)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QStringList texts
        = { QStringLiteral("apple pie"), QStringLiteral("banana split"), QStringLiteral("apple tart") };
    for (int i = 0; i < texts.size(); ++i) {
        copy(texts.at(i));
        ASSERT_TRUE(waitForLog("quillbox.capture: captured", i + 1)) << m_log.toStdString();
    }

    KeyTargetWindow target("target", "Target", QRect(100, 150, 400, 300));
    ASSERT_TRUE(target.isValid());
    ASSERT_TRUE(makeActive(target));
    target.clear();

    // The tray icon is embedded in trayer, and the panel opens under it.
    quint32 icon = 0;
    ASSERT_TRUE(processUntil([&] { return (icon = trayIcon()) != 0; }, 5000));

    // The hot key from the application in front, as a real keyboard types it.
    key(QStringLiteral("shift+super+v"));
    quint32 panel = 0;
    ASSERT_TRUE(processUntil([&] { return (panel = visiblePanel()) != 0; }, 3000)) << m_log.toStdString();
    const QRect iconGeometry = XProbe::rootGeometry(icon);
    const QRect frame = XProbe::rootGeometry(panel);
    EXPECT_EQ(frame.width(), 620);
    EXPECT_EQ(frame.height(), 540);
    EXPECT_EQ(frame.top(), iconGeometry.bottom() + 1 + 6);
    EXPECT_EQ(frame.right(), 1280 - 8 - 1) << "centred under the icon, kept 8 inside the screen";
    X11Windows windows;
    EXPECT_EQ(windows.activeWindow(), target.id()) << "the panel never takes the active window";

    // The newest "apple" clip is selected first; Down selects the older one.
    xdotool({ QStringLiteral("type"), QStringLiteral("apple") });
    key(QStringLiteral("Down"));
    key(QStringLiteral("Return"));
    ASSERT_TRUE(processUntil([&] { return visiblePanel() == 0; }, 2000));
    ASSERT_TRUE(processUntil(
        [&] {
            target.pump();
            return target.receivedV(XCB_MOD_MASK_CONTROL);
        },
        3000));
    EXPECT_EQ(clipboardText(), QStringLiteral("apple pie"));
    EXPECT_EQ(windows.activeWindow(), target.id());
    for (const KeyTargetWindow::Key &typed : target.keys())
        EXPECT_TRUE(typed.keysym == 'v' || typed.keysym > 0xff00)
            << "the search went to the panel: " << typed.keysym;
    // The pasted clip moved to the top.
    ASSERT_TRUE(waitForHistory({ { QStringLiteral("apple pie"), false },
        { QStringLiteral("apple tart"), false }, { QStringLiteral("banana split"), false } }));

    // Ctrl+P pins the selected (first) clip; Escape closes the panel.
    key(QStringLiteral("shift+super+v"));
    ASSERT_TRUE(processUntil([&] { return visiblePanel() != 0; }, 3000));
    key(QStringLiteral("ctrl+p"));
    key(QStringLiteral("Escape"));
    ASSERT_TRUE(processUntil([&] { return visiblePanel() == 0; }, 2000));
    ASSERT_TRUE(waitForHistory({ { QStringLiteral("apple pie"), true },
        { QStringLiteral("apple tart"), false }, { QStringLiteral("banana split"), false } }));

    // The hot key closes the panel it opened.
    key(QStringLiteral("shift+super+v"));
    ASSERT_TRUE(processUntil([&] { return visiblePanel() != 0; }, 3000));
    key(QStringLiteral("shift+super+v"));
    ASSERT_TRUE(processUntil([&] { return visiblePanel() == 0; }, 2000));

    // A right click on the tray icon opens the status menu; "Clear History…" asks, "Clear" clears.
    const QPoint iconCentre = iconGeometry.center();
    xdotool({ QStringLiteral("mousemove"), QString::number(iconCentre.x()), QString::number(iconCentre.y()),
        QStringLiteral("click"), QStringLiteral("3") });
    ASSERT_TRUE(processUntil([&] { return openMenu() != 0; }, 3000));
    key(QStringLiteral("Down"));
    key(QStringLiteral("Return"));
    ASSERT_TRUE(processUntil(
        [&] {
            const auto active = windows.activeWindow();
            return active && *active != target.id() && wmClassName(*active) == "Quillbox";
        },
        3000))
        << "the alert is shown and active";
    key(QStringLiteral("Return"));
    ASSERT_TRUE(waitForHistory({ { QStringLiteral("apple pie"), true } })) << m_log.toStdString();

    // "Quit Quillbox", the menu's last item, ends the program normally.
    xdotool({ QStringLiteral("click"), QStringLiteral("3") });
    ASSERT_TRUE(processUntil([&] { return openMenu() != 0; }, 3000));
    key(QStringLiteral("Up"));
    key(QStringLiteral("Return"));
    ASSERT_TRUE(m_quillbox->waitForFinished(5000));
    EXPECT_EQ(m_quillbox->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_quillbox->exitCode(), 0);
}

// A person holds the chord for a moment: the panel reacts to the press, and the release goes to
// whichever window has the keyboard by then (after a close, the application in front).
TEST_F(ShellE2ETest, EveryPressOfTheHotKeyTogglesAndAHeldOneOnlyOnce)
{
    ASSERT_NO_FATAL_FAILURE(start());
    KeyTargetWindow front("front", "Front", QRect(100, 150, 400, 300));
    ASSERT_TRUE(makeActive(front));
    const QString chord = QStringLiteral("shift+super+v");
    for (int press = 1; press <= 4; ++press) {
        SCOPED_TRACE(press);
        const bool opens = press % 2 == 1;
        xdotool({ QStringLiteral("keydown"), chord });
        ASSERT_TRUE(processUntil([&] { return (visiblePanel() != 0) == opens; }, 3000))
            << m_log.toStdString();
        xdotool({ QStringLiteral("keyup"), chord });
    }

    // Held past the keyboard's repeat delay: the repeats neither close nor reopen it.
    xdotool({ QStringLiteral("keydown"), chord });
    ASSERT_TRUE(processUntil([] { return visiblePanel() != 0; }, 3000));
    EXPECT_FALSE(processUntil([] { return visiblePanel() == 0; }, 1500)) << "a repeat closed the panel";
    xdotool({ QStringLiteral("keyup"), chord });
    processUntil([] { return false; }, 300);
    EXPECT_NE(visiblePanel(), 0u);
    front.pump();
    EXPECT_FALSE(front.receivedV(XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4));
}

// A second start (autostart and a manual start, say) leaves the history to the copy that runs.
TEST_F(ShellE2ETest, ASecondStartOpensThePanelOfTheRunningCopyAndEnds)
{
    ASSERT_NO_FATAL_FAILURE(start());
    copy(QStringLiteral("kept"));
    ASSERT_TRUE(waitForLog("quillbox.capture: captured"));
    ASSERT_TRUE(waitForHistory({ { QStringLiteral("kept"), false } }));

    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("quillbox.capture.debug=true"));
    QProcess *second = session().start(QStringLiteral(QUILLBOX_PATH), {}, env);
    ASSERT_TRUE(second);
    ASSERT_TRUE(processUntil([&] { return second->state() == QProcess::NotRunning; }, 5000))
        << "the second copy runs: " << second->readAllStandardError().toStdString();
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_FALSE(second->readAllStandardError().contains("watching the clipboard"));
    ASSERT_TRUE(processUntil([] { return visiblePanel() != 0; }, 3000)) << "the running copy opens its panel";
    EXPECT_EQ(m_quillbox->state(), QProcess::Running);

    // Once it has quit, a start runs again.
    session().stop(m_quillbox);
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(waitForHistory({ { QStringLiteral("kept"), false } }));
}

// The open panel holds the pointer, so these clicks reach the tray icon only through it.
TEST_F(ShellE2ETest, ClicksOnTheTrayIconWhileThePanelIsOpen)
{
    ASSERT_NO_FATAL_FAILURE(start());
    quint32 icon = 0;
    ASSERT_TRUE(processUntil([&] { return (icon = trayIcon()) != 0; }, 5000));
    const QPoint centre = XProbe::rootGeometry(icon).center();
    const auto clickIcon = [&](const char *button) {
        xdotool({ QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
            QStringLiteral("click"), QString::fromLatin1(button) });
    };
    const auto stillClosed = [&] { return !processUntil([] { return visiblePanel() != 0; }, 1000); };

    // A right click closes the panel and opens the status menu.
    key(QStringLiteral("shift+super+v"));
    ASSERT_TRUE(processUntil([] { return visiblePanel() != 0; }, 3000)) << m_log.toStdString();
    clickIcon("3");
    ASSERT_TRUE(processUntil([] { return visiblePanel() == 0 && openMenu() != 0; }, 3000));
    key(QStringLiteral("Escape"));
    ASSERT_TRUE(processUntil([] { return openMenu() == 0; }, 2000));

    // So does a left click with Super held.
    key(QStringLiteral("shift+super+v"));
    ASSERT_TRUE(processUntil([] { return visiblePanel() != 0; }, 3000));
    xdotool({ QStringLiteral("keydown"), QStringLiteral("super"), QStringLiteral("mousemove"),
        QString::number(centre.x()), QString::number(centre.y()), QStringLiteral("click"),
        QStringLiteral("1"), QStringLiteral("keyup"), QStringLiteral("super") });
    ASSERT_TRUE(processUntil([] { return visiblePanel() == 0 && openMenu() != 0; }, 3000));
    key(QStringLiteral("Escape"));
    ASSERT_TRUE(processUntil([] { return openMenu() == 0; }, 2000));

    // A left click closes the panel, and the tray's own handling of that click does not reopen it.
    key(QStringLiteral("shift+super+v"));
    ASSERT_TRUE(processUntil([] { return visiblePanel() != 0; }, 3000));
    clickIcon("1");
    ASSERT_TRUE(processUntil([] { return visiblePanel() == 0; }, 2000));
    EXPECT_TRUE(stillClosed());
    EXPECT_EQ(openMenu(), 0u);

    // The icon toggles as before: a left click opens the panel, the next one closes it.
    clickIcon("1");
    ASSERT_TRUE(processUntil([] { return visiblePanel() != 0; }, 3000));
    clickIcon("1");
    ASSERT_TRUE(processUntil([] { return visiblePanel() == 0; }, 2000));
    EXPECT_TRUE(stillClosed());
}

// "QR code" of a link from the command sheet: the clipboard holds the picture, and the program's
// own write is not captured as a clip.
TEST_F(ShellE2ETest, QrCodeOfALinkGoesOnTheClipboardAsPngAndNotIntoTheHistory)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QString link = QStringLiteral("https://example.com/quillbox?page=2");
    copy(link);
    ASSERT_TRUE(waitForLog("quillbox.capture: captured")) << m_log.toStdString();
    ASSERT_TRUE(waitForHistory({ { link, false } }));

    key(QStringLiteral("shift+super+v"));
    ASSERT_TRUE(processUntil([] { return visiblePanel() != 0; }, 3000)) << m_log.toStdString();
    // A link without trackers lists "Open link", "Copy as Markdown", "Copy domain", "QR code".
    key(QStringLiteral("ctrl+k"));
    key(QStringLiteral("ctrl+4"));
    ASSERT_TRUE(waitForLog("is the program's own")) << m_log.toStdString();

    const QString png = m_dir.filePath(QStringLiteral("clipboard.png"));
    int exitCode = -1;
    session().run(QStringLiteral("sh"),
        { QStringLiteral("-c"),
            QStringLiteral("xclip -selection clipboard -t image/png -o > '%1'").arg(png) },
        10000, &exitCode);
    ASSERT_EQ(exitCode, 0);
    const QString decoded = session().run(
        QStringLiteral("zbarimg"), { QStringLiteral("--quiet"), QStringLiteral("--raw"), png }, 20000);
    EXPECT_EQ(decoded.trimmed(), link);

    // Past the store's save delay the history still holds the link alone.
    processUntil([] { return false; }, 1500);
    EXPECT_TRUE(waitForHistory({ { link, false } }));
    m_log += m_quillbox->readAllStandardError();
    EXPECT_EQ(m_log.count("quillbox.capture: captured"), 1) << m_log.toStdString();
}

// A JSON clip's smart actions with the keyboard alone: into the preview's chips with the arrow
// keys and Return, then through the command sheet with a filter and Ctrl+1. Each result is on the
// clipboard, and is not captured again.
TEST_F(ShellE2ETest, SmartActionsFromTheChipsAndFromTheCommandSheet)
{
    ASSERT_NO_FATAL_FAILURE(start());
    copy(QStringLiteral("{\"b\":1,\"a\":2}"));
    ASSERT_TRUE(waitForLog("quillbox.capture: captured")) << m_log.toStdString();

    key(QStringLiteral("shift+super+v"));
    ASSERT_TRUE(processUntil([&] { return visiblePanel() != 0; }, 3000)) << m_log.toStdString();
    // Right from the list reaches the first chip, "Pretty-print JSON"; Right and Left move along
    // the chips and back.
    key(QStringLiteral("Right"));
    key(QStringLiteral("Right"));
    key(QStringLiteral("Left"));
    key(QStringLiteral("Return"));
    const QString pretty = QStringLiteral("{\n  \"a\": 2,\n  \"b\": 1\n}");
    EXPECT_TRUE(processUntil([&] { return clipboardText() == pretty; }, 3000))
        << clipboardText().toStdString();
    EXPECT_NE(visiblePanel(), 0u) << "a chip's action leaves the panel open";

    // Ctrl+K opens the sheet with the caret in its filter; "min" leaves "Minify JSON" first.
    key(QStringLiteral("ctrl+k"));
    xdotool({ QStringLiteral("type"), QStringLiteral("min") });
    key(QStringLiteral("ctrl+1"));
    EXPECT_TRUE(processUntil([&] { return clipboardText() == QStringLiteral("{\"a\":2,\"b\":1}"); }, 3000))
        << clipboardText().toStdString();
    // The sheet has closed; the keyboard focus is still on the chip: the first Escape takes it back
    // to the list, the second closes the panel.
    key(QStringLiteral("Escape"));
    EXPECT_NE(visiblePanel(), 0u);
    key(QStringLiteral("Escape"));
    ASSERT_TRUE(processUntil([&] { return visiblePanel() == 0; }, 2000));

    // The program's own writes are not captured: the history holds the one copied clip.
    processUntil([] { return false; }, 700);
    m_log += m_quillbox->readAllStandardError();
    EXPECT_EQ(m_log.count("quillbox.capture: captured"), 1) << m_log.toStdString();
}

TEST_F(ShellE2ETest, ShowPanelVariableOpensThePanelSoonAfterTheStartAlsoWhenEmpty)
{
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("CLIPBOARD_SHOW_PANEL"), QString());
    ASSERT_NO_FATAL_FAILURE(start(extra));
    ASSERT_TRUE(processUntil([] { return visiblePanel() != 0; }, 3000)) << m_log.toStdString();
    key(QStringLiteral("Escape"));
    ASSERT_TRUE(processUntil([] { return visiblePanel() == 0; }, 2000));
}

} // namespace
