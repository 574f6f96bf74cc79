#include "PasteXTestSupport.h"
#include "XStack.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <cstdio>
#include <gtest/gtest.h>

namespace {
XStack *sessionStack = nullptr;
}

XStack &session()
{
    return *sessionStack;
}

// The hot key and the panel's grabs on a private X session with a window manager.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    XStack::Options options;
    options.tray = false;
    XStack stack(options);
    if (!stack.isRunning()) {
        std::fprintf(stderr, "no X session: %s\n", qPrintable(stack.error()));
        return 1;
    }
    stack.applyToThisProcess();
    sessionStack = &stack;

    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
