#include "HistoryLock.h"

#include "PrivateFiles.h"

#include <QDir>

HistoryLock::HistoryLock(const QString &folder)
    : m_folder(folder)
    , m_file(QDir(folder).filePath(QString::fromLatin1(fileName)))
{
    // Held for the whole run: a lock is stale only when its process is gone, never by its age.
    m_file.setStaleLockTime(0);
}

HistoryLock::Claim HistoryLock::claim()
{
    PrivateFiles::makeFolder(m_folder);
    if (m_file.tryLock(0))
        return Claim::Held;
    return m_file.error() == QLockFile::LockFailedError ? Claim::HeldElsewhere : Claim::Unavailable;
}

HistoryLock::Holder HistoryLock::holder() const
{
    Holder holder;
    QString application;
    m_file.getLockInfo(&holder.pid, &holder.host, &application);
    return holder;
}
