#include "CaptureExclusion.h"
#include "QtPrinters.h"
#include "TypeDetector.h"

#include <gtest/gtest.h>

namespace {

struct ClassifyRow
{
    // Used as the generated test's name, so it must be unique in this table and free of spaces and
    // punctuation.
    const char *name;
    QString text;
    ClipType expected;
};

// Keeps failure output to the row's name; the assertion in the test adds the text itself.
void PrintTo(const ClassifyRow &row, std::ostream *os)
{
    *os << row.name;
}

class ClassifyTest : public ::testing::TestWithParam<ClassifyRow>
{
};

TEST_P(ClassifyTest, Type)
{
    const ClassifyRow &row = GetParam();
    EXPECT_EQ(TypeDetector::classify(row.text), row.expected) << row.text.toStdString();
}

// Repeats the unit as a whole, so a letter and its combining marks stay together. A count of zero
// or less gives an empty string.
QString repeated(const QString &unit, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += unit;
    return text;
}

// 4000 characters of three code units each (e, combining acute, combining grave).
const QString accented = repeated(QStringLiteral("e\u0301\u0300"), 4000);
// 28 characters × 180 is more than the 4096-character sample, so code placed after it goes unseen.
// The prose has no mark of code itself, so it does not affect the score.
const QString prose = repeated(QStringLiteral("Plain words and more words. "), 180); // 5040 characters

INSTANTIATE_TEST_SUITE_P(TypeDetector, ClassifyTest,
    ::testing::Values(
        // Colour: the trimmed text is "#" and 3, 6 or 8 hex digits.
        ClassifyRow { "ColorAmidSpaceAndLineBreaks", QStringLiteral(" \n\t#1a2B3c \r\n"), ClipType::Color },
        ClassifyRow { "Color3", QStringLiteral("#abc"), ClipType::Color },
        ClassifyRow { "Color6", QStringLiteral("#aabbcc"), ClipType::Color },
        ClassifyRow { "Color8", QStringLiteral("#AABBCCDD"), ClipType::Color },
        ClassifyRow { "Hex4IsText", QStringLiteral("#abcd"), ClipType::Text },
        ClassifyRow { "Hex5IsText", QStringLiteral("#aabbc"), ClipType::Text },
        ClassifyRow { "HexWithoutHashIsText", QStringLiteral("aabbcc"), ClipType::Text },
        ClassifyRow { "NotHexIsText", QStringLiteral("#ggg"), ClipType::Text },
        ClassifyRow { "ColorWithWordIsText", QStringLiteral("#abc def"), ClipType::Text },
        // Link.
        ClassifyRow { "HttpsWithPath", QStringLiteral("https://example.com/a/b?c=1"), ClipType::Link },
        ClassifyRow { "HttpHostOnly", QStringLiteral("http://example.com"), ClipType::Link },
        ClassifyRow { "LinkAroundSpaces", QStringLiteral("  https://example.com/x\n"), ClipType::Link },
        ClassifyRow { "LinkWithSpaceInside", QStringLiteral("https://example.com/a b"), ClipType::Text },
        ClassifyRow { "LinkWithLineBreakInside", QStringLiteral("https://example.com/a\nb"), ClipType::Text },
        ClassifyRow {
            "LinkWithNoBreakSpace", QStringLiteral("https://example.com/a\u00a0b"), ClipType::Text },
        ClassifyRow { "TwoLinks", QStringLiteral("https://a.com\nhttps://b.com"), ClipType::Text },
        ClassifyRow { "SchemeWithoutHost", QStringLiteral("https://"), ClipType::Text },
        ClassifyRow {
            "UnencodedQueryCharacters", QStringLiteral("https://example.com/s?q={x}|y"), ClipType::Link },
        ClassifyRow { "BarInQuery", QStringLiteral("https://fonts.example.com/css?family=Roboto|Open+Sans"),
            ClipType::Link },
        ClassifyRow { "BracesInPath", QStringLiteral("https://api.example.com/users/{id}"), ClipType::Link },
        ClassifyRow { "BarePercent", QStringLiteral("https://example.com/100%"), ClipType::Link },
        ClassifyRow { "EmptyHostLabel", QStringLiteral("https://a..b/"), ClipType::Text },
        ClassifyRow { "CapitalScheme", QStringLiteral("HTTPS://EXAMPLE.COM/"), ClipType::Text },
        ClassifyRow { "WwwDotted", QStringLiteral("www.example.com"), ClipType::Link },
        ClassifyRow { "WwwUndotted", QStringLiteral("www.example"), ClipType::Text },
        ClassifyRow { "Mailto", QStringLiteral("mailto:someone@example.com"), ClipType::Text },
        ClassifyRow { "Ftp", QStringLiteral("ftp://example.com/file"), ClipType::Text },
        // Code: two of keyword, arrow, brace pair, terminator.
        ClassifyRow { "KeywordAndTerminator", QStringLiteral("let x = 1;"), ClipType::Code },
        ClassifyRow { "KeywordOnly", QStringLiteral("let me know"), ClipType::Text },
        ClassifyRow { "CapitalKeyword", QStringLiteral("Let me know"), ClipType::Text },
        ClassifyRow { "KeywordInsideWord", QStringLiteral("letter = 1;"), ClipType::Text },
        ClassifyRow { "ArrowOnly", QStringLiteral("a -> b"), ClipType::Text },
        ClassifyRow { "ArrowAndBraces", QStringLiteral("x => {\n}"), ClipType::Code },
        ClassifyRow { "OpenBraceTerminates", QStringLiteral("function foo() {"), ClipType::Code },
        ClassifyRow { "UnderscoreSplitsWords", QStringLiteral("my_var = 1;"), ClipType::Code },
        ClassifyRow { "DigitSplitsWords", QStringLiteral("var2 = 1;"), ClipType::Code },
        ClassifyRow { "SemicolonLineFeed", QStringLiteral("let x = 1;\nprint x"), ClipType::Code },
        ClassifyRow { "SemicolonCrLfDoesNotCount", QStringLiteral("let x = 1;\r\nprint x"), ClipType::Text },
        ClassifyRow { "BracesAndKeyword", QStringLiteral("struct A { int b }"), ClipType::Code },
        ClassifyRow { "AccentedKeywordIsNoKeyword", QStringLiteral("le\u0301t x = 1;"), ClipType::Text },
        // The code test looks at the first 4096 characters only, counted as characters.
        ClassifyRow { "CodeAfterSample", prose + QStringLiteral("\nlet x = 1;\nreturn x;"), ClipType::Text },
        ClassifyRow { "CodeInsideSample", QStringLiteral("let x = 1;\n") + prose, ClipType::Code },
        ClassifyRow { "SampleCountsCharacters", accented + QStringLiteral(" let x = 1;"), ClipType::Code },
        ClassifyRow { "Empty", QString(), ClipType::Text },
        ClassifyRow { "OnlyTrimCharacters", QStringLiteral(" \n\t\u2029 "), ClipType::Text }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TypeDetector, SampleEndsExactlyAtLimit)
{
    // The 4096th character is the ";" that completes the score; one more character pushes it out.
    const QString filler = repeated(QStringLiteral("e\u0301"), 4096 - 10);
    const QString code = filler + QStringLiteral(" let x = 1;");
    EXPECT_FALSE(TypeDetector::looksLikeCode(code));
    // Dropping two code units removes one whole character, so the ";" becomes number 4096 and is
    // counted.
    EXPECT_TRUE(TypeDetector::looksLikeCode(filler.sliced(2) + QStringLiteral(" let x = 1;")));
}

TEST(CaptureExclusion, MarkerTypes)
{
    // One marker among ordinary formats is enough to exclude, and names are compared with their
    // letter case. The password hint does not exclude by its name alone: without a reader its
    // value is unknown here, and the change is kept.
    const struct
    {
        const char *name;
        QStringList types;
        bool expected;
    } rows[] = {
        { "None", {}, false },
        { "Ordinary", { QStringLiteral("text/plain"), QStringLiteral("UTF8_STRING") }, false },
        { "Transient", { QStringLiteral("text/plain"), QStringLiteral("org.nspasteboard.TransientType") },
            true },
        { "Concealed", { QStringLiteral("org.nspasteboard.ConcealedType") }, true },
        { "AutoGenerated",
            { QStringLiteral("image/png"), QStringLiteral("org.nspasteboard.AutoGeneratedType") }, true },
        { "OtherLetterCase", { QStringLiteral("org.nspasteboard.transienttype") }, false },
        { "HintWithoutReader", { QStringLiteral("text/plain"), QStringLiteral("x-kde-passwordManagerHint") },
            false },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CaptureExclusion::excludes(row.types), row.expected);
    }
}

TEST(CaptureExclusion, PasswordManagerHint)
{
    const QStringList withHint { QStringLiteral("text/plain"), QStringLiteral("x-kde-passwordManagerHint") };
    const struct
    {
        const char *name;
        // No value stands for a failed read, which differs from data that was read and is empty:
        // the failed read excludes the change, the empty data does not.
        std::optional<QByteArray> data;
        bool expected;
    } rows[] = {
        { "Secret", "secret", true },
        { "OtherValue", "public", false },
        { "Empty", "", false },
        { "Unreadable", std::nullopt, true },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QStringList asked;
        // Logs each format asked for and answers with the row's data, whatever the format.
        const auto reader = [&](const QString &format) {
            asked.append(format);
            return row.data;
        };
        EXPECT_EQ(CaptureExclusion::excludes(withHint, reader), row.expected);
        // Exactly one request, for the hint itself: the content under text/plain must not be read
        // to reach the decision.
        EXPECT_EQ(asked, QStringList { QStringLiteral("x-kde-passwordManagerHint") });
    }

    // The reader is not called for a change without the hint.
    int calls = 0;
    const auto counting = [&](const QString &) {
        ++calls;
        // Answers with the value that would exclude the change, so the result below holds only if
        // the hint's absence settles the matter first.
        return std::optional<QByteArray>("secret");
    };
    EXPECT_FALSE(CaptureExclusion::excludes({ QStringLiteral("text/plain") }, counting));
    EXPECT_EQ(calls, 0);
}

}
