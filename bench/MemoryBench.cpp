// The real program's memory on a private Xvfb (1680 × 1050, openbox), in MB as steadyMegabytes()
// counts it (PSS, Qt's libraries in full):
// - the editor opened with Ctrl+E on a 1920 × 1080 picture from the panel: what the open editor
//   adds (goal: at most 18 MB, the decoded picture, one canvas-sized bitmap and the window's
//   buffer), what stays 5 s after Escape closed it (goal: within 3 MB of before) and what ten more
//   openings and closings add (goal: nothing);
// - the panel's preview after each of 50 pictures (1920 × 1080) was shown once: what browsing
//   them added after the first one was shown (goal: at most 32 MiB of decoded pictures).
// Keys are typed with xdotool through XTEST, as a real keyboard types them; the waits for settling
// are generous, since the machine may be busy. Figures are printed, never asserted.

#include "PictureHistory.h"
#include "ProcessMemory.h"
#include "ProgramWindows.h"
#include "XBenchMain.h"
#include "XStack.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

namespace {

const QString quillboxPath = QStringLiteral(QUILLBOX_PATH);

XStack *stack = nullptr;
QTemporaryDir *onePicture = nullptr;
QTemporaryDir *fiftyPictures = nullptr;

void key(const QString &keys)
{
    stack->run(QStringLiteral("xdotool"), { QStringLiteral("key"), keys });
}

// The program on `data` with the panel shown at start, once the panel is on screen; null when it
// did not show.
QProcess *startWithPanel(const QTemporaryDir &data)
{
    QProcessEnvironment env = stack->environment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    env.insert(QStringLiteral("CLIPBOARD_SHOW_PANEL"), QString());
    QProcess *quillbox = stack->start(quillboxPath, {}, env);
    if (!quillbox || !XStack::waitFor([] { return isPanelShown(*stack); }, 10000))
        return nullptr;
    return quillbox;
}

bool openEditor()
{
    key(QStringLiteral("ctrl+e"));
    return XStack::waitFor([] { return isEditorShown(*stack) && !isPanelShown(*stack); }, 10000);
}

// Escape on an unchanged picture closes the editor and brings the panel back.
bool closeEditor()
{
    key(QStringLiteral("Escape"));
    return XStack::waitFor([] { return !isEditorShown(*stack) && isPanelShown(*stack); }, 10000);
}

void BM_EditorOpenAndClosed(benchmark::State &state)
{
    for (auto _ : state) {
        QProcess *quillbox = startWithPanel(*onePicture);
        if (!quillbox) {
            state.SkipWithError("the panel did not open");
            return;
        }
        const qint64 pid = quillbox->processId();
        // The panel shows the picture's preview.
        QThread::msleep(3000);
        const double before = steadyMegabytes(pid);
        if (!openEditor()) {
            state.SkipWithError("the editor did not open");
            return;
        }
        QThread::msleep(3000);
        const double open = steadyMegabytes(pid);
        if (!closeEditor()) {
            state.SkipWithError("the editor did not close");
            return;
        }
        QThread::msleep(5000);
        const double closed = steadyMegabytes(pid);
        for (int i = 0; i < 10; ++i) {
            if (!openEditor() || (QThread::msleep(1000), !closeEditor())) {
                state.SkipWithError("an opening or closing failed");
                return;
            }
            QThread::msleep(1000);
        }
        QThread::msleep(5000);
        const double afterTen = steadyMegabytes(pid);
        state.counters["before_MB"] = before;
        state.counters["open_adds_MB"] = open - before;
        state.counters["closed_keeps_MB"] = closed - before;
        state.counters["ten_more_add_MB"] = afterTen - closed;
        stack->stop(quillbox);
    }
}
BENCHMARK(BM_EditorOpenAndClosed)->Iterations(1)->Unit(benchmark::kSecond);

void BM_PreviewOfFiftyPictures(benchmark::State &state)
{
    for (auto _ : state) {
        QProcess *quillbox = startWithPanel(*fiftyPictures);
        if (!quillbox) {
            state.SkipWithError("the panel did not open");
            return;
        }
        const qint64 pid = quillbox->processId();
        QThread::msleep(3000);
        const double first = steadyMegabytes(pid);
        // Down selects the next clip; each preview is decoded well within the pause.
        for (int i = 1; i < 50; ++i) {
            key(QStringLiteral("Down"));
            QThread::msleep(600);
        }
        QThread::msleep(3000);
        const double last = steadyMegabytes(pid);
        state.counters["first_MB"] = first;
        state.counters["browsing_adds_MB"] = last - first;
        stack->stop(quillbox);
    }
}
BENCHMARK(BM_PreviewOfFiftyPictures)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    XStack::Options options;
    options.tray = false;
    options.screen = QStringLiteral("1680x1050x24");
    QTemporaryDir one;
    QTemporaryDir fifty;
    onePicture = &one;
    fiftyPictures = &fifty;
    return runOnXSession(argv, stack, options, false, [&] {
        writePictureHistory(one.path(), { screenshotPng(1920, 1080) });
        QList<QByteArray> pngs;
        for (int i = 0; i < 50; ++i)
            pngs.append(screenshotPng(1920, 1080, i));
        writePictureHistory(fifty.path(), pngs);
    });
}
