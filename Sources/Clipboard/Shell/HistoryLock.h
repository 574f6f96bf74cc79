#pragma once

#include <QLockFile>
#include <QString>

// The running program's hold on its history folder, so that two copies that cannot reach each
// other over the session bus (none at all, or one bus per desktop login of the user) never both
// write one history. A lock file in the folder, held until the process ends; QLockFile takes over
// a lock whose process is gone (a crash, kill -9, a reboot). GUI thread, before the history is read.
class HistoryLock
{
public:
    enum class Claim {
        // This process holds the lock.
        Held,
        // Another process holds it: see holder().
        HeldElsewhere,
        // No lock file can be made there (a read-only folder, say): nothing to guard against.
        Unavailable,
    };

    struct Holder
    {
        qint64 pid = 0;
        QString host;
    };

    static constexpr auto fileName = "quillbox.lock";

    // `folder` is the history's folder; it is made when missing.
    explicit HistoryLock(const QString &folder);

    Claim claim();
    // The process that holds the lock, as its lock file names it.
    Holder holder() const;

private:
    QString m_folder;
    QLockFile m_file;
};
