// The annotation editor in the running program, on a private Xvfb with openbox:
// - Ctrl+E on a 1920×1080 picture clip to the editor window's first frame; goal under 100 ms;
// - one drag step on a canvas holding 200 annotations, from the pointer's motion to the next
//   frame; goal under 4 ms;
// - Save of a 3840×2160 picture with 50 annotations, from the request to the clip in the
//   history; goal under 400 ms;
// - the whole program's memory (PSS) with the editor open on the 1920×1080 picture; goal under
//   60 MB.
//
// The timings run in child processes (this binary with --child), each a composition root built as
// the program builds it, driven through XTEST like a real keyboard and mouse; a fresh child per
// opening keeps the first opening honest. The memory is the real quillbox binary's, from
// /proc/PID/smaps_rollup. Figures are printed, never asserted.

#include "AnnotationCanvas.h"
#include "AnnotationSession.h"
#include "ChildDriver.h"
#include "ClipItem.h"
#include "ClipboardApp.h"
#include "EditorController.h"
#include "EditorModel.h"
#include "EditorWindow.h"
#include "FloatingPanel.h"
#include "HeapPolicy.h"
#include "HistoryViewModel.h"
#include "PictureHistory.h"
#include "ProcessMemory.h"
#include "ProgramWindows.h"
#include "XBenchMain.h"
#include "XStack.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QQuickItem>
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
QTemporaryDir *hdData = nullptr;
QTemporaryDir *uhdData = nullptr;

QProcessEnvironment environmentFor(const QTemporaryDir &data)
{
    QProcessEnvironment env = stack->environment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    return env;
}

// Runs a child for `mode`; the numbers it prints on lines starting with `mode`.
QList<double> measure(const char *mode, const QTemporaryDir &data)
{
    QProcess child;
    child.setProcessEnvironment(environmentFor(data));
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
        { QStringLiteral("--child"), QString::fromLatin1(mode) });
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        return {};
    }
    QList<double> values;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith(QByteArray(mode) + ' '))
            values.append(line.mid(qstrlen(mode) + 1).toDouble());
    }
    return values;
}

void reportTimes(benchmark::State &state, const QList<double> &times)
{
    if (times.isEmpty()) {
        state.SkipWithError("the child measured nothing");
        return;
    }
    qsizetype next = 0;
    double worst = 0;
    for (auto _ : state) {
        const double ms = times.at(next++ % times.size());
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["worst_ms"] = worst;
}

void BM_EditorFirstFrameAfterCtrlE(benchmark::State &state)
{
    QList<double> times;
    for (int i = 0; i < 5; ++i)
        times += measure("open", *hdData);
    reportTimes(state, times);
}
BENCHMARK(BM_EditorFirstFrameAfterCtrlE)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_EditorDragStepWith200Annotations(benchmark::State &state)
{
    reportTimes(state, measure("drag", *hdData));
}
BENCHMARK(BM_EditorDragStepWith200Annotations)
    ->UseManualTime()
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);

void BM_EditorSave4KWith50Annotations(benchmark::State &state)
{
    reportTimes(state, measure("save", *uhdData));
}
BENCHMARK(BM_EditorSave4KWith50Annotations)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ProgramMemoryWithTheEditorOpen(benchmark::State &state)
{
    for (auto _ : state) {
        QProcessEnvironment env = environmentFor(*hdData);
        env.insert(QStringLiteral("CLIPBOARD_SHOW_PANEL"), QString());
        QProcess *quillbox = stack->start(quillboxPath, {}, env);
        QThread::msleep(1500);
        stack->run(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("ctrl+e") });
        const bool shown = XStack::waitFor([] { return isEditorShown(*stack); }, 5000);
        if (!quillbox || !shown) {
            state.SkipWithError("the editor did not open");
            return;
        }
        QThread::msleep(2000);
        reportMemory(state, quillbox->processId());
        stack->stop(quillbox);
    }
}
BENCHMARK(BM_ProgramMemoryWithTheEditorOpen)->Iterations(1)->Unit(benchmark::kMillisecond);

// --- The children

class Fake
{
public:
    Fake()
        : m_connection(xcb_connect(nullptr, nullptr))
        , m_symbols(xcb_key_symbols_alloc(m_connection))
    { }
    ~Fake()
    {
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }
    void chord(std::initializer_list<xcb_keysym_t> keysyms) { typeChord(m_connection, m_symbols, keysyms); }
    void moveTo(QPoint p)
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        xcb_test_fake_input(
            m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, qint16(p.x()), qint16(p.y()), 0);
        xcb_flush(m_connection);
    }
    void button(bool press)
    {
        xcb_test_fake_input(m_connection, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME,
            XCB_NONE, 0, 0, 0);
        xcb_flush(m_connection);
    }

private:
    xcb_connection_t *m_connection;
    xcb_key_symbols_t *m_symbols;
};

// Opens the panel, then the editor with Ctrl+E; the milliseconds from the key to the first frame.
double openEditor(ClipboardApp &app, Fake &fake)
{
    app.show();
    bool panelSwapped = false;
    QObject::connect(app.panel(), &QQuickWindow::frameSwapped, app.panel(), [&] { panelSwapped = true; });
    processUntil([&] { return panelSwapped; }, 5000);
    processUntil([] { return false; }, 400);
    bool swapped = false;
    EditorWindow *editor = app.editorWindow();
    const QMetaObject::Connection connection
        = QObject::connect(editor, &QQuickWindow::frameSwapped, editor, [&] { swapped = true; });
    QElapsedTimer timer;
    timer.start();
    fake.chord({ XK_Control_L, XK_e });
    if (!processUntil([&] { return swapped; }, 5000))
        return -1;
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    QObject::disconnect(connection);
    return ms;
}

// Annotations spread over the picture: arrows, rectangles, highlights and counters.
void annotate(EditorModel &model, int count)
{
    model.notifyWillChange();
    model.lifecycle().edit([count](AnnotationSession &session) {
        const QSizeF size = session.pictureBounds().size();
        const AnnotationTool tools[] = { AnnotationTool::Arrow, AnnotationTool::Rectangle,
            AnnotationTool::Highlighter, AnnotationTool::Counter };
        for (int i = 0; i < count; ++i) {
            const QPointF at(
                (i * 97) % int(size.width() - 200) + 50, (i * 61) % int(size.height() - 200) + 50);
            session.chooseTool(tools[i % 4]);
            if (tools[i % 4] == AnnotationTool::Counter)
                session.place(at);
            else
                session.place(at, at + QPointF(120, 80));
        }
        session.chooseTool(AnnotationTool::Arrow);
        session.select(QPointF(-10, -10), 1);
    });
}

int childMain(int argc, char **argv, const QByteArray &mode)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Quillbox"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillbox"));
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // As the program's main() does.
    HeapPolicy::returnLargeBlocks();
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ClipboardApp clipboardApp;
    processUntil([] { return false; }, 500);
    Fake fake;

    const double open = openEditor(clipboardApp, fake);
    if (open < 0)
        return 1;
    if (mode == "open") {
        std::printf("open %.3f\n", open);
        return 0;
    }
    EditorModel &model = clipboardApp.editor()->model();
    processUntil([] { return false; }, 300);

    if (mode == "drag") {
        annotate(model, 200);
        EditorWindow *editor = clipboardApp.editorWindow();
        processUntil([] { return false; }, 300);
        bool swapped = false;
        QObject::connect(editor, &QQuickWindow::frameSwapped, editor, [&] { swapped = true; });
        QQuickItem *canvas = editor->view()->findChild<AnnotationCanvas *>(QStringLiteral("canvas"));
        const QPoint start = editor->mapToGlobal(canvas->mapToScene(QPointF(100, 100)).toPoint());
        fake.moveTo(start);
        fake.button(true);
        processUntil([] { return false; }, 100);
        for (int step = 1; step <= 60; ++step) {
            swapped = false;
            QElapsedTimer timer;
            timer.start();
            fake.moveTo(start + QPoint(step * 5, step * 3));
            if (!processUntil([&] { return swapped; }, 2000))
                return 1;
            std::printf("drag %.3f\n", double(timer.nsecsElapsed()) / 1e6);
        }
        fake.button(false);
        return 0;
    }

    if (mode == "save") {
        for (int i = 0; i < 3; ++i) {
            annotate(model, 50);
            processUntil([] { return false; }, 200);
            HistoryViewModel *history = clipboardApp.viewModel();
            const QString before = history->items().first().content;
            QElapsedTimer timer;
            timer.start();
            clipboardApp.editor()->finish(EditorExit::Save);
            if (!processUntil([&] { return history->items().first().content != before; }, 10000))
                return 1;
            std::printf("save %.3f\n", double(timer.nsecsElapsed()) / 1e6);
            std::fflush(stdout);
            // The panel reopened on the result; the next round annotates that picture.
            processUntil([] { return false; }, 300);
            if (openEditor(clipboardApp, fake) < 0)
                return 1;
            processUntil([] { return false; }, 300);
        }
        return 0;
    }
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "--child") == 0)
        return childMain(argc, argv, argv[2]);

    benchmark::Initialize(&argc, argv);
    XStack::Options options;
    options.tray = false;
    // The pictures are made before the children.
    QTemporaryDir hd;
    QTemporaryDir uhd;
    hdData = &hd;
    uhdData = &uhd;
    return runOnXSession(argv, stack, options, true, [&] {
        writePictureHistory(hd.path(), { screenshotPng(1920, 1080) });
        writePictureHistory(uhd.path(), { screenshotPng(3840, 2160) });
    });
}
