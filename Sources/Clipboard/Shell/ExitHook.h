#pragma once

#include <QtGlobal>
#include <functional>

// Runs a callback when the process ends through exit() while the hook exists, instead of through
// the event loop's quit: Qt's X11 plugin calls exit(1) as soon as the connection to the X server
// breaks (the session ended, or the server died), and nothing that runs at quit runs then. The
// callback runs at most once, and only when exit() is called on the thread that made the hook.
// One instance per process.
class ExitHook final
{
public:
    explicit ExitHook(std::function<void()> atExit);
    ~ExitHook();

    Q_DISABLE_COPY_MOVE(ExitHook)
};
