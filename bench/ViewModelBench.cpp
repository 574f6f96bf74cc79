// The history panel's view model over a loaded history of 500 clips and of an over-long file of
// 10,000 clips: refresh() (the lists reloaded after the watcher stored a clip) and one keystroke
// in the search field (the rows searched, diffed into the list model and the selection renewed).
// Goal: under 1 ms for 500 clips, under 15 ms for 10,000.

#include "HistoryStore.h"
#include "HistoryViewModel.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

const QStringList vocabulary {
    QStringLiteral("copy"),
    QStringLiteral("lorem"),
    QStringLiteral("ipsum"),
    QStringLiteral("panel"),
    QStringLiteral("history"),
    QStringLiteral("function"),
    QStringLiteral("return"),
    QStringLiteral("value"),
    QStringLiteral("café"),
    QStringLiteral("résumé"),
    QStringLiteral("naïve"),
    QStringLiteral("über"),
    QStringLiteral("meeting"),
    QStringLiteral("tomorrow"),
    QStringLiteral("invoice"),
    QStringLiteral("address"),
    QStringLiteral("password"),
    QStringLiteral("https"),
    QStringLiteral("example"),
    QStringLiteral("config"),
};

QString words(QRandomGenerator &random, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(vocabulary.at(random.bounded(int(vocabulary.size()))));
    return list.join(QLatin1Char(' '));
}

// A history file of `count` clips of every type, newest first, with a few pinned ones.
QString writeHistory(const QString &folder, int count)
{
    QRandomGenerator random(42);
    const QString apps[] = { QStringLiteral("Firefox"), QStringLiteral("Terminal"), QStringLiteral("Kate"),
        QStringLiteral("Files") };
    QJsonArray array;
    for (int i = 0; i < count; ++i) {
        ClipItem clip;
        clip.id = QUuid::createUuid();
        clip.createdAt = 700000000.0 - i * 60;
        clip.isPinned = i < 5;
        if (random.bounded(3) != 0)
            clip.sourceApp = apps[random.bounded(4)];
        switch (i % 10) {
        case 0:
            clip.type = ClipType::Link;
            clip.content = QStringLiteral("https://example.com/%1/%2")
                               .arg(words(random, 2).replace(QLatin1Char(' '), QLatin1Char('-')))
                               .arg(i);
            break;
        case 1:
            clip.type = ClipType::Code;
            clip.content
                = QStringLiteral("function f%1() {\n    return %2;\n}\n").arg(i).arg(words(random, 12));
            break;
        case 2:
            clip.type = ClipType::Image;
            clip.content = QStringLiteral("/home/user/.local/share/Quillbox/images/%1.png")
                               .arg(i, 64, 16, QLatin1Char('0'));
            break;
        case 3:
            clip.type = ClipType::Color;
            clip.content = QStringLiteral("#%1").arg(random.bounded(0x1000000), 6, 16, QLatin1Char('0'));
            break;
        case 4:
            clip.type = ClipType::File;
            clip.content = QStringLiteral("/home/user/Documents/%1 %2.pdf").arg(words(random, 2)).arg(i);
            break;
        case 5:
            // Now and then a long paste.
            clip.content = words(random, 400);
            break;
        default:
            clip.content = words(random, 5 + int(random.bounded(40)));
            break;
        }
        array.append(clip.toJson());
    }
    const QString path = folder + QStringLiteral("/history.json");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(array).toJson(QJsonDocument::Compact));
    return path;
}

struct Panel
{
    explicit Panel(int count)
    {
        store = std::make_unique<JSONHistoryStore>(
            writeHistory(dir.path(), count), 500, std::chrono::seconds(1));
        PanelServices services;
        services.smartActions = [](const ClipItem &) { return QList<SmartAction>(); };
        services.releasePictures = [](const QList<ClipItem> &) {};
        viewModel = std::make_unique<HistoryViewModel>(*store, services);
    }

    QTemporaryDir dir;
    std::unique_ptr<JSONHistoryStore> store;
    std::unique_ptr<HistoryViewModel> viewModel;
};

// The watcher stored a clip (here: one clip copied again, which moves it to the top), then the
// view model reloads. 500 only: any add trims an over-long history to the cap.
void refreshAfterCapture(benchmark::State &state)
{
    Panel panel(int(state.range(0)));
    const QList<ClipItem> items = panel.store->items();
    qsizetype next = items.size() - 1;
    for (auto _ : state) {
        state.PauseTiming();
        ClipItem again = items.at(next);
        again.id = QUuid::createUuid();
        again.createdAt += 1e6;
        panel.store->add(again);
        next = next == 5 ? items.size() - 1 : next - 1;
        state.ResumeTiming();
        panel.viewModel->refresh();
    }
}
BENCHMARK(refreshAfterCapture)->Arg(500)->Unit(benchmark::kMicrosecond);

// refresh() with the history unchanged but a search typed, so every clip is tested again.
void refreshWhileSearching(benchmark::State &state)
{
    Panel panel(int(state.range(0)));
    panel.viewModel->setQuery(QStringLiteral("cafe"));
    for (auto _ : state)
        panel.viewModel->refresh();
    state.counters["visible"] = panel.viewModel->visibleCount();
}
BENCHMARK(refreshWhileSearching)->Arg(500)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One keystroke each: typing "invoice" letter by letter, then deleting it again.
void searchKeystroke(benchmark::State &state)
{
    Panel panel(int(state.range(0)));
    const QString word = QStringLiteral("invoice");
    QStringList queries;
    for (qsizetype n = 1; n <= word.size(); ++n)
        queries.append(word.left(n));
    for (qsizetype n = word.size() - 1; n >= 0; --n)
        queries.append(word.left(n));
    qsizetype step = 0;
    for (auto _ : state) {
        panel.viewModel->setQuery(queries.at(step));
        step = (step + 1) % queries.size();
    }
}
BENCHMARK(searchKeystroke)->Arg(500)->Arg(10000)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
