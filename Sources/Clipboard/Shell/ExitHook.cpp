#include "ExitHook.h"

#include <QThread>
#include <cstdlib>
#include <utility>

namespace {

std::function<void()> pending;
QThread *owner = nullptr;

void runPending()
{
    // Nothing pending after a normal quit, and nothing that another thread may do.
    if (!pending || QThread::currentThread() != owner)
        return;
    // Taken out first: whatever the callback does, it cannot run twice.
    const std::function<void()> callback = std::exchange(pending, {});
    if (callback)
        callback();
}

}

ExitHook::ExitHook(std::function<void()> atExit)
{
    Q_ASSERT(!pending);
    // Registered now, after Qt's own exit-time clean-ups of everything used so far, so it runs
    // before them.
    static const bool registered = std::atexit(runPending) == 0;
    if (!registered)
        qWarning("Cannot watch the end of the process: the history may lose its last changes");
    pending = std::move(atExit);
    owner = QThread::currentThread();
}

ExitHook::~ExitHook()
{
    pending = {};
    owner = nullptr;
}
