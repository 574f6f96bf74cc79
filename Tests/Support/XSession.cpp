/*
 * Waits for a child program by pumping this process's events, so a child that asks this process
 * for something gets its answer instead of blocking until the timeout.
 */
#include "XSession.h"

#include "XStack.h"

#include <QProcess>

QByteArray runServing(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(session().environment());
    process.start(program, arguments);
    if (!process.waitForStarted(5000))
        return {};
    if (!processUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    return process.readAllStandardOutput();
}
