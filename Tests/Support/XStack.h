#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

class QProcess;

// A private X session for tests: Xvfb on a free display, optionally openbox (EWMH) and trayer
// (XEmbed tray), with temporary XDG folders and HOME. Everything it starts is stopped by PID when
// it is destroyed. Works before any QCoreApplication exists, so a test main can start it and then
// create its QGuiApplication on the new display (call applyToThisProcess() first).
class XStack
{
public:
    struct Options {
        bool windowManager = true;
        bool tray = true;
        bool xtest = true;
        QString screen = QStringLiteral("1280x800x24");
    };

    XStack();
    explicit XStack(const Options &options);
    ~XStack();
    XStack(const XStack &) = delete;
    XStack &operator=(const XStack &) = delete;

    bool isRunning() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    // ":N"
    QString display() const { return m_display; }
    QString root() const { return m_root.path(); }
    QString home() const;
    QString dataHome() const;
    QString configHome() const;
    QString runtimeDir() const;

    // DISPLAY, HOME and the XDG folders of this session, QT_QPA_PLATFORM=xcb; no session bus.
    QProcessEnvironment environment() const;
    // Sets the same variables in this process (before a QGuiApplication is created).
    void applyToThisProcess() const;

    // Starts a program in this session; it is stopped when the stack is destroyed.
    QProcess *start(const QString &program, const QStringList &arguments,
                    const QProcessEnvironment &environment = {});
    // Starts a private D-Bus session bus (dbus-daemon) and returns its address, empty when it
    // did not start; each call gives a new bus. Stop it with stop(*process) or with the stack.
    QString startSessionBus(QProcess **process = nullptr);
    // Runs a program to completion and returns its standard output; empty on failure.
    QString run(const QString &program, const QStringList &arguments, int timeoutMs = 10000,
                int *exitCode = nullptr) const;
    // Stops one started program now (SIGTERM, then SIGKILL after a grace period).
    void stop(QProcess *process, int graceMs = 3000);
    // Kills the X server at once (SIGKILL), as when it crashes; its clients lose their connection.
    void killServer();

    // Polls `condition` (without an event loop) until it holds or the time is up.
    static bool waitFor(const std::function<bool()> &condition, int timeoutMs, int stepMs = 20);

    // Whether some client owns the named selection (e.g. "_NET_SYSTEM_TRAY_S0").
    bool hasSelectionOwner(const char *selection) const;

    // The window id that the root's _NET_ACTIVE_WINDOW names, 0 when none.
    unsigned long activeWindow() const;

private:
    bool startServer(const Options &options);
    bool startWindowManager();
    bool startTray();

    QTemporaryDir m_root;
    QString m_display;
    QString m_error;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};
