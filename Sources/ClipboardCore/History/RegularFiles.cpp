/*
 * Admits only regular files, checked by path and again on the open descriptor, and loads them
 * whole within a size limit.
 */
#include "RegularFiles.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isRegular(const struct stat &info)
{
    return S_ISREG(info.st_mode);
}

}

bool RegularFiles::open(QFile &file, const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info = {};
    // Checked before opening, since opening a device can itself do something.
    if (name.isEmpty() || ::stat(name.constData(), &info) != 0 || !isRegular(info))
        return false;
    // O_NONBLOCK: should the path have become a pipe since, the open returns at once.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The path may have been replaced since stat(), so the descriptor itself is checked;
    // O_NONBLOCK is then cleared so that later reads behave normally.
    if (::fstat(fd, &info) != 0 || !isRegular(info)
        || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

RegularFiles::Contents RegularFiles::read(const QString &path, qint64 maxSize)
{
    struct stat info = {};
    // Other stat() failures, such as a denied folder, fall through to open() and come back as
    // Unreadable, not Missing.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR))
        return { Status::Missing, {} };
    QFile file;
    if (!open(file, path) || file.size() > maxSize)
        return { Status::Unreadable, {} };
    QByteArray bytes = file.readAll();
    // readAll() returns whatever it got before an error, so a partial file is refused here.
    if (file.error() != QFileDevice::NoError)
        return { Status::Unreadable, {} };
    return { Status::Read, std::move(bytes) };
}
