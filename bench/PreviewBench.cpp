// The panel's preview pane: from a change of the selection to the panel's next frame, rendered
// offscreen by the software renderer (the program's own), for a short text, a 5 MB text and a
// 1920 × 1080 picture whose thumbnail is cached. Each step starts from a short text selected and
// drawn. Goal: under 8 ms for text, under 16 ms for the picture.

#include "HistoryStore.h"
#include "HistoryViewModel.h"
#include "QuillboxQml.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct Panel
{
    QTemporaryDir dir;
    std::unique_ptr<JSONHistoryStore> store;
    std::unique_ptr<HistoryViewModel> vm;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> root;
    QUuid start;
    QUuid shortText;
    QUuid longText;
    QUuid picture;

    Panel()
    {
        store = std::make_unique<JSONHistoryStore>(
            dir.filePath(QStringLiteral("history.json")), 500, std::chrono::milliseconds(1000));
        QImage image(1920, 1080, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor(0x2b, 0x5f, 0xa8));
        painter.setBrush(QColor(0xff, 0xe0, 0x8a));
        painter.drawEllipse(QPoint(1300, 400), 160, 160);
        painter.end();
        const QString picturePath = dir.filePath(QStringLiteral("picture.png"));
        image.save(picturePath, "PNG");
        const auto add = [this](ClipType type, const QString &content, double createdAt) {
            const ClipItem clip { QUuid::createUuid(), type, content, QStringLiteral("Kate"), std::nullopt,
                createdAt, false };
            store->add(clip);
            return clip.id;
        };
        QString words;
        while (words.size() < 5 * 1024 * 1024)
            words += QStringLiteral("lorem ipsum dolor sit amet, consectetur adipiscing elit\n");
        picture = add(ClipType::Image, picturePath, 700000000);
        longText = add(ClipType::Text, words, 700000010);
        shortText
            = add(ClipType::Text, QStringLiteral("Flight LH 2034 departs 07:45 from gate B12"), 700000020);
        start = add(ClipType::Text, QStringLiteral("Meeting moved to 3 pm"), 700000030);

        vm = std::make_unique<HistoryViewModel>(*store, PanelServices());
        engine = std::make_unique<QQmlEngine>();
        QuillboxQml::prepareEngine(*engine);
        window = std::make_unique<QQuickWindow>();
        window->resize(620, 540);
        QQmlComponent component(engine.get(), QUrl(QStringLiteral("qrc:/Quillbox/qml/PanelView.qml")));
        root.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            { { QStringLiteral("viewModel"), QVariant::fromValue(vm.get()) } })));
        if (!root)
            qFatal("%s", qPrintable(component.errorString()));
        root->setParentItem(window->contentItem());
        root->setSize(QSizeF(620, 540));
        vm->panelWillShow(std::nullopt);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qFatal("the window was never shown");
        // The picture's thumbnail in the cache, as after its first showing.
        select(picture);
        QTest::qWait(1000);
        select(start);
    }

    ~Panel() { root.reset(); }

    // Selects and draws the next frame.
    void select(const QUuid &id)
    {
        vm->setSelectedID(id);
        window->grabWindow();
    }
};

Panel &panel()
{
    static Panel instance;
    return instance;
}

void selectionToFrame(benchmark::State &state, QUuid Panel::*target)
{
    Panel &p = panel();
    for (auto _ : state) {
        state.PauseTiming();
        p.select(p.start);
        state.ResumeTiming();
        p.select(p.*target);
    }
}

void BM_ShortText(benchmark::State &state)
{
    selectionToFrame(state, &Panel::shortText);
}
void BM_FiveMegabyteText(benchmark::State &state)
{
    selectionToFrame(state, &Panel::longText);
}
void BM_CachedPicture(benchmark::State &state)
{
    selectionToFrame(state, &Panel::picture);
}

BENCHMARK(BM_ShortText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FiveMegabyteText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CachedPicture)->Unit(benchmark::kMillisecond);

}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
