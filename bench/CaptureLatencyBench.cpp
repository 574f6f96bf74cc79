// The time from another program's copy to its clip in the store, on a private Xvfb: the owner
// (Tests/App/Capture/UnrulyOwner.cpp, serving properly) takes the clipboard when told to, and the
// time runs until the watcher committed the clip, through the reader's thread, its requests, the
// watcher's poll and, for a picture, the PNG re-encoding and the file write. Goals: under 20 ms for
// a text, under 100 ms for a 1280 × 800 PNG. Figures are printed, never asserted.

#include "DesktopEntries.h"
#include "FrontmostApp.h"
#include "HistoryStore.h"
#include "PasteboardWatcher.h"
#include "SystemClipboard.h"
#include "XStack.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace std::chrono_literals;

namespace {

// A window-like picture: a gradient, panels and lines of text.
QByteArray picturePng()
{
    QImage image(1280, 800, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient background(0, 0, 1280, 800);
    background.setColorAt(0, QColor(0x22, 0x44, 0x66));
    background.setColorAt(1, QColor(0x66, 0x22, 0x44));
    painter.fillRect(image.rect(), background);
    for (int panel = 0; panel < 4; ++panel) {
        const QRect frame(40 + panel * 150, 40 + panel * 90, 700, 420);
        painter.fillRect(frame, QColor(0xf0, 0xf0, 0xf0));
        for (int line = 0; line < 18; ++line)
            painter.drawText(frame.left() + 12, frame.top() + 30 + line * 21,
                QStringLiteral("panel %1, line %2: the quick brown fox jumps over the lazy dog")
                    .arg(panel)
                    .arg(line));
    }
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return png;
}

void captureLatency(benchmark::State &state, const QByteArray &format, const QByteArray &data)
{
    QTemporaryDir dir;
    const QString dataPath = dir.filePath(QStringLiteral("data"));
    QFile file(dataPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
        state.SkipWithError("cannot write the owner's data");
        return;
    }
    file.close();

    QProcess owner;
    owner.start(QStringLiteral(UNRULY_OWNER_PATH),
        { QStringLiteral("--mode"), QStringLiteral("input"), QString::fromUtf8(format + "=@") + dataPath });
    if (!owner.waitForReadyRead(10000) || owner.readLine() != "ready\n") {
        state.SkipWithError("the owner did not start");
        return;
    }

    // Created after the owner's first copy, which is then not captured.
    const QString imagesDir = dir.filePath(QStringLiteral("images"));
    SystemClipboard clipboard;
    JSONHistoryStore store(dir.filePath(QStringLiteral("history.json")), 500, 1000ms);
    DesktopEntries entries { {}, {} };
    FrontmostApp frontmostApp { X11Windows(), entries };
    PasteboardWatcher watcher(clipboard, store, imagesDir, frontmostApp);
    int commits = 0;
    QObject::connect(&watcher, &PasteboardWatcher::changed, [&] { ++commits; });
    watcher.start();

    for (auto _ : state) {
        // A picture file that exists already would be reused without the write.
        for (const QString &name : QDir(imagesDir).entryList(QDir::Files))
            QFile::remove(imagesDir + QLatin1Char('/') + name);
        const int before = commits;
        const auto started = std::chrono::steady_clock::now();
        owner.write("\n");
        owner.waitForBytesWritten();
        while (commits == before) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            if (std::chrono::steady_clock::now() - started > 5s) {
                state.SkipWithError("the copy was not captured");
                break;
            }
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
    state.counters["KiB"] = double(data.size()) / 1024;
    owner.kill();
    owner.waitForFinished();
}

void BM_CaptureLatencyText(benchmark::State &state)
{
    captureLatency(state, "UTF8_STRING", "https://example.com/a/link/copied/from/a/browser?with=query");
}
BENCHMARK(BM_CaptureLatencyText)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_CaptureLatencyPicture(benchmark::State &state)
{
    captureLatency(state, "image/png", picturePng());
}
BENCHMARK(BM_CaptureLatencyPicture)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    XStack::Options options;
    options.windowManager = false;
    options.tray = false;
    XStack session(options);
    if (!session.isRunning()) {
        std::fprintf(stderr, "no X session: %s\n", qPrintable(session.error()));
        return 1;
    }
    session.applyToThisProcess();
    QGuiApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
