/*
 * Drives a running Quillbox from outside and reads its state through X window properties, its
 * standard error, the clipboard and its history file. The window finders query the X server afresh
 * on each call over Qt's connection and return 0 for no match, so a test can poll them. The
 * fixture needs a tray manager and a session bus before it starts the program, because the bus
 * address goes into the program's environment. Starting clears the collected log, and the waits
 * then process events until the log or the file shows what is expected.
 */
#include "QuillboxE2E.h"

#include "XStack.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <cstdlib>
#include <functional>
#include <memory>
#include <xcb/xcb.h>

namespace {

// xcb allocates replies with malloc, so they must go back through free, not delete.
struct FreeDeleter
{
    void operator()(void *p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

// Belongs to Qt, so nothing here may disconnect it. The application must run on the xcb platform,
// as other platforms have no X11 interface to ask.
xcb_connection_t *connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_atom_t atom(const char *name)
{
    // With false for only-if-exists the server creates an unknown name, so XCB_ATOM_NONE means
    // that the request failed.
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection(), xcb_intern_atom(connection(), false, uint16_t(qstrlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A window can vanish between being listed and being queried; the missing reply then counts as no
// children. The ids are copied out because the reply is freed on return.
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

bool hasWindowType(quint32 window, const char *type)
{
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection(),
        xcb_get_property(connection(), false, window, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 0, 32),
        nullptr));
    // A window without the property gives format 0 and so has no type.
    if (!reply || reply->format != 32)
        return false;
    const auto *types = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    const xcb_atom_t wanted = atom(type);
    // The length is in bytes and an atom takes four: 8 bytes are two types, and a match with
    // either is enough.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(types, types + count, wanted) != types + count;
}

} // namespace

namespace E2E {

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

// Looking at the root's direct children is enough, since a window manager does not reparent
// override-redirect windows.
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

// The width of 620 is what tells the panel from the other popups. openMenu() relies on the same
// number, so both must follow a change of the panel's width.
quint32 visiblePanel()
{
    for (const quint32 window : quillboxPopups()) {
        if (XProbe::rootGeometry(window).width() == 620)
            return window;
    }
    return 0;
}

quint32 openMenu()
{
    for (const quint32 window : quillboxPopups()) {
        if (XProbe::rootGeometry(window).width() != 620
            && !hasWindowType(window, "_NET_WM_WINDOW_TYPE_TOOLTIP"))
            return window;
    }
    return 0;
}

quint32 trayIcon()
{
    // The flag turns on below a window of class trayer and stays on for all its descendants,
    // however deeply the icon is nested.
    const std::function<quint32(quint32, bool)> search = [&](quint32 window, bool inTray) -> quint32 {
        for (const quint32 child : children(window)) {
            const QByteArray className = wmClassName(child);
            // The icon counts only when a click at its centre would reach it. While another window
            // covers that point the result is 0, as if the icon were not there.
            if (inTray && className == "Quillbox" && XProbe::isViewable(child))
                return XProbe::windowAt(XProbe::rootGeometry(child).center()) == child ? child : 0;
            if (const quint32 found = search(child, inTray || className.toLower() == "trayer"))
                return found;
        }
        return 0;
    };
    return search(rootWindow(), false);
}

quint32 trayManager()
{
    Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        connection(), xcb_get_selection_owner(connection(), atom("_NET_SYSTEM_TRAY_S0")), nullptr));
    return owner ? owner->owner : 0;
}

void xdotool(const QStringList &arguments)
{
    // Starts as a failure, so a run that sets no exit code fails the check.
    int exitCode = -1;
    session().run(QStringLiteral("xdotool"), arguments, 10000, &exitCode);
    EXPECT_EQ(exitCode, 0) << arguments.join(QLatin1Char(' ')).toStdString();
}

void key(const QString &keys)
{
    xdotool({ QStringLiteral("key"), keys });
}

} // namespace E2E

// A failed assertion here skips the test body but not TearDown(), which therefore has to cope with
// a program that was not started.
void QuillboxE2ETest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    // The fixture's tray window may exist before trayer manages the tray.
    ASSERT_TRUE(processUntil([] { return E2E::trayManager() != 0; }, 5000));
    m_bus = session().startSessionBus(&m_busDaemon);
    ASSERT_FALSE(m_bus.isEmpty()) << "dbus-daemon did not start";
}

void QuillboxE2ETest::TearDown()
{
    // The program stops before the bus, so it does not lose its connection while it still runs.
    if (m_quillbox)
        session().stop(m_quillbox);
    session().stop(m_busDaemon, 1000);
}

// history() reads below the same data folder, so the two paths must agree. The folder stays the
// same between starts, so a second start in one test finds what the first one saved.
QProcessEnvironment QuillboxE2ETest::environment() const
{
    QProcessEnvironment env = session().environment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus);
    return env;
}

void QuillboxE2ETest::start(const QProcessEnvironment &extra)
{
    QProcessEnvironment env = environment();
    // Inserted last, so a caller's value replaces the fixture's for the same variable.
    env.insert(extra);
    startIn(env);
}

void QuillboxE2ETest::startIn(const QProcessEnvironment &environment)
{
    QProcessEnvironment env = environment;
    // A caller with rules of its own must still let the "watching the clipboard" line through, or
    // the wait below times out.
    if (!env.contains(QStringLiteral("QT_LOGGING_RULES")))
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("quillbox.capture.debug=true"));
    // Otherwise the ready line of an earlier run would end the wait at once.
    m_log.clear();
    m_quillbox = session().start(QStringLiteral(QUILLBOX_PATH), {}, env);
    ASSERT_TRUE(m_quillbox);
    ASSERT_TRUE(waitForLog("quillbox.capture: watching the clipboard")) << m_log.toStdString();
}

// The count covers the whole log since the start, not since the last call: to wait for a second
// occurrence, pass 2. Text that has already arrived satisfies it immediately.
bool QuillboxE2ETest::waitForLog(const QByteArray &text, int count, int timeoutMs)
{
    return processUntil(
        [&] {
            m_log += m_quillbox->readAllStandardError();
            return m_log.count(text) >= count;
        },
        timeoutMs);
}

void QuillboxE2ETest::copy(const QString &text)
{
    // With -quiet xclip stays in the foreground, so this process itself serves the clipboard. The
    // function does not wait for it to take ownership; a test has to wait for the effect.
    QProcess *xclip = session().start(QStringLiteral("xclip"),
        { QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
            QStringLiteral("UTF8_STRING"), QStringLiteral("-quiet") });
    ASSERT_TRUE(xclip);
    xclip->write(text.toUtf8());
    // xclip reads until end of file and offers the text only after that.
    xclip->closeWriteChannel();
}

QString QuillboxE2ETest::clipboardText() const
{
    return session().run(QStringLiteral("xclip"),
        { QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o") });
}

// A missing file and unreadable JSON both give an empty array, the same as an empty history.
QJsonArray QuillboxE2ETest::history() const
{
    QFile file(m_dir.filePath(QStringLiteral("data/Quillbox/history.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).array();
}

// Compares the complete list, so order, pin state and number of records must all match. An empty
// expectation also holds while no file exists yet.
bool QuillboxE2ETest::waitForHistory(const QList<std::pair<QString, bool>> &expected)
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
