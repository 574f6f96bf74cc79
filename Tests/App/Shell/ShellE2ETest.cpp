// The real program on a private X session with a window manager and a tray, used as a person
// would: copies from other programs, the hot key from another application, a search, a paste with
// Return, a pin, and "Clear History…" from the tray icon's menu.

#include "KeyTargetWindow.h"
#include "PasteXTestSupport.h"
#include "QtPrinters.h"
#include "X11Windows.h"
#include "XStack.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <xcb/xcb.h>

namespace {

const QString quillboxPath = QStringLiteral(QUILLBOX_PATH);

struct FreeDeleter
{
    void operator()(void *p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

xcb_connection_t *connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_atom_t atom(const char *name)
{
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection(), xcb_intern_atom(connection(), false, uint16_t(qstrlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QList<quint32> children(quint32 window)
{
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection(), xcb_query_tree(connection(), window), nullptr));
    if (!tree)
        return {};
    const xcb_window_t *begin = xcb_query_tree_children(tree.get());
    return QList<quint32>(begin, begin + xcb_query_tree_children_length(tree.get()));
}

quint32 rootWindow()
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
}

QByteArray wmClassName(quint32 window)
{
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection(),
        xcb_get_property(connection(), false, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr));
    if (!reply)
        return {};
    const QByteArray value(static_cast<const char *>(xcb_get_property_value(reply.get())),
        xcb_get_property_value_length(reply.get()));
    // "instance\0class\0"
    return value.split('\0').value(1);
}

bool hasWindowType(quint32 window, const char *type)
{
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection(),
        xcb_get_property(connection(), false, window, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 0, 32),
        nullptr));
    if (!reply || reply->format != 32)
        return false;
    const auto *types = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    const xcb_atom_t wanted = atom(type);
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(types, types + count, wanted) != types + count;
}

// The program's windows that bypass the window manager and are on screen: the panel, the toast,
// menus.
QList<quint32> quillboxPopups()
{
    QList<quint32> popups;
    for (const quint32 window : children(rootWindow())) {
        if (XProbe::isOverrideRedirect(window) && XProbe::isViewable(window)
            && wmClassName(window) == "Quillbox")
            popups << window;
    }
    return popups;
}

quint32 visiblePanel()
{
    for (const quint32 window : quillboxPopups()) {
        if (XProbe::rootGeometry(window).width() == 620)
            return window;
    }
    return 0;
}

// A menu: neither the panel nor the toast.
quint32 openMenu()
{
    for (const quint32 window : quillboxPopups()) {
        if (XProbe::rootGeometry(window).width() != 620
            && !hasWindowType(window, "_NET_WM_WINDOW_TYPE_TOOLTIP"))
            return window;
    }
    return 0;
}

// The program's window embedded in the tray (a descendant of a window of trayer's).
quint32 trayIcon()
{
    const std::function<quint32(quint32, bool)> search = [&](quint32 window, bool inTray) -> quint32 {
        for (const quint32 child : children(window)) {
            const QByteArray className = wmClassName(child);
            if (inTray && className == "Quillbox" && XProbe::isViewable(child))
                return child;
            if (const quint32 found = search(child, inTray || className.toLower() == "trayer"))
                return found;
        }
        return 0;
    };
    return search(rootWindow(), false);
}

// The owner of the system tray selection of screen 0.
quint32 trayManager()
{
    Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        connection(), xcb_get_selection_owner(connection(), atom("_NET_SYSTEM_TRAY_S0")), nullptr));
    return owner ? owner->owner : 0;
}

void xdotool(const QStringList &arguments)
{
    int exitCode = -1;
    session().run(QStringLiteral("xdotool"), arguments, 10000, &exitCode);
    EXPECT_EQ(exitCode, 0) << arguments.join(QLatin1Char(' ')).toStdString();
}

void key(const QString &keys)
{
    xdotool({ QStringLiteral("key"), keys });
}

class ShellE2ETest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The fixture's tray window may exist before trayer manages the tray.
        ASSERT_TRUE(processUntil([] { return trayManager() != 0; }, 5000));
    }

    // Starts the program on temporary folders and waits until it watches the clipboard.
    void start(const QProcessEnvironment &extra = {})
    {
        QProcessEnvironment env = session().environment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("quillbox.capture.debug=true"));
        env.insert(extra);
        m_quillbox = session().start(quillboxPath, {}, env);
        ASSERT_TRUE(m_quillbox);
        ASSERT_TRUE(waitForLog("quillbox.capture: watching the clipboard")) << m_log.toStdString();
    }

    void TearDown() override
    {
        if (m_quillbox)
            session().stop(m_quillbox);
    }

    bool waitForLog(const QByteArray &text, int count = 1, int timeoutMs = 5000)
    {
        return processUntil(
            [&] {
                m_log += m_quillbox->readAllStandardError();
                return m_log.count(text) >= count;
            },
            timeoutMs);
    }

    // Another program's copy: xclip owns the clipboard until the next copy.
    void copy(const QString &text)
    {
        QProcess *xclip = session().start(QStringLiteral("xclip"),
            { QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                QStringLiteral("UTF8_STRING"), QStringLiteral("-quiet") });
        ASSERT_TRUE(xclip);
        xclip->write(text.toUtf8());
        xclip->closeWriteChannel();
    }

    QString clipboardText() const
    {
        return session().run(QStringLiteral("xclip"),
            { QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o") });
    }

    QJsonArray history() const
    {
        QFile file(m_dir.filePath(QStringLiteral("data/Quillbox/history.json")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).array();
    }

    // The contents and pins of history.json once it reads `expected` (it is saved 1 s after a change).
    bool waitForHistory(const QList<std::pair<QString, bool>> &expected)
    {
        return processUntil(
            [&] {
                QList<std::pair<QString, bool>> records;
                for (const QJsonValue &value : history()) {
                    const QJsonObject record = value.toObject();
                    records.append({ record.value(QLatin1String("content")).toString(),
                        record.value(QLatin1String("isPinned")).toBool() });
                }
                return records == expected;
            },
            5000);
    }

    QTemporaryDir m_dir;
    QProcess *m_quillbox = nullptr;
    QByteArray m_log;
};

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
    const QRect iconGeometry = XProbe::rootGeometry(icon);

    // The hot key from the application in front, as a real keyboard types it.
    key(QStringLiteral("shift+super+v"));
    quint32 panel = 0;
    ASSERT_TRUE(processUntil([&] { return (panel = visiblePanel()) != 0; }, 3000)) << m_log.toStdString();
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
