#include "XSession.h"
#include "XStack.h"

#include <QApplication>
#include <QQuickWindow>
#include <cstdio>
#include <gtest/gtest.h>

// The main of every X test binary: one X session for the whole process (one test per process
// under ctest), with openbox, and with trayer where the target defines QUILLBOX_X_TRAY=1.
#ifndef QUILLBOX_X_TRAY
#define QUILLBOX_X_TRAY 0
#endif

namespace {
XStack *sessionStack = nullptr;
}

XStack &session()
{
    return *sessionStack;
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    XStack::Options options;
    options.tray = QUILLBOX_X_TRAY;
    XStack stack(options);
    if (!stack.isRunning()) {
        std::fprintf(stderr, "no X session: %s\n", qPrintable(stack.error()));
        return 1;
    }
    stack.applyToThisProcess();
    sessionStack = &stack;

    // Rendered pixels are then the same on every machine, with or without GL.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
