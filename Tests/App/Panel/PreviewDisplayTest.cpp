// The preview's and the command sheet's texts: the 20000-character cut, colour rows, link parts,
// the caption's parts with real file attributes, and the sheet's key caps.
#include "PreviewDisplay.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The tests read numbers as an English locale writes them.
class EnglishLocale : public ::testing::Test
{
protected:
    // The default locale is global to the process, so TearDown has to put it back or tests that
    // run later would see English numbers too.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(m_before); }

private:
    // A default-constructed QLocale takes the current default, and the fixture is built before
    // SetUp runs, so this holds the locale from before the change.
    QLocale m_before;
};

using PreviewText = EnglishLocale;
using Caption = EnglishLocale;

TEST_F(PreviewText, CutsAtTwentyThousandCharactersNeverInsideOne)
{
    // Leaves room for exactly one more character, so whatever is appended sits right at the cut.
    const QString a19999(19999, u'a');
    // Two UTF-16 units that read as one character; the emoji below takes four. The limit counts
    // characters as a reader sees them, so 19999 letters plus the emoji are 20003 units but only
    // 20000 characters, and both survive whole.
    const QString accent = u"e\u0301"_s;
    const QString thumbs = u"\U0001F44D\U0001F3FD"_s;
    const struct
    {
        const char *name;
        QString content;
        QString shown;
        // True only when something was left out, not when the text just reaches the limit.
        bool truncated;
    } rows[] = {
        { "exactly the limit", QString(20000, u'x'), QString(20000, u'x'), false },
        { "one more", QString(20001, u'x'), QString(20000, u'x'), true },
        { "combining accent last counts as one", a19999 + accent, a19999 + accent, false },
        { "combining accent at the edge stays whole", a19999 + accent + u'z', a19999 + accent, true },
        { "skin-toned emoji at the edge stays whole", a19999 + thumbs + u'z', a19999 + thumbs, true },
        { "CR LF is one character", QString(19999, u'b') + u"\r\n"_s, QString(19999, u'b') + u"\r\n"_s,
            false },
        { "empty", QString(), QString(), false },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const PreviewDisplay::PreviewText cut = PreviewDisplay::previewText(row.content);
        EXPECT_EQ(cut.shown, row.shown);
        EXPECT_EQ(cut.truncated, row.truncated);
    }
    EXPECT_EQ(PreviewDisplay::truncationNote(),
        u"Preview shows the first 20,000 characters \u2014 Paste inserts the full text."_s);
}

TEST(PreviewDisplay, ColorRowsInPlainIntegers)
{
    const struct
    {
        QString content;
        // Hex, RGB and HSL in that order, or no value when the text is not a colour. In #abc each
        // digit is doubled to AA BB CC, that is 170, 187, 204; the lightness is (204 + 170) / 2 /
        // 255, shown as 73%, and the saturation is 34 / (510 - 374) = 25%.
        std::optional<std::array<QString, 3>> rows;
    } rows[] = {
        { u"#abc"_s, std::array { u"#ABC"_s, u"170, 187, 204"_s, u"210\u00B0, 25%, 73%"_s } },
        { u"#ff8800"_s, std::array { u"#FF8800"_s, u"255, 136, 0"_s, u"32\u00B0, 100%, 50%"_s } },
        // Upper-cased as stored, surrounding white space kept; the alpha pair ignored.
        { u" #11223380\n"_s, std::array { u" #11223380\n"_s, u"17, 34, 51"_s, u"210\u00B0, 50%, 13%"_s } },
        { u"#12345"_s, std::nullopt },
        { u"orange"_s, std::nullopt },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.content.toStdString());
        const std::optional<PreviewDisplay::ColorRows> found = PreviewDisplay::colorRows(row.content);
        // Fatal on a mismatch, so neither optional is read below unless both hold a value.
        ASSERT_EQ(found.has_value(), row.rows.has_value());
        if (!found)
            continue;
        EXPECT_EQ(found->hex, (*row.rows)[0]);
        EXPECT_EQ(found->rgb, (*row.rows)[1]);
        EXPECT_EQ(found->hsl, (*row.rows)[2]);
    }
}

TEST(PreviewDisplay, LinkPartsKeepTheHostAsWritten)
{
    const struct
    {
        QString content;
        // Without user, port or the brackets of an IPv6 address, and in the letter case of the
        // content, which QUrl's own host would lose.
        QString host;
        // Percent-decoded, without query or fragment. A dash stands for a link with no path at
        // all, while a bare "/" is shown as it is; a percent sign that starts no escape is kept,
        // as in "/100%".
        QString path;
        // The host's first character in upper case, whatever it is: "::1" gives a colon.
        QString badge;
    } rows[] = {
        { u"https://Example.COM"_s, u"Example.COM"_s, u"\u2014"_s, u"E"_s },
        { u"https://example.com/"_s, u"example.com"_s, u"/"_s, u"E"_s },
        { u"https://example.com/a%20b/c?q=1#top"_s, u"example.com"_s, u"/a b/c"_s, u"E"_s },
        { u"http://user@[::1]:8080/x"_s, u"::1"_s, u"/x"_s, u":"_s },
        // Links as they are really copied: characters a URL may not hold bare do not spoil them.
        { u"https://fonts.example.com/css?family=Roboto|Open+Sans"_s, u"fonts.example.com"_s, u"/css"_s,
            u"F"_s },
        { u"https://api.example.com/users/{id}"_s, u"api.example.com"_s, u"/users/{id}"_s, u"A"_s },
        { u"https://example.com/100%"_s, u"example.com"_s, u"/100%"_s, u"E"_s },
        // The content is stored as copied, with the line feed a terminal adds.
        { u" https://example.com/x\n"_s, u"example.com"_s, u"/x"_s, u"E"_s },
        // No scheme: no host, and the whole text is the path.
        { u"www.example.org/docs"_s, u"www.example.org/docs"_s, u"www.example.org/docs"_s, u"W"_s },
        { u"\u00e9t\u00e9.example/x"_s, u"\u00e9t\u00e9.example/x"_s, u"\u00e9t\u00e9.example/x"_s,
            u"\u00c9"_s },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.content.toStdString());
        const PreviewDisplay::LinkParts parts = PreviewDisplay::linkParts(row.content);
        EXPECT_EQ(parts.host, row.host);
        EXPECT_EQ(parts.path, row.path);
        EXPECT_EQ(parts.badge, row.badge);
    }
}

TEST_F(Caption, PartsPerType)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = dir.filePath(u"p.png"_s);
    ASSERT_TRUE(QImage(1920, 1080, QImage::Format_RGB32).save(picture, "PNG"));
    const QString pdf = dir.filePath(u"report.pdf"_s);
    {
        // The block closes the file, so all 1500 bytes are on disk before its size is read;
        // counted in thousands they show as 1.5 kB.
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1500, 'x'));
    }
    const QString folder = dir.filePath(u"photos"_s);
    ASSERT_TRUE(QDir().mkpath(folder));

    // A fixed time in seconds keeps ages exact: clips are dated 7200 seconds earlier, so the rows
    // read "2h ago" whenever the test runs.
    const double now = 700000000;
    const auto clip = [&](ClipType type, const QString &content, std::optional<QString> source = u"Kate"_s) {
        return ClipItem { QUuid::createUuid(), type, content, source, std::nullopt, now - 7200, false };
    };
    const auto facts = [](const QString &path) { return PreviewDisplay::readFileFacts(path); };
    // The kinds are the MIME database's descriptions; the test's private data folders leave Qt
    // with its built-in database, which may have none.
    const auto kindOf = [](const QString &path) {
        const QString kind = QMimeDatabase().mimeTypeForFile(path).comment();
        // An empty description adds no part instead of a blank one, so the expected list holds
        // with either database.
        return kind.isEmpty() ? QStringList() : QStringList { kind };
    };
    const struct
    {
        const char *name;
        ClipItem item;
        // Facts are read beforehand and passed in: without them a file's caption has neither kind
        // nor size, even though the PDF exists. A picture needs none, as its dimensions are found
        // from the path in the clip.
        std::optional<PreviewDisplay::FileFacts> file;
        // The parts after source and age. Text shows its character count up to 262144 UTF-8 bytes
        // and its size beyond that: 100000 euro signs take 300000 bytes, hence 300.0 kB. Code
        // counts line feeds plus one, so CR LF adds one line and a lone CR none.
        QStringList third;
    } rows[] = {
        { "text of 1234 characters", clip(ClipType::Text, QString(1234, u'w')), {},
            { u"1,234 characters"_s } },
        { "text of one character", clip(ClipType::Text, u"\U0001F44D\U0001F3FD"_s), {},
            { u"1 characters"_s } },
        { "text of exactly the byte limit", clip(ClipType::Text, QString(262144, u'w')), {},
            { u"262,144 characters"_s } },
        { "text one byte over", clip(ClipType::Text, QString(262145, u'w')), {}, { u"262.1 kB"_s } },
        { "100000 three-byte characters", clip(ClipType::Text, QString(100000, QChar(0x20AC))), {},
            { u"300.0 kB"_s } },
        { "code without a line feed", clip(ClipType::Code, u"let x = 1;"_s), {}, { u"1 lines"_s } },
        { "code ending in a line feed", clip(ClipType::Code, u"let x = 1;\n"_s), {}, { u"2 lines"_s } },
        { "code with CR LF", clip(ClipType::Code, u"a;\r\nb;\r\nc;"_s), {}, { u"3 lines"_s } },
        { "code with lone CR", clip(ClipType::Code, u"a;\rb;\rc;"_s), {}, { u"1 lines"_s } },
        { "picture", clip(ClipType::Image, picture), {}, { u"1,920 \u00D7 1,080"_s } },
        { "missing picture", clip(ClipType::Image, dir.filePath(u"gone.png"_s)), {}, {} },
        { "file", clip(ClipType::File, pdf), facts(pdf), kindOf(pdf) + QStringList { u"1.5 kB"_s } },
        { "folder has no size", clip(ClipType::File, folder), facts(folder), kindOf(folder) },
        { "missing file", clip(ClipType::File, dir.filePath(u"gone.txt"_s)),
            facts(dir.filePath(u"gone.txt"_s)), {} },
        { "file not read yet", clip(ClipType::File, pdf), std::nullopt, {} },
        { "link", clip(ClipType::Link, u"https://example.com"_s), {}, {} },
        { "colour", clip(ClipType::Color, u"#abc"_s), {}, {} },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PreviewDisplay::captionParts(row.item, now, row.file),
            QStringList({ u"Kate"_s, u"2h ago"_s }) + row.third);
    }
    // Without a source application.
    EXPECT_EQ(PreviewDisplay::captionParts(clip(ClipType::Link, u"x"_s, std::nullopt), now - 7200 + 5, {}),
        QStringList({ u"Unknown"_s, u"just now"_s }));
}

TEST(PreviewDisplay, CommandCaps)
{
    EXPECT_EQ(PreviewDisplay::commandCap(0, false), u"Ctrl 1"_s);
    EXPECT_EQ(PreviewDisplay::commandCap(8, false), u"Ctrl 9"_s);
    // The index counts from 0, so 8 is the ninth row and the last with a digit; later rows get an
    // empty cap.
    EXPECT_EQ(PreviewDisplay::commandCap(9, false), QString());
    // The flag wins over the index: row 3 would otherwise show Ctrl 4, and row 12 nothing.
    EXPECT_EQ(PreviewDisplay::commandCap(3, true), u"\u23CE"_s);
    EXPECT_EQ(PreviewDisplay::commandCap(12, true), u"\u23CE"_s);
}

}
