#include "AnnotationRenderer.h"
#include "AnnotationSession.h"
#include "CanvasGesture.h"

#include <QGuiApplication>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

namespace {

// A screenshot-like picture: flat panels with some texture, so that nothing is uniform.
QImage screenshot(int width, int height)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb((x / 97) * 23 % 256, (y / 61) * 37 % 256, (x ^ y) & 0x3f);
    }
    return picture;
}

// `perKind` annotations of every kind at seeded random places; pixelate areas up to 400 × 300.
AnnotationSession populated(const QImage &picture, int perKind)
{
    AnnotationSession session(picture, AnnotationColors::red(), AnnotationSize::Medium,
        std::make_shared<FontTextMetrics>(QStringLiteral("DejaVu Sans")));
    QRandomGenerator random(7);
    const auto point = [&] {
        return QPointF(random.bounded(double(picture.width())), random.bounded(double(picture.height())));
    };
    const auto near = [&](QPointF p, double reach) {
        return p + QPointF(random.bounded(reach) + 20, random.bounded(reach) + 20);
    };
    const AnnotationTool tools[]
        = { AnnotationTool::Arrow, AnnotationTool::Rectangle, AnnotationTool::Highlighter,
              AnnotationTool::Pixelate, AnnotationTool::Counter, AnnotationTool::Text };
    for (int i = 0; i < perKind; ++i) {
        for (AnnotationTool tool : tools) {
            session.chooseTool(tool);
            session.setColor(AnnotationColor::palette().at(int(random.bounded(6))));
            const QPointF p = point();
            if (tool == AnnotationTool::Counter) {
                session.place(p);
            } else if (tool == AnnotationTool::Text) {
                session.place(p);
                session.setText(QStringLiteral("Look here %1\nsecond line").arg(i));
                session.endEditing();
            } else {
                session.place(p, near(p, tool == AnnotationTool::Pixelate ? 380 : 600));
            }
        }
    }
    session.chooseTool(AnnotationTool::Arrow);
    return session;
}

// Goal: under 150 ms.
void flatten4K(benchmark::State &state)
{
    const AnnotationSession session = populated(screenshot(3840, 2160), 50);
    for (auto _ : state)
        benchmark::DoNotOptimize(AnnotationRenderer::flatten(session));
    state.SetLabel("3840x2160, 300 annotations; goal < 150 ms");
}
BENCHMARK(flatten4K)->Unit(benchmark::kMillisecond)->UseRealTime();

// The part of flattening that reads every pixel.
void pixelatedPicture4K(benchmark::State &state)
{
    const AnnotationSession session = populated(screenshot(3840, 2160), 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(AnnotationRenderer::makePixelatedPicture(session));
}
BENCHMARK(pixelatedPicture4K)->Unit(benchmark::kMillisecond)->UseRealTime();

// One step of dragging the selection: the gesture update and the session the canvas draws.
// Goal: under 1 ms.
void dragStep200(benchmark::State &state)
{
    AnnotationSession session = populated(screenshot(1920, 1080), 34);
    session.select(QPointF(-1, -1), 0);
    // Select the last arrow by pressing on its tail.
    const Annotation &arrow = session.annotations().at(33 * 6);
    CanvasGesture gesture;
    gesture.mouseDown(CanvasGesture::Mouse { arrow.start, 1, 1 }, session);
    int step = 0;
    for (auto _ : state) {
        const QPointF location = arrow.start + QPointF(10 + step % 50, 5 + step % 30);
        ++step;
        gesture.mouseDragged(CanvasGesture::Mouse { location, 1, 1 }, session);
        benchmark::DoNotOptimize(gesture.applied(session));
    }
    state.SetLabel(
        QStringLiteral("%1 annotations; goal < 1 ms").arg(session.annotations().size()).toStdString());
}
BENCHMARK(dragStep200)->Unit(benchmark::kMicrosecond);

// A press that selects: every annotation is hit-tested, texts measured.
void pressToSelect200(benchmark::State &state)
{
    AnnotationSession session = populated(screenshot(1920, 1080), 34);
    for (auto _ : state) {
        AnnotationSession copy = session;
        CanvasGesture gesture;
        gesture.mouseDown(CanvasGesture::Mouse { QPointF(960, 540), 1, 1 }, copy);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(pressToSelect200)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char **argv)
{
    // Text needs the font database; the offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
