// The running program on a private Xvfb with openbox and trayer, over a history of 500 clips of
// which 50 are pictures:
// - the time from the hot key to the panel's first frame, for the first opening of a fresh
//   process and for later (warm) openings; goals: under 110 ms first, under 40 ms warm;
// - the program's memory (PSS) when idle after the panel was shown once; goal: under 60 MB.
//
// Each opening runs in a child process (this binary with --child): it builds the composition root
// as the program does, presses Shift+Super+V through XTEST like a real keyboard, and takes the time
// until the panel window's first frameSwapped, that is until the software renderer has drawn the
// whole panel and flushed it to the X window. A fresh child per sample keeps the first opening
// honest (no QML type, glyph or pixmap cache of an earlier opening); the X server's own key
// delivery and the hot key's queued call are part of the time. The memory is that of the real
// quillbox binary, read from /proc/PID/smaps_rollup. Figures are printed, never asserted.

#include "ChildDriver.h"
#include "ClipboardApp.h"
#include "FloatingPanel.h"
#include "HeapPolicy.h"
#include "PictureHistory.h"
#include "ProcessMemory.h"
#include "ProgramWindows.h"
#include "StatusItemController.h"
#include "XBenchMain.h"
#include "XStack.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QThread>
#include <X11/keysym.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

namespace {

const QString quillboxPath = QStringLiteral(QUILLBOX_PATH);

XStack *stack = nullptr;
QTemporaryDir *dataHome = nullptr;

QProcessEnvironment childEnvironment()
{
    QProcessEnvironment env = stack->environment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome->path());
    return env;
}

QString selfPath()
{
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

// Runs a child with `openings` openings; the milliseconds of each, in order.
QList<double> measureOpenings(int openings)
{
    QProcess child;
    child.setProcessEnvironment(childEnvironment());
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(selfPath(), { QStringLiteral("--child"), QString::number(openings) });
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        return {};
    }
    QList<double> times;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith("open "))
            times.append(line.mid(5).toDouble());
    }
    return times;
}

void BM_PanelFirstOpening(benchmark::State &state)
{
    for (auto _ : state) {
        const QList<double> times = measureOpenings(1);
        if (times.isEmpty()) {
            state.SkipWithError("the child measured nothing");
            return;
        }
        state.SetIterationTime(times.first() / 1000.0);
    }
}
BENCHMARK(BM_PanelFirstOpening)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_PanelWarmOpening(benchmark::State &state)
{
    constexpr int warm = 30;
    QList<double> times = measureOpenings(warm + 1);
    if (times.size() != warm + 1) {
        state.SkipWithError("the child measured too little");
        return;
    }
    times.removeFirst();
    qsizetype next = 0;
    double worst = 0;
    for (auto _ : state) {
        worst = std::max(worst, times.at(next));
        state.SetIterationTime(times.at(next++) / 1000.0);
    }
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_PanelWarmOpening)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

// --- The real program's memory

void BM_IdleMemoryAfterOneOpening(benchmark::State &state)
{
    for (auto _ : state) {
        QProcessEnvironment env = childEnvironment();
        env.insert(QStringLiteral("CLIPBOARD_SHOW_PANEL"), QString());
        QProcess *quillbox = stack->start(quillboxPath, {}, env);
        if (!quillbox || !XStack::waitFor([] { return isPanelShown(*stack); }, 10000)) {
            state.SkipWithError("the panel did not open");
            return;
        }
        // Let the first frame's thumbnails arrive, then close as the user would.
        QThread::msleep(1000);
        stack->run(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("Escape") });
        XStack::waitFor([] { return !isPanelShown(*stack); }, 5000);
        QThread::msleep(3000);
        reportMemory(state, quillbox->processId());
        stack->stop(quillbox);
    }
}
BENCHMARK(BM_IdleMemoryAfterOneOpening)->Iterations(1)->Unit(benchmark::kMillisecond);

// --- The child: one composition root, `openings` hot-key presses

int childMain(int argc, char **argv, int openings)
{
    HeapPolicy::returnLargeBlocks();
    QCoreApplication::setOrganizationName(QStringLiteral("Quillbox"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillbox"));
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ClipboardApp clipboardApp;
    FloatingPanel *panel = clipboardApp.panel();
    // As placed under the tray icon.
    processUntil([&] { return clipboardApp.statusItem()->iconGeometry().isValid(); }, 5000);
    processUntil([] { return false; }, 300);

    xcb_connection_t *keyboard = xcb_connect(nullptr, nullptr);
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(keyboard);
    bool swapped = false;
    QObject::connect(panel, &QQuickWindow::frameSwapped, panel, [&] { swapped = true; });
    for (int i = 0; i < openings; ++i) {
        swapped = false;
        QElapsedTimer timer;
        timer.start();
        typeChord(keyboard, symbols, { XK_Shift_L, XK_Super_L, XK_v });
        if (!processUntil([&] { return swapped; }, 5000))
            return 1;
        std::printf("open %.3f\n", double(timer.nsecsElapsed()) / 1e6);
        std::fflush(stdout);
        // Let the entrance play out, close, and wait as a person between two openings would.
        processUntil([] { return false; }, 400);
        panel->hide();
        processUntil([] { return false; }, 200);
    }
    xcb_key_symbols_free(symbols);
    xcb_disconnect(keyboard);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "--child") == 0)
        return childMain(argc, argv, std::atoi(argv[2]));

    benchmark::Initialize(&argc, argv);
    // The pictures are made before the children.
    QTemporaryDir data;
    dataHome = &data;
    return runOnXSession(argv, stack, {}, true, [&] { writeMixedHistory(data.path()); });
}
