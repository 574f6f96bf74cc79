/*
 * Builds clips of each type, asks SmartActions for their actions and compares labels, order,
 * effects and toasts with tables written out by hand. Rows go through one shared checker, which
 * first matches the whole label list and then runs each action, while small builder functions give
 * the results that many rows have in common. Other tests take single actions by position or label
 * to check excerpts, character counts, size limits, long documents, time zones and concurrent use.
 * The last tests tie the catalogue's labels to their symbols, so a renamed label has to be changed
 * in both places.
 */
#include "SmartActions.h"
#include "ClipItem.h"
#include "ContentDetectors.h"
#include "QtPrinters.h"
#include "SmartActionSymbols.h"
#include "TextUnits.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <ostream>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

// GoogleTest finds this by argument-dependent lookup when a comparison of results fails, so it has
// to stay outside the unnamed namespace below. The effect kind is printed as its number, payload
// and toast as UTF-8.
void PrintTo(const SmartActionResult &result, std::ostream *os)
{
    *os << "{kind " << int(result.effect.kind) << ", \"" << result.effect.payload.toStdString()
        << "\", toast \"" << result.toast.toStdString() << "\"}";
}

namespace {

using Kind = SmartActionEffect::Kind;

// One action as a row expects it. The label is compared through the list of all labels; the other
// three members are put together into the SmartActionResult that run() must equal.
struct Expected
{
    QString label;
    Kind kind;
    QString payload;
    QString toast;
};

// One clip content with its complete list of actions in the order they are offered. An action that
// is missing, extra or out of place fails the row, so a new catalogue action needs an entry in
// each row it applies to.
struct CatalogueRow
{
    const char *name;
    QString content;
    std::vector<Expected> actions;
};

// Each call makes a fresh random id, so two clips with the same content are still different items.
// An expectation must therefore not depend on the id.
ClipItem clip(ClipType type, const QString &content)
{
    return ClipItem { QUuid::createUuid(), type, content, std::nullopt, std::nullopt, 0, false };
}

// The time zone is fixed to UTC so that the text of "Convert to date" is the same on every
// machine. Tests about the zone itself call SmartActions::actions directly.
QList<SmartAction> actionsOf(ClipType type, const QString &content)
{
    return SmartActions::actions(clip(type, content), QTimeZone::utc());
}

QStringList labels(const QList<SmartAction> &actions)
{
    QStringList result;
    for (const SmartAction &action : actions)
        result.append(action.label);
    return result;
}

// Puts the text between U+201C and U+201D, the curly quotes used in the toasts, and not between
// ASCII quotes.
QString quoted(const QString &text)
{
    return QChar(0x201C) + text + QChar(0x201D);
}

// Runs every row against the catalogue for one clip type. The trace names the row and then the
// action, since all failures are reported from the same few lines here.
void checkCatalogue(ClipType type, const std::vector<CatalogueRow> &rows)
{
    for (const CatalogueRow &row : rows) {
        SCOPED_TRACE(row.name);
        const QList<SmartAction> actions = actionsOf(type, row.content);
        QStringList expectedLabels;
        for (const Expected &expected : row.actions)
            expectedLabels.append(expected.label);
        // This has to be a fatal check: equal label lists also mean equal lengths, which makes the
        // indexing of actions in the loop below valid. A mismatch returns from this function, so
        // the rows after it are not run.
        ASSERT_EQ(labels(actions), expectedLabels);
        for (size_t i = 0; i < row.actions.size(); ++i) {
            const Expected &expected = row.actions[i];
            SCOPED_TRACE(expected.label.toStdString());
            // The parentheses around the braced result are needed because the preprocessor would
            // otherwise split the macro's arguments at the commas inside the braces.
            EXPECT_EQ(actions[qsizetype(i)].run(),
                (SmartActionResult {
                    SmartActionEffect { expected.kind, expected.payload }, expected.toast }));
        }
    }
}

// Suits cleaned texts of up to thirty characters, which the toast shows whole. For longer ones the
// toast is cut and ends in an ellipsis, so those rows spell out the action themselves.
Expected cleanWhitespace(const QString &cleaned)
{
    return { u"Clean whitespace"_s, Kind::Copy, cleaned, u"Cleaned "_s + quoted(cleaned) };
}

// The toast repeats the slug in full, so the same limit of thirty characters applies as for the
// cleaned text above.
Expected slugify(const QString &slug)
{
    return { u"Slugify"_s, Kind::Copy, slug, u"Copied "_s + quoted(slug) };
}

// The payload is the clip's text with its white space untouched, as the row with collapsed white
// space shows: "Clean whitespace" gives "a b c" there while the QR code keeps the tabs and line
// breaks.
Expected qrCode(const QString &text)
{
    return { u"QR code"_s, Kind::CopyQRCode, text, u"Generating QR …"_s };
}

TEST(SmartActions, TextClips)
{
    const QString json = u"{ \"a\" : 1, \"b\" : 2 }"_s; // 20 characters
    // At 57 characters the token is too long for a toast. Its excerpt is the 20 characters of the
    // first part, the dot and 9 more, then the ellipsis, which is why its row writes out two
    // actions instead of using the helpers.
    const QString token = u"eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIiwiYWRtaW4iOnRydWV9.sig"_s;
    // Rewrites that depend on the content come first, followed by the general actions, with the QR
    // code last. A text of digits alone gets no "Slugify" entry, unlike the other single-line
    // rows.
    checkCatalogue(ClipType::Text,
        {
            { "EpochSeconds", u"1700000000"_s,
                {
                    { u"Convert to date"_s, Kind::Copy, u"2023-11-14T22:13:20Z"_s,
                        u"Copied 2023-11-14T22:13:20Z"_s },
                    cleanWhitespace(u"1700000000"_s),
                    qrCode(u"1700000000"_s),
                } },
            { "HelloWorld", u"hello world"_s,
                {
                    cleanWhitespace(u"hello world"_s),
                    slugify(u"hello-world"_s),
                    qrCode(u"hello world"_s),
                } },
            { "Json", json,
                {
                    { u"Pretty-print JSON"_s, Kind::Copy, u"{\n  \"a\": 1,\n  \"b\": 2\n}"_s,
                        u"Copied pretty JSON"_s },
                    { u"Minify JSON"_s, Kind::Copy, u"{\"a\":1,\"b\":2}"_s, u"Minified · 20 → 13 chars"_s },
                    cleanWhitespace(json),
                    slugify(u"a-1-b-2"_s),
                    qrCode(json),
                } },
            { "Base64", u"aGVsbG8gd29ybGQ="_s,
                {
                    { u"Decode Base64"_s, Kind::Copy, u"hello world"_s, u"Decoded “hello world”"_s },
                    cleanWhitespace(u"aGVsbG8gd29ybGQ="_s),
                    slugify(u"agvsbg8gd29ybgq"_s),
                    qrCode(u"aGVsbG8gd29ybGQ="_s),
                } },
            { "PercentEncoded", u"a%20b"_s,
                {
                    { u"URL-decode"_s, Kind::Copy, u"a b"_s, u"Decoded “a b”"_s },
                    cleanWhitespace(u"a%20b"_s),
                    slugify(u"a-20b"_s),
                    qrCode(u"a%20b"_s),
                } },
            { "Token", token,
                {
                    { u"Decode JWT payload"_s, Kind::Copy, u"{\n  \"admin\": true,\n  \"sub\": \"1\"\n}"_s,
                        u"Copied JWT payload"_s },
                    { u"Clean whitespace"_s, Kind::Copy, token,
                        u"Cleaned “eyJhbGciOiJIUzI1NiJ9.eyJzdWIiO…”"_s },
                    { u"Slugify"_s, Kind::Copy,
                        u"eyjhbgcioijiuzi1nij9-eyjzdwiioiixiiwiywrtaw4ionrydwv9-sig"_s,
                        u"Copied “eyjhbgcioijiuzi1nij9-eyjzdwiio…”"_s },
                    qrCode(token),
                } },
            // The line break inside also rules out a slug.
            { "WhiteSpaceCollapsed", u"  a \t b\r\n\u00a0c\u2028 "_s,
                {
                    cleanWhitespace(u"a b c"_s),
                    qrCode(u"  a \t b\r\n\u00a0c\u2028 "_s),
                } },
        });
}

TEST(SmartActions, ExcerptIsThirtyCharacters)
{
    // Five words of 10, 10, 10, 10 and 12 letters with four spaces make 56. The spaces count
    // towards the excerpt: 10 + 1 + 10 + 1 + 8 = 30, so the cut falls after "uvwxyzAB".
    const QString fifty = u"abcdefghij klmnopqrst uvwxyzABCD EFGHIJKLMN OPQRSTUVWXYZ"_s;
    ASSERT_EQ(fifty.size(), 56);
    const QList<SmartAction> actions = actionsOf(ClipType::Text, fifty);
    const int clean = int(labels(actions).indexOf(u"Clean whitespace"_s));
    EXPECT_EQ(actions[clean].run().toast, u"Cleaned “abcdefghij klmnopqrst uvwxyzAB…”"_s);

    // Thirty characters after collapsing: no ellipsis. Runs of white space count once.
    const QString thirty = u"abcdefghij   klmnopqrst\n\nuvwxyzA"_s;
    EXPECT_EQ(actionsOf(ClipType::Text, thirty)[0].run().toast, u"Cleaned “abcdefghij klmnopqrst uvwxyzA”"_s);

    // Characters, not UTF-16 units: a family emoji is one character.
    const QString family = u"\U0001F468\u200d\U0001F469\u200d\U0001F467"_s;
    // The family is eight UTF-16 units, three surrogate pairs and two joiners, but counts as the
    // thirtieth character after 29 times "x". A cut at thirty units would split its first
    // surrogate pair; the right cut keeps it whole and drops "yz".
    const QString emoji = QString(29, u'x') + family + u"yz"_s;
    EXPECT_EQ(actionsOf(ClipType::Text, emoji)[0].run().toast,
        u"Cleaned “"_s + QString(29, u'x') + family + u"…”"_s);

    // White space alone still offers "Clean whitespace", here as the first action. It copies an
    // empty text, and the toast shows empty quotes without an ellipsis.
    EXPECT_EQ(actionsOf(ClipType::Text, u" \n "_s)[0].run(),
        (SmartActionResult { SmartActionEffect { Kind::Copy, QString() }, u"Cleaned “”"_s }));
}

// Toasts collapse only the start of a long text; the excerpt must still be the one of the whole
// collapsed text, wherever white space runs and long characters fall.
TEST(SmartActions, ExcerptOfLongTexts)
{
    const QString family = u"\U0001F468\u200d\U0001F469\u200d\U0001F467"_s;
    // The rows put white space and multi-unit characters where a shortened scan could go wrong. In
    // "FamilyAcrossTheWindow", for example, the first family fills units 253 to 260, so a prefix
    // of 256 units would end inside it.
    const struct
    {
        const char *name;
        QString text;
    } rows[] = {
        { "Prose", u"The quick brown fox jumps over the lazy dog. "_s.repeated(2000) },
        { "SpaceBeforeText", QString(5000, u' ') + u"word "_s.repeated(40) },
        { "SpaceRunsAtEveryWindow", (QString(250, u'\n') + u"ab"_s).repeated(100) },
        { "FewCharactersThenSpace",
            u"a b"_s + QString(300, u'\t') + u"c d e f g h i j k l m n o p q r s t u v"_s },
        { "ExactlyThirtyThenSpace", QString(30, u'x') + QString(1000, u' ') },
        { "ThirtyOneFarApart", QString(30, u'x') + QString(1000, u' ') + u'y' },
        { "Families", (family + u' ').repeated(300) },
        { "FamilyAcrossTheWindow", QString(253, u' ') + family.repeated(200) },
        { "Combining", u"e\u0301 "_s.repeated(500) },
        { "CrLf", u"a\r\n"_s.repeated(3000) },
    };
    // An action that is not offered gives a default result instead of an access at index -1, so
    // the row fails in a comparison and the remaining rows can be reported properly.
    const auto run = [](const QString &text, const QString &label) {
        const QList<SmartAction> actions = actionsOf(ClipType::Text, text);
        const qsizetype index = labels(actions).indexOf(label);
        return index == -1 ? SmartActionResult {} : actions[index].run();
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // "URL-decode" toasts the excerpt of the decoded text as it is, white space and all; the
        // payload of "Clean whitespace" is the whole text collapsed.
        const SmartActionResult decode = run(row.text + u"%41"_s, u"URL-decode"_s);
        // No row text holds a percent sign, so the appended "%41" is what makes "URL-decode"
        // available, and it decodes to "A". That letter also ends the text with something other
        // than white space: thirty "x" and 1000 spaces collapse to "x…x A", 32 characters, and the
        // toast needs an ellipsis.
        ASSERT_EQ(decode.effect.payload, row.text + u'A');
        // Running the second action on the decoded payload gives the whole text collapsed, an
        // independent reference for the excerpt in the first action's toast.
        const QString collapsed = run(decode.effect.payload, u"Clean whitespace"_s).effect.payload;
        // The view owns no characters, so the collapsed text is kept in a named variable until the
        // comparison below is done.
        const QStringView head = TextUnits::leftCharacters(collapsed, 30);
        // The sizes are both in UTF-16 units, which is enough to tell whether anything was cut:
        // the head is shorter than the collapsed text exactly when characters were left out.
        EXPECT_EQ(decode.toast,
            u"Decoded "_s
                + quoted(head.toString() + (head.size() < collapsed.size() ? u"\u2026"_s : QString())));
    }
}

// Long documents are only tested while the list is built and rewritten when the action runs; the
// results are the detectors' all the same.
TEST(SmartActions, LongDocumentsAreRewrittenWhenRun)
{
    // The repeated object ends in a comma, so the closing "0" is needed to keep the array valid.
    // The result is 9 + 400 × 22 + 3 = 8812 units long.
    const QString json = u"{\"list\":["_s + u"{\"b\":\"x/y\",\"a\":[1,2]},"_s.repeated(400) + u"0]}"_s;
    const QString xml
        = u"<list>"_s + u"<item id=\"1\"><name>a &amp; b</name></item>"_s.repeated(200) + u"</list>"_s;
    // Guards the premise of the test: with fewer repeats the documents could become short enough
    // that the long-document handling is no longer what is being tested.
    ASSERT_GT(json.size(), 4096);
    ASSERT_GT(xml.size(), 4096);

    const QList<SmartAction> text = actionsOf(ClipType::Text, json);
    // The text is far over the 1024 bytes allowed for a QR code, and no slug is expected either.
    // The check is fatal because the lines below use the first two actions by position.
    ASSERT_EQ(
        labels(text), (QStringList { u"Pretty-print JSON"_s, u"Minify JSON"_s, u"Clean whitespace"_s }));
    // The optional is dereferenced without a test of its own; the label check just above has
    // already required that "Minify JSON" is offered for this text.
    const QString minified = *ContentDetectors::minifiedJSON(json);
    EXPECT_EQ(text[0].run(),
        (SmartActionResult { { Kind::Copy, *ContentDetectors::prettyJSON(json) }, u"Copied pretty JSON"_s }));
    EXPECT_EQ(text[1].run(),
        (SmartActionResult {
            { Kind::Copy, minified }, u"Minified · %1 → %2 chars"_s.arg(json.size()).arg(minified.size()) }));

    // Both documents must offer the same "Format" action, but the reference comes from a different
    // detector for each: prettyJSON for the JSON text, formattedXML for the XML one.
    for (const QString &document : { json, xml }) {
        const QList<SmartAction> code = actionsOf(ClipType::Code, document);
        ASSERT_EQ(labels(code).first(), u"Format"_s);
        const std::optional<QString> formatted = document == json ? ContentDetectors::prettyJSON(document)
                                                                  : ContentDetectors::formattedXML(document);
        EXPECT_EQ(code[0].run(), (SmartActionResult { { Kind::Copy, *formatted }, u"Formatted · copied"_s }));
    }
    // Long documents that do not parse offer no rewrite.
    EXPECT_EQ(labels(actionsOf(ClipType::Code, xml.chopped(1))).first(), u"Copy fenced code"_s);
    // One surplus bracket after the document makes the whole text invalid JSON, just as removing
    // the final ">" does for the XML above. For a code clip the list then starts with the fenced
    // copy; for a text clip of this length only the white space action is left.
    EXPECT_EQ(labels(actionsOf(ClipType::Code, json + u']')).first(), u"Copy fenced code"_s);
    EXPECT_EQ(labels(actionsOf(ClipType::Text, json + u']')), (QStringList { u"Clean whitespace"_s }));
}

TEST(SmartActions, MinifyCountsCharacters)
{
    // é decomposed and CR LF are one character each.
    const QString input = u"[\"e\u0301\",\r\n 1]"_s;
    // Counted as characters, the input is [ " é " , CRLF space 1 ], which is 9, and the output
    // loses the line break and the space, which leaves 7. In UTF-16 units the toast would read 11
    // and 8 instead.
    const QList<SmartAction> actions = actionsOf(ClipType::Text, input);
    ASSERT_EQ(actions[1].label, u"Minify JSON"_s);
    EXPECT_EQ(actions[1].run().toast, u"Minified · 9 → 7 chars"_s);
}

TEST(SmartActions, TextQRCodeLimitIsUtf8Bytes)
{
    const QString euros = QString(341, QChar(0x20AC)); // 1023 bytes
    // 1023 bytes plus one "a" is exactly 1024, the largest size that still gets a QR code. The
    // next line adds one byte more and must lose it.
    EXPECT_TRUE(labels(actionsOf(ClipType::Text, euros + u'a')).contains(u"QR code"_s));
    EXPECT_FALSE(labels(actionsOf(ClipType::Text, euros + u"ab"_s)).contains(u"QR code"_s));
    // One more euro sign makes 1026 bytes in only 342 characters, so a limit counted in characters
    // or UTF-16 units would wrongly let this text through.
    EXPECT_FALSE(labels(actionsOf(ClipType::Text, euros + QChar(0x20AC))).contains(u"QR code"_s));
    EXPECT_TRUE(labels(actionsOf(ClipType::Text, QString(1024, u'a'))).contains(u"QR code"_s));
    EXPECT_FALSE(labels(actionsOf(ClipType::Text, QString(1025, u'a'))).contains(u"QR code"_s));
    // Links have no limit.
    EXPECT_TRUE(labels(actionsOf(ClipType::Link, u"https://example.com/"_s + QString(5000, u'a')))
                    .contains(u"QR code"_s));
}

TEST(SmartActions, ExclusivePairs)
{
    // A Base64 text holds no "%", a token holds dots: these never come together.
    for (const QString &text : { u"aGVsbG8gd29ybGQ="_s, u"a%20b"_s, u"eyJhIjoxfQ.eyJhIjoxfQ.eyJhIjoxfQ"_s }) {
        // These checks would also pass if neither action were offered. That each of them is
        // offered for its own kind of text is covered by the rows for text clips.
        const QStringList offered = labels(actionsOf(ClipType::Text, text));
        EXPECT_FALSE(offered.contains(u"Decode Base64"_s) && offered.contains(u"URL-decode"_s));
        EXPECT_FALSE(offered.contains(u"Decode Base64"_s) && offered.contains(u"Decode JWT payload"_s));
    }
}

// The payload keeps the link as it was written, with any user, port or query, while the toast
// names just the domain. The two are separate arguments because the domain cannot be read off the
// link for every row.
Expected openLink(const QString &link, const QString &domain)
{
    return { u"Open link"_s, Kind::OpenURL, link, u"Opening "_s + domain + u" …"_s };
}

// Running the action yields the link and a progress toast. The finished Markdown text is not part
// of the result, so no network access is needed to test it.
Expected markdown(const QString &link)
{
    return { u"Copy as Markdown"_s, Kind::CopyMarkdownLink, link, u"Fetching title …"_s };
}

// The domain appears in this toast without quotes, unlike slugs and file names.
Expected copyDomain(const QString &domain)
{
    return { u"Copy domain"_s, Kind::Copy, domain, u"Copied "_s + domain };
}

TEST(SmartActions, LinkClips)
{
    const QString tracked = u"https://example.com/p?utm_source=x"_s;
    // The query has a parameter that is not a tracker, so "Strip trackers" must be absent and
    // "Open link" comes first.
    const QString clean = u"https://example.com/p?id=7"_s;
    // Without a scheme no host is found, and the complete text, path included, stands in for the
    // domain in both the toast and the copied value.
    const QString bare = u"www.example.com/x"_s;
    const QString written = u"https://user:pw@WWW.Example.COM:8080/x"_s;
    // When there is something to strip, that action leads the list; the other four are the same
    // for every link. The IPv6 row expects the host without its square brackets, though the link
    // itself keeps them. With white space around the link, the payloads hold the trimmed link.
    checkCatalogue(ClipType::Link,
        {
            { "Tracked", tracked,
                {
                    { u"Strip trackers"_s, Kind::Copy, u"https://example.com/p"_s,
                        u"Removed tracking params"_s },
                    openLink(tracked, u"example.com"_s),
                    markdown(tracked),
                    copyDomain(u"example.com"_s),
                    qrCode(tracked),
                } },
            { "Clean", clean,
                {
                    openLink(clean, u"example.com"_s),
                    markdown(clean),
                    copyDomain(u"example.com"_s),
                    qrCode(clean),
                } },
            { "NoScheme", bare, { openLink(bare, bare), markdown(bare), copyDomain(bare), qrCode(bare) } },
            // The host as written: without user, password and port, letter case kept.
            { "HostAsWritten", written,
                {
                    openLink(written, u"WWW.Example.COM"_s),
                    markdown(written),
                    copyDomain(u"WWW.Example.COM"_s),
                    qrCode(written),
                } },
            { "Ipv6", u"http://[::1]:8080/"_s,
                {
                    openLink(u"http://[::1]:8080/"_s, u"::1"_s),
                    markdown(u"http://[::1]:8080/"_s),
                    copyDomain(u"::1"_s),
                    qrCode(u"http://[::1]:8080/"_s),
                } },
            // Links as they are really copied, with characters a URL may not hold bare: the host
            // is the one the detector read.
            { "BarInQuery", u"https://fonts.example.com/css?family=Roboto|Open+Sans"_s,
                {
                    openLink(
                        u"https://fonts.example.com/css?family=Roboto|Open+Sans"_s, u"fonts.example.com"_s),
                    markdown(u"https://fonts.example.com/css?family=Roboto|Open+Sans"_s),
                    copyDomain(u"fonts.example.com"_s),
                    qrCode(u"https://fonts.example.com/css?family=Roboto|Open+Sans"_s),
                } },
            { "BracesInPath", u"https://api.example.com/users/{id}"_s,
                {
                    openLink(u"https://api.example.com/users/{id}"_s, u"api.example.com"_s),
                    markdown(u"https://api.example.com/users/{id}"_s),
                    copyDomain(u"api.example.com"_s),
                    qrCode(u"https://api.example.com/users/{id}"_s),
                } },
            { "BarePercentTracked", u"https://Shop.example/100%?utm_source=x"_s,
                {
                    { u"Strip trackers"_s, Kind::Copy, u"https://Shop.example/100%"_s,
                        u"Removed tracking params"_s },
                    openLink(u"https://Shop.example/100%?utm_source=x"_s, u"Shop.example"_s),
                    markdown(u"https://Shop.example/100%?utm_source=x"_s),
                    copyDomain(u"Shop.example"_s),
                    qrCode(u"https://Shop.example/100%?utm_source=x"_s),
                } },
            // A link copied with a line feed after it still opens, strips and shows its host.
            { "SurroundingWhiteSpace", u"  "_s + tracked + u"\n"_s,
                {
                    { u"Strip trackers"_s, Kind::Copy, u"https://example.com/p"_s,
                        u"Removed tracking params"_s },
                    openLink(tracked, u"example.com"_s),
                    markdown(tracked),
                    copyDomain(u"example.com"_s),
                    qrCode(tracked),
                } },
        });
}

TEST(SmartActions, ImageClips)
{
    // 36 times "n" plus ".png" is 40 characters, so the toast keeps thirty "n" and loses the
    // extension. The copied name and the path are never shortened.
    const QString name40 = QString(36, u'n') + u".png"_s;
    // The content of an image clip is a path. Text recognition and saving carry the full path as
    // payload, whereas "Copy filename" carries its last component.
    checkCatalogue(ClipType::Image,
        {
            { "ShortName", u"/x/images/ab12.png"_s,
                {
                    { u"Copy text (OCR)"_s, Kind::RecognizeText, u"/x/images/ab12.png"_s,
                        u"Reading text …"_s },
                    { u"Save to Desktop"_s, Kind::CopyFileToDesktop, u"/x/images/ab12.png"_s,
                        u"Saved “ab12.png” to Desktop"_s },
                    { u"Copy filename"_s, Kind::Copy, u"ab12.png"_s, u"Copied “ab12.png”"_s },
                } },
            { "LongName", u"/x/"_s + name40,
                {
                    { u"Copy text (OCR)"_s, Kind::RecognizeText, u"/x/"_s + name40, u"Reading text …"_s },
                    { u"Save to Desktop"_s, Kind::CopyFileToDesktop, u"/x/"_s + name40,
                        u"Saved “"_s + QString(30, u'n') + u"…” to Desktop"_s },
                    { u"Copy filename"_s, Kind::Copy, name40, u"Copied “"_s + QString(30, u'n') + u"…”"_s },
                } },
        });
}

TEST(SmartActions, ColorClips)
{
    // Green is 0x80 = 128, and 128 / 255 rounds to 0.502. The hue is 60 × 128 / 255, about 30.1,
    // shown as 30. Text that is not a colour still gets all three actions, with the values of
    // black.
    checkCatalogue(ClipType::Color,
        {
            { "Orange", u"#ff8000"_s,
                {
                    { u"Copy RGB"_s, Kind::Copy, u"rgb(255, 128, 0)"_s, u"Copied rgb(255, 128, 0)"_s },
                    { u"Copy HSL"_s, Kind::Copy, u"hsl(30, 100%, 50%)"_s, u"Copied hsl(30, 100%, 50%)"_s },
                    { u"Copy SwiftUI Color"_s, Kind::Copy, u"Color(red: 1.000, green: 0.502, blue: 0.000)"_s,
                        u"Copied Color literal"_s },
                } },
            { "UnparsableIsBlack", u"#zz"_s,
                {
                    { u"Copy RGB"_s, Kind::Copy, u"rgb(0, 0, 0)"_s, u"Copied rgb(0, 0, 0)"_s },
                    { u"Copy HSL"_s, Kind::Copy, u"hsl(0, 0%, 0%)"_s, u"Copied hsl(0, 0%, 0%)"_s },
                    { u"Copy SwiftUI Color"_s, Kind::Copy, u"Color(red: 0.000, green: 0.000, blue: 0.000)"_s,
                        u"Copied Color literal"_s },
                } },
        });
}

// The code is placed between the fences unchanged, each fence on its own line and no line feed
// after the closing one.
Expected fenced(const QString &code)
{
    return { u"Copy fenced code"_s, Kind::Copy, u"```\n"_s + code + u"\n```"_s,
        u"Copied fenced code block"_s };
}

TEST(SmartActions, CodeClips)
{
    const QString xml = u"<a><b>t</b></a>"_s;
    // The keys are out of order on purpose to tell two actions apart: "Format" writes "a" before
    // "b", while "Minify" of a code clip keeps the order and the single spaces, so all 24
    // characters remain.
    const QString json = u"{\"b\": [1, 2], \"a\": null}"_s;
    // "Minify" turns each run of white space into one space. The first line break and its four
    // spaces shrink from 5 characters to 1, and the second break is replaced one for one, so 28
    // becomes 24.
    const QString c = u"int main() {\n    return 0;\n}"_s;
    // Holds a quote, a CR LF, a backslash and a tab, each of which needs its own escape. CR LF
    // counts as one character and is replaced by one space, hence 9 characters before and after.
    const QString tricky = u"a\"b\r\nc\\d\te"_s;
    checkCatalogue(ClipType::Code,
        {
            { "Xml", xml,
                {
                    { u"Format"_s, Kind::Copy, u"<a>\n  <b>t</b>\n</a>"_s, u"Formatted · copied"_s },
                    fenced(xml),
                    { u"Minify"_s, Kind::Copy, xml, u"Minified · 15 → 15 chars"_s },
                    { u"Escape as string literal"_s, Kind::Copy, u"\"<a><b>t</b></a>\""_s,
                        u"Copied as string literal"_s },
                } },
            { "Json", json,
                {
                    { u"Format"_s, Kind::Copy, u"{\n  \"a\": null,\n  \"b\": [\n    1,\n    2\n  ]\n}"_s,
                        u"Formatted · copied"_s },
                    fenced(json),
                    { u"Minify"_s, Kind::Copy, json, u"Minified · 24 → 24 chars"_s },
                    { u"Escape as string literal"_s, Kind::Copy,
                        u"\"{\\\"b\\\": [1, 2], \\\"a\\\": null}\""_s, u"Copied as string literal"_s },
                } },
            { "Neither", c,
                {
                    fenced(c),
                    { u"Minify"_s, Kind::Copy, u"int main() { return 0; }"_s, u"Minified · 28 → 24 chars"_s },
                    { u"Escape as string literal"_s, Kind::Copy, u"\"int main() {\\n    return 0;\\n}\""_s,
                        u"Copied as string literal"_s },
                } },
            { "Escapes", tricky,
                {
                    fenced(tricky),
                    { u"Minify"_s, Kind::Copy, u"a\"b c\\d e"_s, u"Minified · 9 → 9 chars"_s },
                    { u"Escape as string literal"_s, Kind::Copy, u"\"a\\\"b\\r\\nc\\\\d\\te\""_s,
                        u"Copied as string literal"_s },
                } },
        });
}

TEST(SmartActions, FileClips)
{
    // The path has nothing a shell would interpret, so the shell-escaped copy equals the plain one
    // and no quotes are added.
    checkCatalogue(ClipType::File,
        {
            { "Report", u"/Users/me/report.pdf"_s,
                {
                    { u"Copy path"_s, Kind::Copy, u"/Users/me/report.pdf"_s, u"Copied path"_s },
                    { u"Copy shell-escaped path"_s, Kind::Copy, u"/Users/me/report.pdf"_s,
                        u"Copied shell-safe path"_s },
                    { u"Copy filename"_s, Kind::Copy, u"report.pdf"_s, u"Copied “report.pdf”"_s },
                    { u"Reveal in File Manager"_s, Kind::RevealInFinder, u"/Users/me/report.pdf"_s,
                        u"Revealing in File Manager …"_s },
                } },
        });

    // A path needing quotes is wrapped in single quotes, and a quote inside it closes the string,
    // adds an escaped quote and opens it again: it's becomes 'it'\''s'. An empty path becomes ''
    // so that it remains an argument. For file names, a trailing slash is ignored, but the root
    // directory keeps "/" as its name.
    const struct
    {
        const char *name;
        QString path;
        QString escaped;
        QString fileName;
    } rows[] = {
        { "Safe", u"/home/me/file-1_2+3.txt"_s, u"/home/me/file-1_2+3.txt"_s, u"file-1_2+3.txt"_s },
        { "Space", u"/Users/me/My File.txt"_s, u"'/Users/me/My File.txt'"_s, u"My File.txt"_s },
        { "Quote", u"/tmp/it's"_s, u"'/tmp/it'\\''s'"_s, u"it's"_s },
        // A final line feed must not slip through unquoted ("$" matches before it).
        { "TrailingLineFeed", u"/home/me/a\n"_s, u"'/home/me/a\n'"_s, u"a\n"_s },
        { "NonAscii", u"/home/me/\u00e9"_s, u"'/home/me/\u00e9'"_s, u"\u00e9"_s },
        { "Dollar", u"/tmp/$(rm -rf ~)"_s, u"'/tmp/$(rm -rf ~)'"_s, u"$(rm -rf ~)"_s },
        { "Empty", QString(), u"''"_s, QString() },
        { "Directory", u"/home/me/dir/"_s, u"/home/me/dir/"_s, u"dir"_s },
        { "Root", u"/"_s, u"/"_s, u"/"_s },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QList<SmartAction> actions = actionsOf(ClipType::File, row.path);
        // Even the empty path must offer all four actions. The check is fatal because the
        // positions 1 and 2 are used right after it.
        ASSERT_EQ(actions.size(), 4);
        EXPECT_EQ(actions[1].run().effect.payload, row.escaped);
        EXPECT_EQ(actions[2].run().effect.payload, row.fileName);
    }
}

TEST(SmartActions, DateFollowsTheTimeZone)
{
    const ClipItem item = clip(ClipType::Text, u"1700000000"_s);
    // The offset of 3600 seconds moves 22:13:20 UTC to 23:13:20 and is written as "+01:00" in
    // place of the "Z" seen with UTC.
    EXPECT_EQ(
        SmartActions::actions(item, QTimeZone(3600))[0].run().effect.payload, u"2023-11-14T23:13:20+01:00"_s);
    // Leaving out the zone must mean the system's time zone. Comparing two results, and not a
    // fixed text, lets this pass wherever the test runs.
    EXPECT_EQ(SmartActions::actions(item)[0].run(),
        SmartActions::actions(item, QTimeZone::systemTimeZone())[0].run());
}

// One clip per type that offers every action of its type.
std::vector<ClipItem> everyAction()
{
    // Text needs five clips because its rewrites do not all apply to one content: JSON, Base64,
    // percent escapes, epoch seconds and a token each bring out their own. When a new action
    // depends on the content, a clip that triggers it belongs here.
    return {
        clip(ClipType::Text, u"{\"a\":\"b\"}"_s),
        clip(ClipType::Text, u"aGVsbG8gd29ybGQ="_s),
        clip(ClipType::Text, u"a%20b"_s),
        clip(ClipType::Text, u"1700000000"_s),
        clip(ClipType::Text, u"eyJhIjoxfQ.eyJhIjoxfQ.sig"_s),
        clip(ClipType::Link, u"https://example.com/?utm_source=1"_s),
        clip(ClipType::Image, u"/x/a.png"_s),
        clip(ClipType::Color, u"#123456"_s),
        clip(ClipType::Code, u"<a/>"_s),
        clip(ClipType::File, u"/x/a b"_s),
    };
}

TEST(SmartActions, RunIsRepeatableAndThreadSafe)
{
    std::vector<QList<SmartAction>> lists;
    std::vector<SmartActionResult> expected;
    for (const ClipItem &item : everyAction()) {
        lists.push_back(SmartActions::actions(item, QTimeZone::utc()));
        EXPECT_EQ(labels(lists.back()), labels(SmartActions::actions(item, QTimeZone::utc())));
        for (const SmartAction &action : lists.back()) {
            // The results are collected clip by clip and action by action. The threads below go
            // through the clips in the same order, which the comparison of whole vectors relies
            // on.
            expected.push_back(action.run());
            EXPECT_EQ(action.run(), expected.back()) << action.label.toStdString();
        }
    }

    // Lists built and run on several threads at once give the same results.
    std::vector<std::vector<SmartActionResult>> results(8);
    std::vector<std::thread> threads;
    // Each thread writes to its own element through a reference, so no lock is needed. The outer
    // vector already has its eight elements and must not be resized while the threads run, as that
    // would invalidate the references.
    for (auto &out : results) {
        threads.emplace_back([&out] {
            for (int round = 0; round < 20; ++round) {
                // Emptying the vector at the start of each round leaves one set of results at the
                // end; otherwise it would hold twenty sets and could not equal the expected one.
                out.clear();
                for (const ClipItem &item : everyAction()) {
                    for (const SmartAction &action : SmartActions::actions(item, QTimeZone::utc()))
                        out.push_back(action.run());
                }
            }
        });
    }
    // All threads must be joined before the results are read, and before the vector of threads is
    // destroyed, since destroying a joinable std::thread ends the program.
    for (std::thread &thread : threads)
        thread.join();
    for (const auto &out : results)
        EXPECT_EQ(out, expected);
}

TEST(SmartActionSymbols, EveryCatalogueLabelHasASymbol)
{
    // A set, because labels repeat between clips: "Clean whitespace" comes from every text clip,
    // "QR code" from text and link clips, and "Copy filename" from image and file clips.
    QSet<QString> seen;
    for (const ClipItem &item : everyAction()) {
        for (const SmartAction &action : SmartActions::actions(item, QTimeZone::utc())) {
            SCOPED_TRACE(action.label.toStdString());
            seen.insert(action.label);
            // "doc.on.doc" is the symbol returned for unknown labels, so getting it here means
            // that the label has no symbol of its own.
            EXPECT_NE(SmartActionSymbols::name(action), u"doc.on.doc"_s);
        }
    }
    // The clips above reach every label of the catalogue.
    EXPECT_EQ(seen.size(), 26);

    // A few exact symbols are checked as well, since the loop above accepts any symbol other than
    // the fallback.
    const struct
    {
        QString label;
        QString symbol;
    } rows[] = {
        { u"Pretty-print JSON"_s, u"curlybraces"_s },
        { u"QR code"_s, u"qrcode"_s },
        { u"Copy text (OCR)"_s, u"text.viewfinder"_s },
        { u"Copy SwiftUI Color"_s, u"swift"_s },
        { u"Reveal in File Manager"_s, u"magnifyingglass"_s },
    };
    for (const auto &row : rows)
        EXPECT_EQ(SmartActionSymbols::name(row.label), row.symbol) << row.label.toStdString();
}

TEST(SmartActionSymbols, UnknownLabels)
{
    // Labels are matched exactly: another letter case, a trailing space, an empty label or a
    // similar wording all give the fallback symbol.
    for (const QString &label : { u"qr code"_s, u"QR code "_s, QString(), u"Reveal in Finder"_s })
        EXPECT_EQ(SmartActionSymbols::name(label), u"doc.on.doc"_s) << label.toStdString();
    // Different labels may share a symbol, so a symbol does not identify an action.
    EXPECT_EQ(SmartActionSymbols::name(u"Minify"_s), SmartActionSymbols::name(u"Minify JSON"_s));
    EXPECT_EQ(
        SmartActionSymbols::name(u"Copy as Markdown"_s), SmartActionSymbols::name(u"Copy fenced code"_s));
}

}
