/*
 * Hosts the tests on one X session. main() starts it, applies it to this process, publishes it
 * through a file-level pointer and only then creates the QApplication and runs the tests. The
 * helpers reach the session through that pointer, so they work only after main() has set it.
 */
#include "CaptureXSupport.h"
#include "XStack.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <gtest/gtest.h>

namespace {
XStack *sessionStack = nullptr;
}

XStack &captureSession()
{
    return *sessionStack;
}

bool processUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

QByteArray runServing(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(captureSession().environment());
    process.start(program, arguments);
    if (!process.waitForStarted(5000))
        return {};
    // A blocking waitForFinished() would stop this thread's event loop, and a program asking this
    // process for the clipboard would get no answer.
    if (!processUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    return process.readAllStandardOutput();
}

// One X session for the whole binary (one test per process under ctest); the application object
// lives on it from start to end.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no X server, so it ends before one is started.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    XStack::Options options;
    options.tray = false;
    XStack stack(options);
    if (!stack.isRunning()) {
        std::fprintf(stderr, "no X session: %s\n", qPrintable(stack.error()));
        return 1;
    }
    // The QApplication connects to its display when constructed, so this has to come first.
    // Declared after the stack, it is also destroyed before it, while the server still runs.
    stack.applyToThisProcess();
    sessionStack = &stack;

    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
