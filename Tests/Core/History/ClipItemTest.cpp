/*
 * Checks the behaviour of one history record: its short label, the wording of its age, its JSON
 * form and its equality. The cases are mostly tables, where a row carries its input and expected
 * result and a failure names the row. Records start from one builder with fixed default fields, so
 * a test sets just what it is about. The JSON tests work in both directions, from hand-written
 * text to a record and from a record through JSON back to an equal one.
 */
#include "ClipItem.h"
#include "QtPrinters.h"
#include "RelativeTime.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Each call makes a new random id, so two clips with the same content still differ; tests that
// need an equal pair copy one. Both optional fields start absent, the time is 0 and the clip is
// unpinned.
ClipItem clip(ClipType type, const QString &content)
{
    return ClipItem { QUuid::createUuid(), type, content, std::nullopt, std::nullopt, 0, false };
}

struct SnippetRow {
    const char *name;
    ClipType type;
    QString content;
    QString expected;
};

// gtest finds this overload by argument lookup, so it has to stay in the namespace of SnippetRow.
// Without it a failure would print the row as raw bytes.
void PrintTo(const SnippetRow &row, std::ostream *os) { *os << row.name; }

class SnippetTest : public ::testing::TestWithParam<SnippetRow> { };

TEST_P(SnippetTest, Label)
{
    const SnippetRow &row = GetParam();
    EXPECT_EQ(clip(row.type, row.content).snippet(), row.expected);
}

const QString q1 = QString(QChar(0x201C));
const QString q2 = QString(QChar(0x201D));
const QString ellipsis = QString(QChar(0x2026));

// The limit is 32 characters as a reader sees them: 32 stay whole, while 33 become 32 plus the
// ellipsis. The Grapheme row has 40 letters of two code units each and must keep 32 letters, which
// is 64 units, so cutting by QString length would fail it. Row names become test names, so they
// must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Clip, SnippetTest,
    ::testing::Values(
        SnippetRow { "Text40", ClipType::Text, QString(40, QLatin1Char('x')), q1 + QString(32, QLatin1Char('x')) + ellipsis + q2 },
        SnippetRow { "Text32", ClipType::Text, QString(32, QLatin1Char('x')), q1 + QString(32, QLatin1Char('x')) + q2 },
        SnippetRow { "Text33", ClipType::Text, QString(33, QLatin1Char('x')), q1 + QString(32, QLatin1Char('x')) + ellipsis + q2 },
        SnippetRow { "LineFeed", ClipType::Text, QStringLiteral("a\nb"), q1 + QStringLiteral("a b") + q2 },
        SnippetRow { "CrLfIsOneSpace", ClipType::Text, QStringLiteral("a\r\nb"), q1 + QStringLiteral("a b") + q2 },
        SnippetRow { "Grapheme", ClipType::Text, QString(40, QChar(0x00E9)).replace(QChar(0x00E9), QStringLiteral("e\u0301")),
            q1 + QString(32, QChar(0x00E9)).replace(QChar(0x00E9), QStringLiteral("e\u0301")) + ellipsis + q2 },
        SnippetRow { "LinkHost", ClipType::Link, QStringLiteral("https://example.com/a/b?c=1"), q1 + QStringLiteral("example.com") + q2 },
        // The host as written: neither lower-cased nor decoded from IDNA, as "Copy domain" gives it.
        SnippetRow { "LinkHostAsWritten", ClipType::Link, QStringLiteral("https://WWW.Example.COM/x"), q1 + QStringLiteral("WWW.Example.COM") + q2 },
        SnippetRow { "LinkIdnaHost", ClipType::Link, QStringLiteral("https://xn--bcher-kva.de/"), q1 + QStringLiteral("xn--bcher-kva.de") + q2 },
        SnippetRow { "LinkUserAndPort", ClipType::Link, QStringLiteral("https://me@Example.com:8080/"), q1 + QStringLiteral("Example.com") + q2 },
        SnippetRow { "LinkAsCopied", ClipType::Link, QStringLiteral("https://api.example.com/users/{id}"), q1 + QStringLiteral("api.example.com") + q2 },
        SnippetRow { "LinkNoScheme", ClipType::Link, QStringLiteral("example.com/path"), q1 + QStringLiteral("example.com/path") + q2 },
        SnippetRow { "Color", ClipType::Color, QStringLiteral("#ff00aa"), q1 + QStringLiteral("#FF00AA") + q2 },
        SnippetRow { "Code", ClipType::Code, QStringLiteral("int x;"), q1 + QStringLiteral("code snippet") + q2 },
        SnippetRow { "Image", ClipType::Image, QStringLiteral("/x/y.png"), q1 + QStringLiteral("image") + q2 },
        SnippetRow { "File", ClipType::File, QStringLiteral("/tmp/report.pdf"), q1 + QStringLiteral("report.pdf") + q2 },
        SnippetRow { "FileTrailingSlash", ClipType::File, QStringLiteral("/tmp/folder/"), q1 + QStringLiteral("folder") + q2 },
        SnippetRow { "Empty", ClipType::Text, QString(), q1 + q2 }),
    [](const auto &info) { return std::string(info.param.name); });

// Units round down: 3599 s is 59.98 minutes and gives 59m, and 86399 s gives 23h. One full day up
// to just under two is "yesterday", and day counts start at 172800 s with 2d. A time in the
// future, here by 10 s, reads "now".
TEST(RelativeTime, Thresholds)
{
    const struct {
        double elapsed;
        const char *expected;
    } rows[] = {
        { 59.9, "now" }, { 60, "1m" }, { 3599, "59m" }, { 3600, "1h" }, { 86399, "23h" },
        { 86400, "yesterday" }, { 172799, "yesterday" }, { 172800, "2d" }, { -10, "now" },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.elapsed);
        EXPECT_EQ(RelativeTime::label(1000, 1000 + row.elapsed), QLatin1String(row.expected));
    }
}

// Malformed JSON becomes an empty object, which is refused as well. A row that expects refusal
// must therefore be valid JSON, or it passes without testing its field.
std::optional<ClipItem> decode(const char *json)
{
    return ClipItem::fromJson(QJsonDocument::fromJson(json).object());
}

// Refused rows each break one thing in an otherwise good record. Values are not converted: 1 is no
// boolean and "1" is no time. An id may be in either case but without braces, while the type name
// must match in case. Unknown keys are ignored.
TEST(ClipRecord, Decoding)
{
    const struct {
        const char *name;
        const char *json;
        bool decodes;
    } rows[] = {
        { "minimal", R"({"id":"0A2C8E8C-1B7D-4F7A-9D7E-3C1E2A4B5C6D","type":"text","content":"x","createdAt":1.5,"isPinned":false})", true },
        { "lowerCaseId", R"({"id":"0a2c8e8c-1b7d-4f7a-9d7e-3c1e2a4b5c6d","type":"text","content":"x","createdAt":1,"isPinned":true})", true },
        { "nullSource", R"({"id":"0A2C8E8C-1B7D-4F7A-9D7E-3C1E2A4B5C6D","type":"text","content":"x","sourceApp":null,"createdAt":1,"isPinned":false})", true },
        { "extraKey", R"({"id":"0A2C8E8C-1B7D-4F7A-9D7E-3C1E2A4B5C6D","type":"text","content":"x","createdAt":1,"isPinned":false,"other":3})", true },
        { "noPinned", R"({"id":"0A2C8E8C-1B7D-4F7A-9D7E-3C1E2A4B5C6D","type":"text","content":"x","createdAt":1})", false },
        { "pinnedNumber", R"({"id":"0A2C8E8C-1B7D-4F7A-9D7E-3C1E2A4B5C6D","type":"text","content":"x","createdAt":1,"isPinned":1})", false },
        { "typeCase", R"({"id":"0A2C8E8C-1B7D-4F7A-9D7E-3C1E2A4B5C6D","type":"Text","content":"x","createdAt":1,"isPinned":false})", false },
        { "dateString", R"({"id":"0A2C8E8C-1B7D-4F7A-9D7E-3C1E2A4B5C6D","type":"text","content":"x","createdAt":"1","isPinned":false})", false },
        { "badId", R"({"id":"not-a-uuid","type":"text","content":"x","createdAt":1,"isPinned":false})", false },
        { "bracedId", R"({"id":"{0A2C8E8C-1B7D-4F7A-9D7E-3C1E2A4B5C6D}","type":"text","content":"x","createdAt":1,"isPinned":false})", false },
        { "sourceNumber", R"({"id":"0A2C8E8C-1B7D-4F7A-9D7E-3C1E2A4B5C6D","type":"text","content":"x","sourceApp":3,"createdAt":1,"isPinned":false})", false },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(decode(row.json).has_value(), row.decodes);
    }
    // The index means the nullSource row, so new rows belong after it. A JSON null must read as an
    // absent source, not as an empty name.
    EXPECT_FALSE(decode(rows[2].json)->sourceApp.has_value());
}

TEST(ClipRecord, RoundTripAndAbsentKeys)
{
    ClipItem item = clip(ClipType::File, QStringLiteral("/tmp/a b.txt"));
    // Has more digits than a double holds, so the round trip fails if writing or reading the
    // number drops precision.
    item.createdAt = 787654321.123456789;
    QJsonObject object = item.toJson();
    // Absent optionals leave their keys out instead of writing null.
    EXPECT_FALSE(object.contains(QLatin1String("sourceApp")));
    EXPECT_FALSE(object.contains(QLatin1String("bundleID")));
    EXPECT_EQ(object.value(QLatin1String("id")).toString(), item.id.toString(QUuid::WithoutBraces).toUpper());
    // Going through bytes tests the number as text too; the second round trip below stays with
    // objects in memory.
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
    EXPECT_EQ(ClipItem::fromJson(QJsonDocument::fromJson(bytes).object()), item);

    item.sourceApp = QStringLiteral("Editor");
    item.bundleID = QStringLiteral("org.example.Editor");
    EXPECT_EQ(ClipItem::fromJson(item.toJson()), item);
}

TEST(ClipItem, Equality)
{
    ClipItem a = clip(ClipType::Text, QStringLiteral("caf\u00E9"));
    ClipItem b = a;
    // The same word in two Unicode forms: one code point for the accented letter, or an e followed
    // by a combining accent. QString's own comparison sees different code units, so the record's
    // equality has to treat canonically equivalent text as equal.
    b.content = QStringLiteral("cafe\u0301");
    EXPECT_EQ(a, b);
    b.isPinned = true;
    EXPECT_NE(a, b);
    // Starting again from a leaves a single changed field, so the next check can fail for one
    // reason only.
    b = a;
    b.createdAt = 1;
    EXPECT_NE(a, b);
    b = a;
    // An optional that holds a null string is still set, so it differs from an absent one.
    b.sourceApp = QString();
    EXPECT_NE(a, b);
}

}
