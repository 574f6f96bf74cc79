// Window queries and activation against openbox on the private X session.

#include "CaptureXSupport.h"
#include "QtPrinters.h"
#include "X11Windows.h"
#include "XStack.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

const QString concealedCopyPath = QStringLiteral(CONCEALED_COPY_PATH);

// A window of the helper program with the given WM_CLASS class, active once this returns.
QProcess *probeWindow(const QString &className)
{
    QProcess *probe = captureSession().start(concealedCopyPath, { QStringLiteral("--window"), className });
    if (!probe || !processUntil([&] { return probe->canReadLine(); }, 10000))
        return nullptr;
    return probe->readLine() == "ready\n" ? probe : nullptr;
}

} // namespace

TEST(X11WindowsXTest, ReportsAndActivatesWindows)
{
    const X11Windows windows;
    ASSERT_TRUE(windows.isAvailable());

    QProcess *first = probeWindow(QStringLiteral("FirstProbe"));
    ASSERT_TRUE(first);
    const auto firstWindow = windows.activeWindow();
    ASSERT_TRUE(firstWindow);
    const auto wmClass = windows.wmClass(*firstWindow);
    ASSERT_TRUE(wmClass);
    EXPECT_EQ(wmClass->className, QStringLiteral("FirstProbe"));
    EXPECT_EQ(wmClass->instance, QStringLiteral("concealed_copy"));
    EXPECT_EQ(windows.pid(*firstWindow), first->processId());

    QProcess *second = probeWindow(QStringLiteral("SecondProbe"));
    ASSERT_TRUE(second);
    const auto secondWindow = windows.activeWindow();
    ASSERT_TRUE(secondWindow);
    EXPECT_NE(*secondWindow, *firstWindow);

    EXPECT_TRUE(windows.activate(*firstWindow));
    EXPECT_TRUE(processUntil([&] { return windows.activeWindow() == firstWindow; }, 3000));

    // A window that is gone has no class.
    captureSession().stop(second);
    EXPECT_FALSE(windows.wmClass(*secondWindow));
    captureSession().stop(first);
}
