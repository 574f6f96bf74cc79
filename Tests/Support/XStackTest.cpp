/*
 * Checks XStack by running xdpyinfo inside the session it starts: with the default options XTEST
 * and a 1280x800 screen must show up, with xtest off the extension must be missing.
 */
#include "XStack.h"

#include <QProcess>
#include <gtest/gtest.h>

TEST(XStack, StartsServerWindowManagerAndTray)
{
    XStack stack;
    ASSERT_TRUE(stack.isRunning()) << stack.error().toStdString();
    EXPECT_TRUE(stack.display().startsWith(QLatin1Char(':')));
    // Starts at -1 so that a code that was never set cannot pass for exit code 0.
    int code = -1;
    const QString info = stack.run(QStringLiteral("xdpyinfo"), {}, 5000, &code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(info.contains(QLatin1String("XTEST")));
    EXPECT_TRUE(info.contains(QLatin1String("1280x800")));
}

TEST(XStack, WithoutXTest)
{
    XStack::Options options;
    options.windowManager = false;
    options.tray = false;
    options.xtest = false;
    XStack stack(options);
    ASSERT_TRUE(stack.isRunning()) << stack.error().toStdString();
    EXPECT_FALSE(stack.run(QStringLiteral("xdpyinfo"), {}).contains(QLatin1String("XTEST")));
}
