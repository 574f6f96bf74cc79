#include "ClipboardApp.h"
#include "HeapPolicy.h"
#include "SingleInstance.h"

#include <QApplication>
#include <QQuickStyle>
#include <QQuickWindow>

int main(int argc, char *argv[])
{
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

    if (ClipboardApp::supportFolder().isEmpty()) {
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
    ClipboardApp clipboardApp;
    QObject::connect(&instance, &SingleInstance::showPanelRequested, &clipboardApp,
        [&clipboardApp] { clipboardApp.show(); });
    return app.exec();
}
