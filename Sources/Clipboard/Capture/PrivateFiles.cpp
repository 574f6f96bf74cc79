#include "PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool PrivateFiles::makeFolder(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    const QString absolute = info.absoluteFilePath();
    const QString parent = QFileInfo(absolute).path();
    if (parent != absolute && !makeFolder(parent))
        return false;
    // Another process may create it between the check and here.
    return QDir().mkdir(absolute, folderPermissions) || QFileInfo(absolute).isDir();
}

bool PrivateFiles::restrictFolder(const QString &path)
{
    const QFileInfo info(path);
    // A link is not followed: what it points at is not the program's to change.
    if (!info.isDir() || info.isSymLink())
        return false;
    return QFile::setPermissions(path, folderPermissions);
}
