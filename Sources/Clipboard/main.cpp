#include "ClipboardApp.h"
#include "HeapPolicy.h"
#include "HistoryLock.h"
#include "SingleInstance.h"
#include "X11Display.h"

#include <QApplication>
#include <QQuickStyle>
#include <QQuickWindow>
#include <cstdio>

namespace {

// Why the X display cannot be used, empty when it can; Qt would abort the process instead.
QString displayProblem()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return {};
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return QStringLiteral("DISPLAY is not set");
    if (!X11Display::canOpen(display))
        return QStringLiteral("the display %1 could not be opened").arg(QString::fromLocal8Bit(display));
    return {};
}

}

int main(int argc, char *argv[])
{
    if (const QString problem = displayProblem(); !problem.isEmpty()) {
        std::fprintf(stderr, "Quillbox needs an X11 session: %s\n", qPrintable(problem));
        return 1;
    }
    HeapPolicy::returnLargeBlocks();
    QCoreApplication::setOrganizationName(QStringLiteral("Quillbox"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillbox"));
    // Software rendering: less than half the memory of Mesa's OpenGL, and the panel draws no 3D.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // A frame as soon as one is asked for: Qt's default gathers updates for 5 ms, more than a
    // drag step on the editor's canvas may take to reach the screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    // Qt 6.4 would pick Fusion.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quillbox.Quillbox"));
    // The program has no main window; closing a dialog must not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    const QString supportFolder = ClipboardApp::supportFolder();
    if (supportFolder.isEmpty()) {
        qCritical("Quillbox cannot start: the system names no data folder for the user (is HOME set?)");
        return 1;
    }
    // Before the history is read: a second copy would write it over the first one's.
    SingleInstance instance;
    switch (instance.claim()) {
    case SingleInstance::Start::Run:
        break;
    case SingleInstance::Start::HandedOver:
        return 0;
    case SingleInstance::Start::OwnerNotAnswering:
        qCritical("Quillbox is already running but does not answer on the session bus");
        return 1;
    }
    // A copy on no bus or on another one (another desktop login) is not found over D-Bus.
    HistoryLock lock(supportFolder);
    switch (lock.claim()) {
    case HistoryLock::Claim::Held:
        break;
    case HistoryLock::Claim::HeldElsewhere: {
        const HistoryLock::Holder holder = lock.holder();
        qCritical().noquote() << QStringLiteral("Quillbox already runs for this history (process %1 on %2): %3")
                                     .arg(holder.pid)
                                     .arg(holder.host, supportFolder);
        return 1;
    }
    case HistoryLock::Claim::Unavailable:
        qWarning().noquote() << "Quillbox could not lock its history folder, so a second copy would go unnoticed:"
                             << supportFolder;
        break;
    }
    ClipboardApp clipboardApp;
    QObject::connect(&instance, &SingleInstance::showPanelRequested, &clipboardApp,
        [&clipboardApp] { clipboardApp.show(); });
    std::puts("Quillbox is running: press Shift+Super+V");
    std::fflush(stdout);
    return app.exec();
}
