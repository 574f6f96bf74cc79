/*
 * Streams an open device into a newly created file, trying numbered names in turn. The name check
 * is only a first filter: the exclusive open claims the name, and the source is not read before it
 * succeeds. After that a failure ends the copy, since bytes already consumed could not be replayed
 * under another name.
 */
#include "DesktopCopier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Past this many taken names the folder is taken for broken.
constexpr int maxAttempts = 10000;
constexpr qint64 chunkBytes = 1024 * 1024;

bool isTaken(const QString &path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one, which still occupies the name.
    return info.exists() || info.isSymLink();
}

bool copyBytes(QIODevice &from, QFile &to)
{
    QByteArray chunk(chunkBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 got = from.read(chunk.data(), chunk.size());
        if (got < 0)
            return false;
        // Flushing here reports a failed buffered write while the caller can still remove the
        // file.
        if (got == 0)
            return to.flush();
        if (to.write(chunk.constData(), got) != got)
            return false;
    }
}

}

QString DesktopCopier::desktopFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString DesktopCopier::numberedName(const QString &fileName, int n)
{
    if (n <= 1)
        return fileName;
    // Only the last extension moves behind the number; a leading dot starts no extension.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString number = QString::number(n);
    // ".profile" (dot 0) gives ".profile 2", and "notes." gives "notes. 2".
    if (dot <= 0 || dot == fileName.size() - 1)
        return fileName + u' ' + number;
    return fileName.first(dot) + u' ' + number + fileName.sliced(dot);
}

std::optional<QString> DesktopCopier::copy(
    QIODevice &source, const QString &fileName, const QString &folder, const Exists &exists)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return std::nullopt;
    const QDir desktop(folder);
    for (int n = 1; n <= maxAttempts; ++n) {
        const QString path = desktop.filePath(numberedName(fileName, n));
        if (exists ? exists(path) : isTaken(path))
            continue;
        // NewOnly creates the file or fails, atomically, with the mode the umask gives.
        QFile to(path);
        if (!to.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // A name taken since the check moves on to the next number; other open failures end
            // the copy.
            if (isTaken(path))
                continue;
            return std::nullopt;
        }
        if (!copyBytes(source, to)) {
            to.remove();
            return std::nullopt;
        }
        return path;
    }
    return std::nullopt;
}
