#pragma once

#include "XStack.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>

// The rest of the main, after benchmark::Initialize, of a benchmark program that runs the real
// program on a private X session: starts the session, points `stack` at it, calls `makeData` under
// an offscreen QGuiApplication (QImage and QPainter need one; with `applyToThisProcess` the
// session's environment is taken first), then runs the benchmarks. 1 when the session does not
// start.
inline int runOnXSession(char **argv, XStack *&stack, const XStack::Options &options,
    bool applyToThisProcess, const std::function<void()> &makeData)
{
    XStack session(options);
    if (!session.isRunning()) {
        std::fprintf(stderr, "no X session: %s\n", qPrintable(session.error()));
        return 1;
    }
    stack = &session;
    {
        int noArgc = 1;
        char *noArgv[] = { argv[0], nullptr };
        if (applyToThisProcess)
            session.applyToThisProcess();
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication maker(noArgc, noArgv);
        makeData();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    stack = nullptr;
    return 0;
}
