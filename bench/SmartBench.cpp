// Building a clip's smart-action list (every detector runs then) and running the actions whose
// run functions do real work (collapsing white space, counting characters).
#include "ClipItem.h"
#include "ContentDetectors.h"
#include "SmartActions.h"

#include <QTimeZone>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

ClipItem clip(ClipType type, const QString &content)
{
    return ClipItem { QUuid::createUuid(), type, content, std::nullopt, std::nullopt, 0, false };
}

// Builds the list and runs every action once.
void buildAndRun(benchmark::State &state, const ClipItem &item)
{
    for (auto _ : state) {
        const QList<SmartAction> actions = SmartActions::actions(item);
        for (const SmartAction &action : actions)
            benchmark::DoNotOptimize(action.run());
    }
    state.SetBytesProcessed(state.iterations() * item.content.size() * 2);
}

void buildOnly(benchmark::State &state, const ClipItem &item)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(SmartActions::actions(item));
}

QString filled(QStringView unit, qsizetype bytes)
{
    QString text;
    while (text.size() + unit.size() <= bytes)
        text += unit;
    return text;
}

// Texts of exactly the guard's size, one per detector that can take them all the way.
QString guardJson()
{
    QString text = u"["_s;
    while (text.size() < ContentDetectors::sizeLimit - 64)
        text += u"{\"name\":\"item\",\"value\":12345,\"tags\":[\"a\",\"b\"],\"ok\":true},"_s;
    text.chop(1);
    text += u']';
    return text + QString(ContentDetectors::sizeLimit - text.size(), u' ');
}

QString guardXml()
{
    QString text = u"<list>"_s;
    while (text.size() < ContentDetectors::sizeLimit - 64)
        text += u"<item id=\"12\"><name>item</name><value>12345</value></item>"_s;
    text += u"</list>"_s;
    return text + QString(ContentDetectors::sizeLimit - text.size(), u' ');
}

QString guardProse()
{
    return filled(u"The quick brown fox jumps over the lazy dog.\n", ContentDetectors::sizeLimit);
}

QString guardBase64()
{
    return filled(u"QUJD", ContentDetectors::sizeLimit);
}

QString guardPercent()
{
    return filled(u"a%20b", ContentDetectors::sizeLimit);
}

QString guardNonAscii()
{
    // Two-byte characters: 131072 units make 262144 bytes.
    return filled(u"Cr\u00e8me br\u00fbl\u00e9e \u00e0 la fran\u00e7aise. ", ContentDetectors::sizeLimit / 2);
}

}

// Typical clips.
BENCHMARK_CAPTURE(buildAndRun, TextWords, clip(ClipType::Text, u"Meeting notes for Tuesday"_s));
BENCHMARK_CAPTURE(buildAndRun, TextEpoch, clip(ClipType::Text, u"1700000000"_s));
BENCHMARK_CAPTURE(buildAndRun, TextJson,
    clip(ClipType::Text,
        u"{\"user\":{\"id\":42,\"name\":\"Ada\",\"roles\":[\"admin\",\"dev\"]},\"ok\":true}"_s));
BENCHMARK_CAPTURE(buildAndRun, TextBase64, clip(ClipType::Text, u"aGVsbG8gd29ybGQ="_s));
BENCHMARK_CAPTURE(buildAndRun, TextJwt,
    clip(ClipType::Text, u"eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIiwiYWRtaW4iOnRydWV9.c2lnbmF0dXJl"_s));
BENCHMARK_CAPTURE(buildAndRun, Link,
    clip(ClipType::Link, u"https://www.example.com/articles/42?utm_source=news&id=7&fbclid=abc#top"_s));
BENCHMARK_CAPTURE(
    buildAndRun, Image, clip(ClipType::Image, u"/home/me/.local/share/Quillbox/images/ab12.png"_s));
BENCHMARK_CAPTURE(buildAndRun, Color, clip(ClipType::Color, u"#ff8000"_s));
BENCHMARK_CAPTURE(buildAndRun, CodeXml, clip(ClipType::Code, u"<a><b id=\"1\">text</b><c/></a>"_s));
BENCHMARK_CAPTURE(buildAndRun, CodeC, clip(ClipType::Code, u"int main() {\n    return 0;\n}\n"_s));
BENCHMARK_CAPTURE(buildAndRun, File, clip(ClipType::File, u"/home/me/Documents/My Report.pdf"_s));

// At the guard: 262144 UTF-8 bytes.
BENCHMARK_CAPTURE(buildOnly, GuardTextJson, clip(ClipType::Text, guardJson()))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(buildAndRun, GuardTextJson, clip(ClipType::Text, guardJson()))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(buildAndRun, GuardTextProse, clip(ClipType::Text, guardProse()))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(buildAndRun, GuardTextNonAscii, clip(ClipType::Text, guardNonAscii()))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(buildAndRun, GuardTextBase64, clip(ClipType::Text, guardBase64()))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(buildAndRun, GuardTextPercent, clip(ClipType::Text, guardPercent()))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(buildOnly, GuardCodeXml, clip(ClipType::Code, guardXml()))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(buildAndRun, GuardCodeXml, clip(ClipType::Code, guardXml()))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(buildAndRun, GuardCodeJson, clip(ClipType::Code, guardJson()))
    ->Unit(benchmark::kMicrosecond);
// The list alone for the other texts at the guard (what the panel pays when it shows the clip).
BENCHMARK_CAPTURE(buildOnly, GuardTextProse, clip(ClipType::Text, guardProse()))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(buildOnly, GuardTextNonAscii, clip(ClipType::Text, guardNonAscii()))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(buildOnly, GuardTextBase64, clip(ClipType::Text, guardBase64()))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(buildOnly, GuardTextPercent, clip(ClipType::Text, guardPercent()))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(buildOnly, GuardCodeJson, clip(ClipType::Code, guardJson()))->Unit(benchmark::kMicrosecond);
// Far beyond the guard: only the unguarded detectors and the run functions see it.
BENCHMARK_CAPTURE(buildOnly, HugeText, clip(ClipType::Text, QString(20'000'000, u'a')))
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
