/*
 * Feeds tables of HTML snippets and raw titles to the static functions of PageTitle and compares
 * what comes back. A search has three outcomes that must stay apart: a text, an empty title and no
 * title at all. Much of the HTML is cut short or lacks closing tags, as a partly read page would
 * be. Cleaning is tested separately, on plain strings without markup.
 */
#include "PageTitle.h"
#include "QtPrinters.h"

#include <QList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Writes "none" for nullopt, so that it reads differently from an empty title, which goes on to
// the QString overload.
inline void PrintTo(const std::optional<QString> &title, std::ostream *os)
{
    if (title)
        PrintTo(*title, os);
    else
        *os << "none";
}

TEST(PageTitleTest, FindsTheHeadsTitle)
{
    struct Row
    {
        const char *name;
        QString html;
        // nullopt stands for no title found. QString() stands for a title that is there but empty;
        // it equals any empty string, because QString's comparison ignores null.
        std::optional<QString> title;
    };
    const QList<Row> rows {
        { "Title", u"<html><head><title>Example Domain</title></head>"_s, u"Example Domain"_s },
        { "UpperCaseTags", u"<HTML><HEAD><TITLE lang=en>Shout</TITLE>"_s, u"Shout"_s },
        { "OgTitleFirst",
            u"<head><title>Plain</title><meta property=\"og:title\" content=\"Rich &amp; Full\">"_s,
            u"Rich & Full"_s },
        { "OgTitleByNameSingleQuotes", u"<meta content='By Name' name='og:title'><title>Plain</title>"_s,
            u"By Name"_s },
        { "EmptyOgTitleFallsToTitle", u"<meta property=og:title content=\"\"><title>Plain</title>"_s,
            u"Plain"_s },
        { "Entities", u"<title>Tom &amp; Jerry &#8211; caf&eacute; &#x1F600; &lt;b&gt;</title>"_s,
            u"Tom & Jerry \u2013 caf\u00e9 \U0001F600 <b>"_s },
        // A title holds text only: a '<' in it is no tag.
        { "NoTagsInATitle", u"<title>a <b>bold</b> move</title>"_s, u"a <b>bold</b> move"_s },
        { "EmptyTitle", u"<head><title></title></head>"_s, QString() },
        { "FirstTitleWins", u"<title>One</title><title>Two</title>"_s, u"One"_s },
        { "NoTitle", u"<html><head><meta charset=utf-8></head><body>text</body>"_s, std::nullopt },
        { "CutOffTitle", u"<head><title>Half a tit"_s, std::nullopt },
        { "CommentsAndScriptsSkipped",
            u"<!-- <title>Comment</title> --><script>var t = \"<title>Script</title>\";</script><title>Real</title>"_s,
            u"Real"_s },
        { "SvgTitleIsNotThePages", u"<head><svg><title>Icon</title></svg><title>Page</title>"_s, u"Page"_s },
        { "SelfClosedSvg", u"<head><svg/><title>Page</title>"_s, u"Page"_s },
        // Only the head counts.
        { "TitleAfterBody", u"<head></head><body><title>Late</title>"_s, std::nullopt },
        { "TitleAfterBodyStart", u"<html><body><svg><title>Icon</title></svg>"_s, std::nullopt },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PageTitle::find(row.html), row.title);
    }
    // The end of the title does not end the head. Its closing tag does, and so does a body start
    // tag, here in capitals.
    EXPECT_FALSE(PageTitle::headEnded(u"<head><title>x</title>"_s));
    EXPECT_TRUE(PageTitle::headEnded(u"<head><title>x</title></head>"_s));
    EXPECT_TRUE(PageTitle::headEnded(u"<title>x</title><BODY class=a>"_s));
    // This closing tag is only a string inside a script, so the head is still open.
    EXPECT_FALSE(PageTitle::headEnded(u"<script>\"</head>\"</script>"_s));
}

TEST(PageTitleTest, CleanedTitleIsOneSafeLine)
{
    struct Row
    {
        const char *name;
        QString title;
        QString cleaned;
    };
    // Only the control character itself goes: ESC is dropped from the colour sequence and its
    // "[31m" stays as text. The joiner U+200D survives, since without it one emoji would fall
    // apart into two.
    const QList<Row> rows {
        { "Unchanged", u"Example Domain"_s, u"Example Domain"_s },
        { "WhiteSpaceRuns", u"  a \t\n b\r\n\u2028c\u00a0\u3000d  "_s, u"a b c d"_s },
        { "ControlCharacters", u"a\u0000b\u0007c\u001b[31md\u007f\u009be"_s, u"abc[31mde"_s },
        // Dropped controls do not leave two spaces.
        { "ControlBetweenSpaces", u"a \u0001 b"_s, u"a b"_s },
        { "BidiControls", u"\u202Eabc\u202C \u2066x\u2069\u200F"_s, u"abc x"_s },
        { "JoinersKept", u"\U0001F468\u200D\U0001F469"_s, u"\U0001F468\u200D\U0001F469"_s },
        { "Nothing", u"\n\u0001\u202E "_s, QString() },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PageTitle::cleaned(row.title), row.cleaned);
    }
}

}
