#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

// Shows a file selected in the desktop's file manager through the freedesktop FileManager1
// D-Bus interface, asynchronously: the file manager is often started by the call itself. When the
// call fails (no file manager offers the interface, no session bus) the file's folder is opened
// instead, never the file itself. Main thread.
class FileRevealer : public QObject
{
    Q_OBJECT

public:
    // Opens a folder in the desktop's file manager.
    using OpenFolder = std::function<void(const QUrl &folder)>;

    static constexpr int callTimeoutMs = 10000;

    explicit FileRevealer(QObject *parent = nullptr);
    // For tests: another bus and another way to open a folder.
    FileRevealer(const QDBusConnection &bus, OpenFolder openFolder, QObject *parent = nullptr);

    // Does not test whether the file exists; the file manager shows what it finds.
    void reveal(const QString &path);

    static void openFolderOnDesktop(const QUrl &folder);

private:
    void openContainingFolder(const QString &path);

    QDBusConnection m_bus;
    OpenFolder m_openFolder;
};
