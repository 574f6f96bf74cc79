#pragma once

#include "PasteXTestSupport.h"

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>

class QProcess;

// The real program on the test binary's X session (with trayer): its windows as another client
// sees them, keys typed as a real keyboard types them, and a fixture that runs the program on
// temporary folders and a private session bus of its own. Binaries that use it define
// QUILLBOX_PATH (the program) and QUILLBOX_X_TRAY=1.
namespace E2E {

// The program's windows that bypass the window manager and are on screen: the panel, the toast,
// menus.
QList<quint32> quillboxPopups();
quint32 visiblePanel();
// A menu: neither the panel nor the toast.
quint32 openMenu();
// The program's window embedded in the tray (a descendant of a window of trayer's), once a click
// in its middle goes to it: while the tray embeds and lays out the icon, the icon moves.
quint32 trayIcon();
// The owner of the system tray selection of screen 0.
quint32 trayManager();
// The class of WM_CLASS.
QByteArray wmClassName(quint32 window);

void xdotool(const QStringList &arguments);
void key(const QString &keys);

} // namespace E2E

class QuillboxE2ETest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The session environment with this test's folders and bus.
    QProcessEnvironment environment() const;
    // Starts the program and waits until it watches the clipboard.
    void start(const QProcessEnvironment &extra = {});
    // The same in exactly this environment (without this test's bus, say).
    void startIn(const QProcessEnvironment &env);
    bool waitForLog(const QByteArray &text, int count = 1, int timeoutMs = 5000);

    // Another program's copy: xclip owns the clipboard until the next copy.
    void copy(const QString &text);
    QString clipboardText() const;
    QJsonArray history() const;
    // The contents and pins of history.json once it reads `expected` (it is saved 1 s after a change).
    bool waitForHistory(const QList<std::pair<QString, bool>> &expected);

    QTemporaryDir m_dir;
    QString m_bus;
    QProcess *m_busDaemon = nullptr;
    QProcess *m_quillbox = nullptr;
    QByteArray m_log;
};
