// The capture of a copied 1920 × 1080 picture: decoding, PNG re-encoding, hashing and writing
// the file (ImageBlobs::write), the work a picture copy costs off the main thread. Goal: under
// 100 ms for a screenshot.

#include "ImageBlobs.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A screenshot-like picture: window frames, gradients, text and an icon grid.
QImage screenshot()
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient background(0, 0, 1920, 1080);
    background.setColorAt(0, QColor(0x20, 0x40, 0x70));
    background.setColorAt(1, QColor(0x80, 0x30, 0x60));
    painter.fillRect(image.rect(), background);
    // A fixed seed draws the same numbers in every run, so that timings compare the same picture.
    QRandomGenerator random(7);
    for (int w = 0; w < 6; ++w) {
        // Each window lies 260 px further right and 120 px lower than the last and partly covers
        // it. The sixth starts at 1380, 660 and would reach 2280, 1220; the painter clips it at
        // the picture's edges.
        const QRect frame(80 + w * 260, 60 + w * 120, 900, 560);
        painter.fillRect(frame, QColor(0xf4, 0xf4, 0xf4));
        // Moving the bottom edge up by 530 leaves 30 of the 560 px as a title bar.
        painter.fillRect(frame.adjusted(0, 0, 0, -530), QColor(0x30, 0x30, 0x38));
        painter.setPen(Qt::black);
        for (int line = 0; line < 24; ++line) {
            painter.drawText(frame.left() + 16, frame.top() + 56 + line * 20,
                QStringLiteral("%1  const auto value = compute(input, options); // line %2")
                    .arg(random.bounded(1000))
                    .arg(line));
        }
    }
    // Drawn last, over the windows. The fortieth square ends at 20 + 39 * 26 + 22 = 1056, above
    // the bottom edge, and its hue of 351 stays below the 360 that fromHsv() allows.
    for (int i = 0; i < 40; ++i)
        painter.fillRect(QRect(1800, 20 + i * 26, 22, 22), QColor::fromHsv(i * 9, 200, 220));
    return image;
}

// Smooth gradients with noise of 0 to 23 on red and green in each pixel, which PNG compresses far
// worse than the flat areas of the screenshot.
QImage photo()
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    QRandomGenerator random(11);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = int(random.bounded(24));
            // Red can reach 1919 / 8 + 23 = 262, which the modulo wraps to 6. Green and blue stay
            // below 256 at this size.
            line[x] = qRgb((x / 8 + noise) % 256, (y / 5 + noise) % 256, (x + y) / 12 % 256);
        }
    }
    return image;
}

// Encodes in memory, through a buffer that writes into `bytes`. If Qt has no writer for the
// format, as for TIFF without its plug-in, the result is empty.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Times ImageBlobs::write() alone. The check of its result, the size lookup and the removal of the
// file fall into the paused part of each round.
void capture(benchmark::State &state, const QByteArray &data)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("images"));
    qint64 stored = 0;
    for (auto _ : state) {
        const auto path = ImageBlobs::write(data, folder);
        state.PauseTiming();
        if (!path) {
            state.SkipWithError("the picture was not stored");
            break;
        }
        // Has to be read before the file is removed. The counter below shows the size from the
        // last round.
        stored = QFile(*path).size();
        // A new capture each time: an existing file would be reused without any work.
        QFile::remove(*path);
        state.ResumeTiming();
    }
    // This is the encoded size. The bare pixels would take 1920 * 1080 * 4 bytes, or 8100 KiB.
    state.counters["input KiB"] = double(data.size()) / 1024;
    state.counters["stored KiB"] = double(stored) / 1024;
}

void BM_CaptureScreenshotPng(benchmark::State &state)
{
    capture(state, encoded(screenshot(), "png"));
}
BENCHMARK(BM_CaptureScreenshotPng)->Unit(benchmark::kMillisecond);

void BM_CaptureScreenshotTiff(benchmark::State &state)
{
    // The same pixels as in the PNG case, so a gap between the two timings comes from the input
    // format.
    capture(state, encoded(screenshot(), "tiff"));
}
BENCHMARK(BM_CaptureScreenshotTiff)->Unit(benchmark::kMillisecond);

void BM_CapturePhotoPng(benchmark::State &state)
{
    capture(state, encoded(photo(), "png"));
}
BENCHMARK(BM_CapturePhotoPng)->Unit(benchmark::kMillisecond);

// The steps of a screenshot's capture on their own.
void BM_DecodeScreenshotPng(benchmark::State &state)
{
    const QByteArray png = encoded(screenshot(), "png");
    for (auto _ : state)
        benchmark::DoNotOptimize(QImage::fromData(png, "png"));
}
BENCHMARK(BM_DecodeScreenshotPng)->Unit(benchmark::kMillisecond);

void BM_EncodeScreenshotPng(benchmark::State &state)
{
    const QImage image = screenshot();
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageBlobs::encodePng(image));
}
BENCHMARK(BM_EncodeScreenshotPng)->Unit(benchmark::kMillisecond);

void BM_HashScreenshotPng(benchmark::State &state)
{
    // Encoded before the loop, so that the timing holds only the work filename() does on finished
    // PNG bytes.
    const QByteArray png = ImageBlobs::encodePng(screenshot());
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageBlobs::filename(png));
}
BENCHMARK(BM_HashScreenshotPng)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Text drawing for the sample pictures needs fonts, not a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must exist before the benchmarks run, because they draw text and that needs a
    // QGuiApplication.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
