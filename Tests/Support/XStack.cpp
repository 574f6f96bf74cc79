/*
 * Builds a private X session out of child processes in a temporary folder and takes it down again.
 * The constructor brings up the server, then the window manager, then the tray, and stops at the
 * first failure, leaving the reason in m_error. The server comes first because the display number
 * it reports goes into the environment the later programs inherit. Started programs are kept in
 * m_processes in start order, which both the teardown and killServer() rely on. Waiting is done by
 * polling, so no event loop is needed.
 */
#include "XStack.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

XStack::XStack()
    : XStack(Options {})
{
}

XStack::XStack(const Options &options)
{
    if (!m_root.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    for (const QString &dir : { home(), dataHome(), configHome(), runtimeDir(), root() + QStringLiteral("/cache") }) {
        QDir().mkpath(dir);
    }
    // The XDG base directory rules demand that the runtime folder be accessible to its owner
    // alone, and programs may complain about or refuse a folder with wider permissions.
    QFile::setPermissions(runtimeDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    if (!startServer(options))
        return;
    if (options.windowManager && !startWindowManager())
        return;
    if (options.tray && !startTray())
        return;
}

// The folders outlive the programs: m_root is declared before m_processes, so it is destroyed, and
// the folder removed, after the processes have gone.
XStack::~XStack()
{
    // Last started first: the tray and the window manager before the server.
    for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it)
        stop(it->get(), 1000);
}

QString XStack::home() const { return root() + QStringLiteral("/home"); }
QString XStack::dataHome() const { return root() + QStringLiteral("/data"); }
QString XStack::configHome() const { return root() + QStringLiteral("/config"); }
QString XStack::runtimeDir() const { return root() + QStringLiteral("/runtime"); }

QProcessEnvironment XStack::environment() const
{
    // Starting from the system environment keeps PATH and the like, so programs are still found by
    // name.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("HOME"), home());
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root() + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Left in place, these would lead programs out of the session: to the desktop's Wayland
    // compositor, its session bus or its X authority file.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.remove(QStringLiteral("XAUTHORITY"));
    return env;
}

void XStack::applyToThisProcess() const
{
    const QProcessEnvironment env = environment();
    // This list has to match what environment() inserts; a variable added there but not here would
    // reach child programs and not this process.
    for (const char *name : { "DISPLAY", "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                              "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM" }) {
        qputenv(name, env.value(QString::fromLatin1(name)).toLocal8Bit());
    }
    qunsetenv("WAYLAND_DISPLAY");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("XAUTHORITY");
}

// The returned pointer stays owned by m_processes and remains valid until the stack is destroyed,
// even after stop(). A program that does not start is deleted here and gives null. An empty
// environment means the session's own.
QProcess *XStack::start(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment.isEmpty() ? this->environment() : environment);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(program, arguments);
    if (!process->waitForStarted(5000))
        return nullptr;
    m_processes.push_back(std::move(process));
    return m_processes.back().get();
}

QString XStack::startSessionBus(QProcess **process)
{
    // The counter is shared by all stacks in the process, so a second bus gets a socket name
    // ending in bus-2 and does not collide with the first.
    static int buses = 0;
    const QString socket = root() + QStringLiteral("/bus-") + QString::number(++buses);
    QProcess *daemon = start(QStringLiteral("dbus-daemon"),
                             { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                               QStringLiteral("--address=unix:path=") + socket });
    if (process)
        *process = daemon;
    if (!daemon)
        return {};
    QByteArray out;
    // With no event loop running, waitForReadyRead() is what moves the daemon's output into the
    // QProcess. The address may arrive in pieces, so they are gathered until the newline; a daemon
    // that exits early ends the wait at once.
    waitFor([&] {
        daemon->waitForReadyRead(50);
        out += daemon->readAllStandardOutput();
        return out.contains('\n') || daemon->state() == QProcess::NotRunning;
    }, 10000, 1);
    return QString::fromLocal8Bit(out).trimmed();
}

QString XStack::run(const QString &program, const QStringList &arguments, int timeoutMs, int *exitCode) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    const bool finished = process.waitForStarted(5000) && process.waitForFinished(timeoutMs);
    if (!finished) {
        process.kill();
        process.waitForFinished(1000);
    }
    // The exit code is -1 if the program did not start, timed out or crashed. A crashed program
    // still counts as finished, so what it printed before is returned.
    if (exitCode)
        *exitCode = finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return finished ? QString::fromLocal8Bit(process.readAllStandardOutput()) : QString();
}

void XStack::stop(QProcess *process, int graceMs)
{
    // Doing nothing for null or an ended process lets the destructor pass over programs that were
    // stopped earlier.
    if (!process || process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    if (!process->waitForFinished(graceMs)) {
        process->kill();
        process->waitForFinished(1000);
    }
}

void XStack::killServer()
{
    // The server is the first program started.
    if (m_processes.empty() || m_processes.front()->state() == QProcess::NotRunning)
        return;
    m_processes.front()->kill();
    m_processes.front()->waitForFinished(5000);
}

bool XStack::waitFor(const std::function<bool()> &condition, int timeoutMs, int stepMs)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so it runs at least once. With a timeout of 50 and
    // a step of 20, a quick condition is tested at about 0, 20, 40 and 60 ms, and then the wait
    // gives up. A slow condition adds its own duration.
    while (true) {
        if (condition())
            return true;
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(stepMs);
    }
}

unsigned long XStack::activeWindow() const
{
    const QString out = run(QStringLiteral("xprop"), { QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW") });
    // For output ending in "window id # 0x1400003" the match is 0x1400003, returned as 20971523.
    // If the property is not set, xprop prints no hexadecimal number and the result is 0.
    static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    const QRegularExpressionMatch match = id.match(out);
    return match.hasMatch() ? match.captured().toULong(nullptr, 16) : 0;
}

bool XStack::startServer(const Options &options)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        m_error = QStringLiteral("Xvfb is not installed");
        return false;
    }
    // -displayfd 1: the server picks a free display and writes its number to its standard output.
    QStringList args { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                       options.screen, QStringLiteral("-nolisten"), QStringLiteral("tcp") };
    if (!options.xtest)
        args << QStringLiteral("-extension") << QStringLiteral("XTEST");
    QProcess *server = start(QStringLiteral("Xvfb"), args);
    if (!server) {
        m_error = QStringLiteral("Xvfb did not start");
        return false;
    }
    // The wait also ends when the server exits, so ready alone does not mean success; the empty
    // number below catches that case. Output "99" and a newline becomes display ":99".
    QByteArray out;
    const bool ready = waitFor([&] {
        server->waitForReadyRead(50);
        out += server->readAllStandardOutput();
        return out.contains('\n') || server->state() == QProcess::NotRunning;
    }, 30000, 1);
    const QByteArray number = out.trimmed();
    if (!ready || number.isEmpty()) {
        m_error = QStringLiteral("Xvfb gave no display: ") + QString::fromLocal8Bit(server->readAllStandardError());
        return false;
    }
    m_display = QLatin1Char(':') + QString::fromLatin1(number);
    return true;
}

bool XStack::startWindowManager()
{
    // Under heavy load openbox has been seen not to come up once in a while; a second start helps,
    // and its own messages say why.
    QString messages;
    // Each attempt may wait 20 s, so three that time out take a little over a minute.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QProcess *wm = start(QStringLiteral("openbox"), { QStringLiteral("--sm-disable") });
        if (!wm)
            continue;
        // A window manager that follows EWMH sets this property on the root window once it is
        // running; until then xprop's answer lacks "window id". An exit ends the wait too, hence
        // the second look at the state below.
        const bool ready = waitFor([this, wm] {
            return wm->state() == QProcess::NotRunning
                || run(QStringLiteral("xprop"), { QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK") })
                       .contains(QLatin1String("window id"));
        }, 20000, 20);
        if (ready && wm->state() != QProcess::NotRunning)
            return true;
        // The failed instance must be gone before the next attempt, since one window manager at a
        // time can manage a screen.
        stop(wm, 1000);
        messages += QString::fromLocal8Bit(wm->readAllStandardError());
    }
    m_error = QStringLiteral("openbox did not become ready: ") + messages;
    return false;
}

bool XStack::startTray()
{
    const QStringList args { QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
                             QStringLiteral("--widthtype"), QStringLiteral("request"), QStringLiteral("--height"),
                             QStringLiteral("24"), QStringLiteral("--SetDockType"), QStringLiteral("true") };
    if (!start(QStringLiteral("trayer"), args)) {
        m_error = QStringLiteral("trayer did not start");
        return false;
    }
    // The tray is ready once it owns the system tray selection of screen 0; its window alone
    // can appear before that.
    const bool ready = waitFor([this] { return hasSelectionOwner("_NET_SYSTEM_TRAY_S0"); }, 30000, 20);
    // A tray that is running but not ready stays in m_processes, so the destructor still stops it.
    if (!ready)
        m_error = QStringLiteral("trayer did not become ready");
    return ready;
}

bool XStack::hasSelectionOwner(const char *selection) const
{
    // A short-lived connection of its own lets this work before the process has a Qt application.
    // xcb_connect() returns an object even when it fails, so that path disconnects as well.
    xcb_connection_t *connection = xcb_connect(m_display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    bool owned = false;
    xcb_intern_atom_reply_t *atom
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(selection)), selection), nullptr);
    if (atom) {
        xcb_get_selection_owner_reply_t *owner
            = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
        // A selection nobody owns is reported as window XCB_NONE, while a null reply means the
        // request failed; both count as not owned. Replies belong to the caller and are released
        // with free(), which accepts null.
        owned = owner && owner->owner != XCB_NONE;
        free(owner);
        free(atom);
    }
    xcb_disconnect(connection);
    return owned;
}
