#pragma once

#include <QByteArray>
#include <QString>

class QFile;

// Reading the program's own files only when they are what they should be: regular files. A named
// pipe would block the reader until some writer came, a device would never end; both are
// refused without waiting.
namespace RegularFiles {

// The largest history file read: far above any real one (500 clips of 50 MB texts).
inline constexpr qint64 historyLimit = qint64(64) << 30;

enum class Status {
    Read,
    // Nothing at the path (a dangling link included).
    Missing,
    // Not a regular file after following links, larger than allowed, or failing to read.
    Unreadable,
};

struct Contents
{
    Status status;
    QByteArray bytes;
};

// Opens `path` read-only when it is a regular file (links followed), without blocking on
// anything else; false, with `file` left closed, otherwise.
bool open(QFile &file, const QString &path);

// The whole file, when it is a regular file of at most `maxSize` bytes.
Contents read(const QString &path, qint64 maxSize);

}
