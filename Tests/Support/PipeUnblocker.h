#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

// A named pipe that nobody writes blocks whoever opens it for reading: after a grace period
// this opens and closes its writing end, so that a reader that waits gets an end of file and
// the test fails instead of hanging.
class PipeUnblocker
{
public:
    explicit PipeUnblocker(const QString &path)
        : m_thread([this, name = QFile::encodeName(path)] {
            for (int i = 0; i < 300 && !m_done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (m_done)
                return;
            m_neededUnblocking = true;
            const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        })
    { }
    // True when the reader had to be freed.
    bool finish()
    {
        m_done = true;
        m_thread.join();
        return m_neededUnblocking;
    }

private:
    std::atomic<bool> m_done = false;
    std::atomic<bool> m_neededUnblocking = false;
    std::thread m_thread;
};
