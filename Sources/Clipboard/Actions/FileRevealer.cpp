/*
 * Asks the file manager over D-Bus to show a path, and falls back to opening the containing
 * folder. reveal() returns at once; the reply arrives later through a watcher, whose error branch
 * takes the same fallback as a missing bus. The fallback goes through m_openFolder, which the
 * first constructor binds to the desktop's own opener.
 */
#include "FileRevealer.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

FileRevealer::FileRevealer(QObject *parent)
    : FileRevealer(QDBusConnection::sessionBus(), &FileRevealer::openFolderOnDesktop, parent)
{ }

FileRevealer::FileRevealer(const QDBusConnection &bus, OpenFolder openFolder, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
    , m_openFolder(std::move(openFolder))
{ }

void FileRevealer::openFolderOnDesktop(const QUrl &folder)
{
    QDesktopServices::openUrl(folder);
}

void FileRevealer::reveal(const QString &path)
{
    // The receiver has its own working directory, so a relative path would mean nothing to it.
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!m_bus.isConnected()) {
        openContainingFolder(absolute);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.FileManager1"_s,
        u"/org/freedesktop/FileManager1"_s, u"org.freedesktop.FileManager1"_s, u"ShowItems"_s);
    // ShowItems takes a list of URIs and a startup id, left empty here.
    call << QStringList { QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded) } << QString();
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, callTimeoutMs), this);
    // With this as context, a reply after the revealer's destruction calls nothing.
    connect(
        watcher, &QDBusPendingCallWatcher::finished, this, [this, absolute](QDBusPendingCallWatcher *done) {
            done->deleteLater();
            if (done->isError())
                openContainingFolder(absolute);
        });
}

void FileRevealer::openContainingFolder(const QString &path)
{
    // Only a folder: a path like /a/b.desktop/c would otherwise open the file /a/b.desktop.
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (folder.isDir() && m_openFolder)
        m_openFolder(QUrl::fromLocalFile(folder.absoluteFilePath()));
}
