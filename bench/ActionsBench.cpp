// The smart-action runner's slow effects. Text recognition of a 1280×800 screenshot with text,
// from perform() to the toast, engine start included (goal: under 400 ms); the QR code of a
// 2000-character text with its PNG encoding, all on the main thread (goal: under 5 ms).

#include "HistoryStore.h"
#include "HistoryViewModel.h"
#include "QrMaker.h"
#include "SmartActionRunner.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// A window of a text editor on a desktop: a title bar, a side bar of file names and a page of
// text in the desktop's usual sizes.
QImage screenshot()
{
    QImage shot(1280, 800, QImage::Format_RGB32);
    shot.fill(QColor(0x3a, 0x3f, 0x4b));
    QPainter painter(&shot);
    // The window covers x 60 to 1220 and y 40 to 760. The title bar is 36 px high and ends at 76,
    // where the side bar starts; 76 + 684 gives the window's bottom edge again.
    painter.fillRect(60, 40, 1160, 720, QColor(0xfa, 0xfa, 0xfa));
    painter.fillRect(60, 40, 1160, 36, QColor(0xe4, 0xe4, 0xe7));
    painter.fillRect(60, 76, 240, 684, QColor(0xf0, 0xf0, 0xf2));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    painter.setFont(font);
    painter.setPen(QColor(0x20, 0x20, 0x24));
    painter.drawText(540, 63, QStringLiteral("release-notes.txt — Text Editor"));
    const QStringList files { QStringLiteral("README.md"), QStringLiteral("release-notes.txt"),
        QStringLiteral("budget 2026.ods"), QStringLiteral("meeting minutes.odt"), QStringLiteral("todo.txt"),
        QStringLiteral("photos"), QStringLiteral("invoices") };
    for (int i = 0; i < files.size(); ++i)
        painter.drawText(84, 110 + i * 28, files.at(i));
    const QStringList lines { QStringLiteral("Release notes for version 2.4"),
        QStringLiteral("The history panel now opens in under twenty milliseconds on a warm start."),
        QStringLiteral("Pictures copied from the browser keep their colour profile and resolution."),
        QStringLiteral("Searching ignores accents, so cafe finds every cafe in the history."),
        QStringLiteral("Pinned clips stay at the top and are never removed by the size limit."),
        QStringLiteral("Smart actions can make a QR code of any link or short text."),
        QStringLiteral("Known issues: the tray icon may not appear on some desktops."),
        QStringLiteral("Please report problems with the steps that show them.") };
    // Text starts at 340, clear of the side bar that ends at 300. The eighth line has its baseline
    // at 120 + 7 * 34 = 358, well inside the page.
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(340, 120 + i * 34, lines.at(i));
    return shot;
}

// Gives a SmartActionRunner what it needs outside the program: a store in a temporary folder, a
// view model over it, and services that only record. Written text is dropped, of a PNG just the
// size is kept, and the toast stays for the benchmark to read. The services capture `this`, so the
// object has to stay where it was built.
class RunnerBench
{
public:
    RunnerBench()
    {
        store = std::make_unique<JSONHistoryStore>(
            dir.filePath(QStringLiteral("history.json")), 500, std::chrono::milliseconds(1000));
        viewModel = std::make_unique<HistoryViewModel>(*store, PanelServices {});
        RunnerServices services;
        services.writeText = [](const QString &) {};
        services.writePng = [this](const QByteArray &png) { pngBytes = png.size(); };
        services.showToast = [this](const QString &text) { toast = text; };
        runner = std::make_unique<SmartActionRunner>(services);
    }

    // Members are destroyed in reverse order: the runner first, then the view model, then the
    // store it refers to, and the folder last.
    QTemporaryDir dir;
    std::unique_ptr<JSONHistoryStore> store;
    std::unique_ptr<HistoryViewModel> viewModel;
    std::unique_ptr<SmartActionRunner> runner;
    QString toast;
    qsizetype pngBytes = 0;
};

// The picture is drawn and saved before the loop, so neither is timed; the effect gets only the
// file's path.
void recognizeScreenshot(benchmark::State &state)
{
    RunnerBench bench;
    const QString path = bench.dir.filePath(QStringLiteral("screenshot.png"));
    screenshot().save(path);
    for (auto _ : state) {
        // Emptied before perform(), or the wait below would end at once on the previous round's
        // toast.
        bench.toast.clear();
        bench.runner->perform({ SmartActionEffect::Kind::RecognizeText, path }, *bench.viewModel);
        // Sleeps until an event arrives instead of spinning, which leaves the processor to the
        // recognition. Any toast ends the wait, whatever it says; the check after the loop tells
        // success from failure.
        while (bench.toast.isEmpty())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (!bench.toast.startsWith(QLatin1String("Copied ")))
        state.SkipWithError(qPrintable(bench.toast));
    state.SetLabel(bench.toast.toStdString());
}
// This thread sleeps during much of the wait, so its CPU time would say little; real time covers
// the whole way to the toast. The count is fixed at eight rounds instead of being chosen by the
// library.
BENCHMARK(recognizeScreenshot)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

// Numbered words, cut to exactly 2000 characters. word0 to word99 with their spaces take 60 + 630
// = 690, and 164 more of 8 each reach 2002, so the cut leaves "word26" of word263 at the end.
const QString longText = [] {
    QString text;
    for (int i = 0; text.size() < 2000; ++i)
        text += QStringLiteral("word%1 ").arg(i);
    return text.left(2000);
}();

// Unlike the recognition, no events are processed here, so the time covers just what perform()
// does before it returns. The label shows the preview size and PNG size left by the last round.
void qrCodeOfLongText(benchmark::State &state)
{
    RunnerBench bench;
    for (auto _ : state)
        bench.runner->perform({ SmartActionEffect::Kind::CopyQRCode, longText }, *bench.viewModel);
    state.SetLabel(QStringLiteral("%1 × %2 px, %3 bytes of PNG")
                       .arg(bench.viewModel->qrPreview().width())
                       .arg(bench.viewModel->qrPreview().height())
                       .arg(bench.pngBytes)
                       .toStdString());
}
BENCHMARK(qrCodeOfLongText)->Unit(benchmark::kMillisecond);

// The symbol alone, without the PNG.
void qrPictureOfLongText(benchmark::State &state)
{
    // The text is plain ASCII, so its 2000 characters become 2000 bytes. The conversion stays
    // outside the timed loop.
    const QByteArray bytes = longText.toUtf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(QrMaker::picture(bytes));
}
BENCHMARK(qrPictureOfLongText)->Unit(benchmark::kMillisecond);

}

int main(int argc, char **argv)
{
    // The platform plug-in is chosen when the application object is constructed, so the variable
    // must be set before it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
