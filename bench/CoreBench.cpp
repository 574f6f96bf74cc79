/*
 * Times loading, saving and adding in the history store, and the classifying of a long text,
 * without any window or display. The store benchmarks share a fixture that fills a history with
 * made-up clips and saves it to a temporary file; each then opens that file with a store of its
 * own. Contents and dates repeat from run to run because the random generator has a fixed seed,
 * while the clips' ids are new each time.
 */
#include "HistoryStore.h"
#include "TypeDetector.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace std::chrono_literals;

namespace {

const QString sentence = QStringLiteral(
    "The quarterly report is attached; please review the figures before Thursday's meeting. ");
const QString codeLine
    = QStringLiteral("    const auto value = compute(input, options); // keep the old path\n");

QString repeated(const QString &unit, int count)
{
    QString text;
    // Takes the whole length at once, so that a long text is not copied again and again while it
    // grows.
    text.reserve(unit.size() * count);
    for (int i = 0; i < count; ++i)
        text += unit;
    return text;
}

// A history as a user builds it: mostly short texts and links, some paragraphs and code,
// colours, files and pictures, dates spread over weeks and a few pins.
QList<ClipItem> realisticHistory(int count)
{
    QRandomGenerator random(42);
    QList<ClipItem> items;
    for (int i = 0; i < count; ++i) {
        // Dates fall at random within 3,000,000 seconds, about 35 days, so the clips are not added
        // in date order. Every fortieth clip is pinned, 13 of 500; as 40 is a multiple of 10,
        // these are all short notes.
        ClipItem item { QUuid::createUuid(), ClipType::Text, QString(), QStringLiteral("Text Editor"),
            QStringLiteral("org.gnome.TextEditor"), 760000000.0 + random.bounded(3000000.0), i % 40 == 0 };
        switch (i % 10) {
        case 0:
        case 1:
        case 2:
            item.content = QStringLiteral("note %1: call back about the invoice").arg(i);
            break;
        case 3:
            // One to twelve sentences. The number keeps clips of equal length apart: 3 and 63 both
            // give four sentences and would otherwise be duplicates.
            item.content = repeated(sentence, 1 + i % 12) + QString::number(i);
            break;
        case 4:
            item.type = ClipType::Link;
            item.content = QStringLiteral("https://example.com/articles/%1?utm_source=news&ref=feed").arg(i);
            break;
        case 5:
            item.type = ClipType::Code;
            // Between 15 and 55 lines for the indexes that end in 5, again with the number to tell
            // equal lengths apart.
            item.content = repeated(codeLine, 10 + i % 50) + QString::number(i);
            break;
        case 6:
            item.type = ClipType::Color;
            // Six hex digits padded with zeros: index 6 gives 24594, or "#006012". Up to 500 clips
            // the product stays below the modulus, so no colour repeats.
            item.content = QStringLiteral("#%1").arg(i * 4099 % 0xFFFFFF, 6, 16, QLatin1Char('0'));
            break;
        case 7:
            item.type = ClipType::File;
            item.content = QStringLiteral("/home/user/Documents/Projects/report-%1.pdf").arg(i);
            break;
        // Indexes ending in 8 or 9, a fifth of the clips.
        default:
            item.type = ClipType::Image;
            item.content = QStringLiteral("/home/user/.local/share/Quillbox/images/%1.png")
                               .arg(QString::number(i, 16).rightJustified(64, QLatin1Char('a')));
            // Pictures carry no source program here, so the values set for every clip above are
            // cleared.
            item.sourceApp.reset();
            item.bundleID.reset();
            break;
        }
        items.append(item);
    }
    return items;
}

struct Fixture
{
    QTemporaryDir dir;
    // Uses `dir`, so it must stay declared after it: members are initialised in the order of their
    // declaration.
    QString path = dir.filePath(QStringLiteral("history.json"));

    // A saved 500-clip history, as the store writes it.
    Fixture()
    {
        JSONHistoryStore store(path, 500, 1s);
        for (const ClipItem &item : realisticHistory(500))
            store.add(item);
        // Saved explicitly, so that the file is there when a benchmark opens `path`. The store
        // itself is gone once the constructor returns.
        store.save();
    }
};

void loadAndSort500(benchmark::State &state)
{
    Fixture fixture;
    for (auto _ : state) {
        // A new store each round, so that the file is read again. Destroying it at the end of the
        // round is timed as well.
        JSONHistoryStore store(fixture.path, 500, 1s);
        benchmark::DoNotOptimize(store.items().size());
    }
    state.SetLabel("goal: under 5 ms");
}
BENCHMARK(loadAndSort500)->Unit(benchmark::kMillisecond);

void save500(benchmark::State &state)
{
    Fixture fixture;
    // Loaded before the loop, so reading is not timed; the list stays the same in every round.
    JSONHistoryStore store(fixture.path, 500, 1s);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.save());
}
BENCHMARK(save500)->Unit(benchmark::kMillisecond);

void addAtCap(benchmark::State &state)
{
    Fixture fixture;
    JSONHistoryStore store(fixture.path, 500, 1s);
    // Later than any date in the fixture, which end below 763000000, and one more each round, so
    // each added clip is the newest.
    double date = 800000000.0;
    int n = 0;
    for (auto _ : state) {
        // A new text each time: the merge search runs over the whole list and one clip is evicted.
        const ClipItem clip { QUuid::createUuid(), ClipType::Text,
            QStringLiteral("note %1: call back about the invoice").arg(++n), std::nullopt, std::nullopt,
            date += 1, false };
        benchmark::DoNotOptimize(store.add(clip));
    }
    state.SetLabel("goal: under 50 us");
}
BENCHMARK(addAtCap)->Unit(benchmark::kMicrosecond);

// The sentence has 87 characters, 88 with the line break. 1048576 / 88 rounds down to 11915
// copies, which makes 1048520 characters.
void classify1MB(benchmark::State &state)
{
    // About a million characters of prose with line breaks.
    const QString text = repeated(sentence + QStringLiteral("\n"), 1024 * 1024 / (sentence.size() + 1));
    for (auto _ : state)
        benchmark::DoNotOptimize(TypeDetector::classify(text));
    state.SetLabel("goal: under 1 ms");
}
BENCHMARK(classify1MB)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char **argv)
{
    // Nothing here draws, so the core application is enough and no platform plug-in is needed.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
