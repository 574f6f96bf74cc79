#include "ClipboardApp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QCoreApplication::setOrganizationName(QStringLiteral("Quillbox"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillbox"));
    QApplication app(argc, argv);
    // The program has no main window; closing a dialog must not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    if (ClipboardApp::supportFolder().isEmpty()) {
        qCritical("Quillbox cannot start: the system names no data folder for the user (is HOME set?)");
        return 1;
    }
    ClipboardApp clipboardApp;
    return app.exec();
}
