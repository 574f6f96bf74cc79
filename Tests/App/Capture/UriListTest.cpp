/*
 * Feeds UriList::firstLocalFile a table of URI lists and compares the optional path it returns
 * with the expected one. Comments, blank lines, other hosts, relative paths, other schemes and an
 * encoded NUL are passed over until a line qualifies; nullopt says that none did.
 */
#include "UriList.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

TEST(UriList, TheFirstAbsoluteLocalPathMakesTheFile)
{
    const struct
    {
        const char *name;
        QByteArray list;
        std::optional<QString> path;
    } rows[] = {
        { "FirstOfSeveral", "file:///home/me/a%20b.txt\r\nfile:///home/me/c.txt\r\n",
            QStringLiteral("/home/me/a b.txt") },
        { "CommentsAndBlankLines", "# copied\r\n\r\nfile:///tmp/x\r\n", QStringLiteral("/tmp/x") },
        { "LocalHost", "file://localhost/home/me/a.txt", QStringLiteral("/home/me/a.txt") },
        { "LocalHostInCapitals", "file://LOCALHOST/home/me/a.txt", QStringLiteral("/home/me/a.txt") },
        { "Utf8", "file:///tmp/caf%C3%A9", QStringLiteral("/tmp/caf\u00e9") },
        { "OtherHost", "file://server/share/a.txt", std::nullopt },
        { "RelativePath", "file:relative.txt", std::nullopt },
        { "Nul", "file:///tmp/a%00b", std::nullopt },
        { "NotAFile", "https://example.com/a.txt\r\n", std::nullopt },
        { "SkipsToTheFirstGoodOne", "file:relative.txt\r\nfile:///tmp/a%00b\r\nfile:///tmp/good\r\n",
            QStringLiteral("/tmp/good") },
        { "Empty", "", std::nullopt },
    };
    for (const auto &row : rows) {
        // EXPECT_EQ lets the loop go on after a mismatch, so the trace is what tells which row
        // failed.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(UriList::firstLocalFile(row.list), row.path);
    }
}
