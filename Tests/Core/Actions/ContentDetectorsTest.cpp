/*
 * Runs text detectors over tables of inputs and compares their results with expected strings,
 * nullopt meaning no result. Detectors that take just the text mostly go through check(); tests
 * that need a time zone or compare two functions loop over tables of their own. Many limits are
 * tested as a pair, the largest accepted size or depth and the next one up. Two tests hold the
 * yes-or-no answers of jsonForms and hasFormattedXML to what the full detectors return. The last
 * tests cover the UTF-8 and character counting helpers.
 */
#include "ContentDetectors.h"
#include "QtPrinters.h"
#include "TextUnits.h"
#include "Utf8Text.h"

#include <QTextBoundaryFinder>
#include <QTimeZone>
#include <QXmlStreamReader>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

using Detector = std::function<std::optional<QString>(QStringView)>;

// One case for check(): nullopt in `expected` means the detector must refuse the input, which
// differs from an empty string as a result.
struct Row
{
    const char *name;
    QString input;
    std::optional<QString> expected;
};

void check(const Detector &detector, std::initializer_list<Row> rows)
{
    for (const Row &row : rows) {
        // The name is attached to a failure in this row. EXPECT_EQ does not stop the test, so the
        // remaining rows still run.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(detector(row.input), row.expected);
    }
}

QString repeated(QStringView piece, qsizetype count)
{
    return piece.toString().repeated(count);
}

// A JSON array of exactly `bytes` UTF-8 bytes: ["xxx…"].
QString jsonOfSize(qsizetype bytes)
{
    // The brackets and quotes take four bytes and the filler is ASCII, so 262144 bytes need 262140
    // fillers. `bytes` must be at least 4.
    return u"[\""_s + QString(bytes - 4, u'x') + u"\"]"_s;
}

// The root must be an object or an array; a lone string, number or literal gives nothing although
// it is valid JSON. Keys are sorted at every depth while array elements keep their order. The
// indent is two spaces, empty containers stay on one line, and no line feed ends the result.
TEST(ContentDetectors, PrettyJSON)
{
    check(ContentDetectors::prettyJSON,
        {
            { "TrimmedAndSorted", u"  {\"b\":1,\"a\":2}  "_s, u"{\n  \"a\": 2,\n  \"b\": 1\n}"_s },
            { "NestedSortArraysKeepOrder", u"{\"z\":[3,1,{\"y\":1,\"x\":2}],\"a\":{}}"_s,
                u"{\n  \"a\": {},\n  \"z\": [\n    3,\n    1,\n    {\n      \"x\": 2,\n      \"y\": 1\n    }\n  ]\n}"_s },
            { "EmptyContainers", u"[[],{}]"_s, u"[\n  [],\n  {}\n]"_s },
            { "EmptyRoot", u"{}"_s, u"{}"_s },
            { "BareString", u"\"x\""_s, std::nullopt },
            { "BareNumber", u"42"_s, std::nullopt },
            { "Null", u"null"_s, std::nullopt },
            { "True", u" true "_s, std::nullopt },
            { "Empty", QString(), std::nullopt },
        });
}

// Minifying rewrites strings but not numbers. Slashes come out escaped, other characters are
// written directly where JSON allows it, and control characters use the short escape or lower-case
// hex. Numbers keep their spelling, so 12345678901234567890 loses no digits and 1.0 does not
// become 1.
TEST(ContentDetectors, MinifiedJSON)
{
    check(ContentDetectors::minifiedJSON,
        {
            { "TrimmedAndSorted", u"  {\"b\" : 1,\n \"a\" : 2}  "_s, u"{\"a\":2,\"b\":1}"_s },
            { "SlashesEscaped", u"{\"u\":\"http://x/y\"}"_s, u"{\"u\":\"http:\\/\\/x\\/y\"}"_s },
            { "EscapedSlashStaysEscaped", u"[\"a\\/b\"]"_s, u"[\"a\\/b\"]"_s },
            { "NonAsciiAsUtf8", u"[\"\u00e9\\u00e9\\ud83d\\ude00\"]"_s, u"[\"\u00e9\u00e9\U0001F600\"]"_s },
            { "NumbersAsWritten", u"[12345678901234567890, 1.0, -0, 1e20, 1E+2, 0.10]"_s,
                u"[12345678901234567890,1.0,-0,1e20,1E+2,0.10]"_s },
            { "Escapes", u"[\"\\\"\\\\\\b\\f\\n\\r\\t\\u0001\\u001F\"]"_s,
                u"[\"\\\"\\\\\\b\\f\\n\\r\\t\\u0001\\u001f\"]"_s },
            { "LastDuplicateWins", u"{\"a\":1,\"b\":0,\"a\":2}"_s, u"{\"a\":2,\"b\":0}"_s },
            // Code-point order: UTF-16 order would put U+1F600 (a surrogate pair) before U+FF41.
            { "CodePointKeyOrder", u"{\"b\":1,\"\U0001F600\":3,\"B\":2,\"\uFF41\":4}"_s,
                u"{\"B\":2,\"b\":1,\"\uFF41\":4,\"\U0001F600\":3}"_s },
            { "Literals", u"[true,false,null]"_s, u"[true,false,null]"_s },
        });
}

TEST(ContentDetectors, JsonIsStrict)
{
    const QString rows[] = {
        u"[1,]"_s, u"{\"a\":1,}"_s, u"[1] // c"_s, u"[/* c */1]"_s, u"{'a':1}"_s, u"{a:1}"_s, u"[01]"_s,
        u"[.5]"_s, u"[1.]"_s, u"[+1]"_s, u"[NaN]"_s, u"[\"a\tb\"]"_s, u"[\"a\nb\"]"_s, u"[\"\\x\"]"_s,
        u"[\"C:\\Users\"]"_s, u"[\"\\ud800\"]"_s, u"[\"\\udc00\"]"_s, u"[\"\\ud800\\u0041\"]"_s, u"[1] x"_s,
        u"[1][2]"_s, u"[1"_s, u"{\"a\"}"_s, u"[1]"_s + QChar(0) + u"[2]"_s,
        u"[\""_s + QChar(0xD800) + u"\"]"_s, // a lone surrogate in the text itself
        u"[\u00a0]"_s, // no-break space is not JSON white space (inside)
    };
    for (const QString &input : rows) {
        SCOPED_TRACE(input.toStdString());
        EXPECT_EQ(ContentDetectors::prettyJSON(input), std::nullopt);
        EXPECT_EQ(ContentDetectors::minifiedJSON(input), std::nullopt);
    }
}

TEST(ContentDetectors, JsonDepthAndSize)
{
    const auto nested = [](int depth) { return QString(depth, u'[') + QString(depth, u']'); };
    // 512 nested arrays are the deepest accepted, and one more is refused.
    EXPECT_TRUE(ContentDetectors::minifiedJSON(nested(512)));
    EXPECT_EQ(ContentDetectors::minifiedJSON(nested(513)), std::nullopt);
    // This is 200000 bytes, below the size limit, so it is the depth that must be refused, and
    // without exhausting the stack.
    EXPECT_EQ(ContentDetectors::prettyJSON(nested(100000)), std::nullopt);

    EXPECT_TRUE(ContentDetectors::minifiedJSON(jsonOfSize(262144)));
    EXPECT_EQ(ContentDetectors::minifiedJSON(jsonOfSize(262145)), std::nullopt);
    // The guard counts the untrimmed text.
    EXPECT_EQ(ContentDetectors::minifiedJSON(jsonOfSize(262140) + QString(5, u' ')), std::nullopt);
    // é is two bytes: 262143 units, 262144 bytes.
    const QString twoByte = u"[\"\u00e9"_s + QString(262144 - 6, u'x') + u"\"]"_s;
    EXPECT_TRUE(ContentDetectors::minifiedJSON(twoByte));
    // The space brings the text to 262144 units, which would pass if units were counted, but to
    // 262145 bytes.
    EXPECT_EQ(ContentDetectors::minifiedJSON(twoByte + u' '), std::nullopt);

    // Pretty-printing grows with depth: many deep arrays in 256 KiB would expand to hundreds of
    // megabytes. Past the output cap the result is nothing.
    const QString bomb = u'[' + repeated(nested(500) + u',', 250) + u"0]"_s;
    // The text must stay under the input limit, or the guard would refuse it and the output cap
    // would go untested. It is 250253 characters: 250 pieces of 1001, and three more.
    // Pretty-printed, each piece takes about 500000 bytes of indentation, two per level down 500
    // levels and back, so about 125 million in total.
    ASSERT_LT(bomb.size(), 262144);
    EXPECT_TRUE(ContentDetectors::minifiedJSON(bomb));
    EXPECT_EQ(ContentDetectors::prettyJSON(bomb), std::nullopt);
}

// The action list asks only whether the JSON detectors give a result; the answer must be theirs
// for every kind of document, near the output limit too (where the quick bound no longer
// decides and members dropped as duplicates change the size).
TEST(ContentDetectors, JsonFormsAgreeWithTheDetectors)
{
    const auto nested = [](int depth) { return QString(depth, u'[') + QString(depth, u']'); };
    // The last element is added separately because JSON allows no trailing comma; `count` must be
    // at least 1.
    const auto arrayOf = [](const QString &element, qsizetype count) {
        return u'[' + repeated(element + u',', count - 1) + element + u']';
    };
    // This limit applies to the UTF-8 bytes of the pretty-printed result, not to the input, which
    // has its own limit of 262144.
    const qsizetype limit = 8 * 1024 * 1024;
    // Copies of `element` and a last string of `filler`s, together exactly `size` bytes when
    // pretty-printed: each copy adds the same number of bytes, each filler one ("x") or two ("/",
    // written "\/").
    const auto prettyOfSize = [](const QString &element, qsizetype size, QChar filler) {
        // The string always comes last, so every copy is followed by a comma and adds the same
        // number of bytes.
        const auto document = [&](qsizetype copies, const QString &last) {
            return u'[' + repeated(element + u',', copies) + u'"' + last + u"\"]"_s;
        };
        // The result is dereferenced unchecked, so the documents measured here must be ones
        // prettyJSON accepts.
        const auto prettySize
            = [](const QString &json) { return ContentDetectors::prettyJSON(json)->toUtf8().size(); };
        // Measures the layout instead of computing it: the size with one copy, then the growth per
        // further copy. For nested(200) these are 80808 and 80800 bytes.
        const qsizetype one = prettySize(document(1, QString()));
        const qsizetype step = prettySize(document(2, QString())) - one;
        // Rounding down keeps the copies within `size`. For 8388608 and nested(200), (8388608 -
        // 80808) / 80800 gives 102, so there are 103 copies, and 66200 bytes remain for the last
        // string.
        const qsizetype copies = 1 + (size - one) / step;
        const qsizetype rest = size - prettySize(document(copies, QString()));
        const qsizetype perFiller = filler == u'/' ? 2 : 1;
        // A remainder that is odd for two-byte fillers is made up with one "x". One byte over the
        // limit leaves 66201, which becomes 33100 slashes and an "x".
        return document(copies, QString(rest / perFiller, filler) + QString(rest % perFiller, u'x'));
    };
    const QString deep = nested(200);
    // The second member puts a comma and a further line after the deep array, so objects are
    // counted as well as arrays.
    const QString object = u"{\"a\":"_s + deep + u",\"b\":0}"_s;
    // Rows that need care: an escaped backslash before "udc00" is plain text, not a surrogate
    // escape. Three U+3000 take nine bytes, so that row has 262143 units but 262149 bytes and is
    // refused although trimming would shorten it. The duplicate rows hold 200 deep arrays, over 16
    // million bytes when pretty-printed, which count only if that member is the one kept. An
    // invalid escape must be found even when the size alone looks decisive.
    const struct
    {
        const char *name;
        QString text;
        // Where the row is meant to fall; the detectors decide in any case.
        bool pretty;
    } rows[] = {
        { "Object", u" {\"b\":1,\"a\":[true,null,\"x\"]} "_s, true },
        { "Scalar", u"42"_s, false },
        { "Invalid", u"[1,]"_s, false },
        { "TrailingGarbage", u"[1] x"_s, false },
        { "EmbeddedNul", u"[1]"_s + QChar(0), false },
        { "LoneLowSurrogateEscape", u"[\"\\udc00\"]"_s, false },
        { "EscapedBackslashBeforeU", u"[\"\\\\udc00\"]"_s, true },
        { "SurrogatePair", u"[\"\\ud83d\\ude00\"]"_s, true },
        { "LoneSurrogateInText", u"[\""_s + QChar(0xD800) + u"\"]"_s, false },
        { "NumberTooBig", u"[1e400]"_s, false },
        { "TooDeep", nested(513), false },
        { "DeepEnough", nested(512), true },
        { "Guard", jsonOfSize(262144), true },
        { "OverTheGuard", jsonOfSize(262145), false },
        { "GuardCountsTrimmedSpace", jsonOfSize(262140) + QString(3, QChar(0x3000)), false },
        { "ArraysAtPrettyLimit", prettyOfSize(deep, limit, u'x'), true },
        { "ArraysOverPrettyLimit", prettyOfSize(deep, limit + 1, u'x'), false },
        { "SlashesAtPrettyLimit", prettyOfSize(deep, limit, u'/'), true },
        { "SlashesOverPrettyLimit", prettyOfSize(deep, limit + 1, u'/'), false },
        { "ObjectsAtPrettyLimit", prettyOfSize(object, limit, u'x'), true },
        { "ObjectsOverPrettyLimit", prettyOfSize(object, limit + 1, u'x'), false },
        // Counted with its first member the object is far over the limit; written, it is small.
        { "DroppedDuplicateMember", u"{\"a\":"_s + arrayOf(deep, 200) + u",\"a\":0}"_s, true },
        { "KeptDuplicateMember", u"{\"a\":0,\"a\":"_s + arrayOf(deep, 200) + u"}"_s, false },
        { "SurrogateEscapeNearTheLimit", u"{\"a\":"_s + arrayOf(deep, 200) + u",\"a\":\"\\udfff\"}"_s,
            false },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const ContentDetectors::JsonForms forms = ContentDetectors::jsonForms(row.text);
        // The two forms are compared separately because they can differ: a document over the
        // output limit has no pretty form but can still be minified.
        const bool pretty = ContentDetectors::prettyJSON(row.text).has_value();
        EXPECT_EQ(forms.pretty, pretty);
        EXPECT_EQ(forms.minified, ContentDetectors::minifiedJSON(row.text).has_value());
        // Checks the table itself. Without this, a row built to fall just over the limit could
        // drift to the other side while the two functions still agreed.
        EXPECT_EQ(pretty, row.pretty);
    }
}

// White space is trimmed at the ends but refused inside. The text needs at least eight characters
// of the standard alphabet with correct padding, and the decoded bytes must be valid UTF-8. The
// minimum length keeps short ordinary words from being taken for Base64.
TEST(ContentDetectors, Base64Decoded)
{
    check(ContentDetectors::base64Decoded,
        {
            { "Padded", u"aGVsbG8gd29ybGQ="_s, u"hello world"_s },
            { "EightCharacters", u"aGVsbG8="_s, u"hello"_s },
            { "Trimmed", u"\n aGVsbG8=\t"_s, u"hello"_s },
            { "Utf8", u"aMOpbGxvIHfDtnJsZA=="_s, u"h\u00e9llo w\u00f6rld"_s },
            { "SixCharacters", u"aGVsbA"_s, std::nullopt },
            { "TooShortButValid", u"aGk="_s, std::nullopt },
            { "NotUtf8", u"//79//79"_s, std::nullopt },
            { "SpaceInside", u"aGVs bG8="_s, std::nullopt },
            { "TwoWords", u"aGVsbG8= aGVsbG8="_s, std::nullopt },
            { "ThreePads", u"aGVsbG8==="_s, std::nullopt },
            { "UrlSafeAlphabet", u"aGVsbG8-_w=="_s, std::nullopt },
            { "PadInside", u"aGV=bG8="_s, std::nullopt },
            { "FullWidth", u"\uff41GVsbG8="_s, std::nullopt },
        });
    // Four characters decode to three bytes, so 65536 groups fill the limit of 262144 exactly and
    // give 196608 characters.
    const QString huge = repeated(u"QUJD", 262144 / 4);
    EXPECT_EQ(ContentDetectors::base64Decoded(huge)->size(), 262144 / 4 * 3);
    // One more group keeps the encoding valid, so only the length can refuse it.
    EXPECT_EQ(ContentDetectors::base64Decoded(huge + u"QUJD"_s), std::nullopt);
}

// Needs at least one escape, and a single malformed one refuses the whole text. Plus signs stay,
// as in a path rather than a form, and outer spaces are kept. The decoded bytes must be strict
// UTF-8, which excludes cut-off, overlong and surrogate sequences.
TEST(ContentDetectors, UrlDecoded)
{
    check(ContentDetectors::urlDecoded,
        {
            { "Space", u"a%20b"_s, u"a b"_s },
            { "PlusStays", u"a+b%2B"_s, u"a+b+"_s },
            { "Utf8", u"caf%C3%A9"_s, u"caf\u00e9"_s },
            { "NotTrimmed", u" %41 "_s, u" A "_s },
            { "LowerCaseHex", u"%2f%2F"_s, u"//"_s },
            { "OneBadEscapeSpoilsAll", u"%41 and % x"_s, std::nullopt },
            { "BadEscapeAtEnd", u"%41%4"_s, std::nullopt },
            { "NoEscape", u"100%zz"_s, std::nullopt },
            { "NoPercent", u"plain"_s, std::nullopt },
            { "TruncatedUtf8", u"%C3"_s, std::nullopt },
            { "EncodedSurrogate", u"%ED%A0%80"_s, std::nullopt },
            { "Overlong", u"%C0%AF"_s, std::nullopt },
            { "LoneSurrogate", u"%41"_s + QChar(0xD800), std::nullopt },
        });
    // The limit counts the encoded input: 262144 characters pass and shrink by two, because "%41"
    // becomes "A". One more character is refused.
    EXPECT_EQ(ContentDetectors::urlDecoded(u"%41"_s + QString(262144 - 3, u'x'))->size(), 262144 - 2);
    EXPECT_EQ(ContentDetectors::urlDecoded(u"%41"_s + QString(262144 - 2, u'x')), std::nullopt);
}

// Ten ASCII digits are read as seconds and thirteen as milliseconds; other lengths give nothing.
// The accepted range starts at 2001-01-01 and ends just before 2100-01-01 UTC. The lower bound is
// written with a leading zero because 978307200 has nine digits and would be refused for its
// length.
TEST(ContentDetectors, EpochDate)
{
    const struct
    {
        const char *name;
        QString input;
        // The zone is passed in, so the expected text does not depend on the machine's own. An
        // offset of -12600 seconds is three and a half hours west, which turns 22:13:20 into
        // 18:43:20.
        QTimeZone zone;
        std::optional<QString> expected;
    } rows[] = {
        { "Seconds", u"1700000000"_s, QTimeZone::utc(), u"2023-11-14T22:13:20Z"_s },
        { "OneHourEast", u"1700000000"_s, QTimeZone(3600), u"2023-11-14T23:13:20+01:00"_s },
        { "HalfHourWest", u"1700000000"_s, QTimeZone(-12600), u"2023-11-14T18:43:20-03:30"_s },
        { "MillisecondsTruncated", u"1700000000999"_s, QTimeZone::utc(), u"2023-11-14T22:13:20Z"_s },
        { "MillisecondsInZone", u"1700000000999"_s, QTimeZone(3600), u"2023-11-14T23:13:20+01:00"_s },
        { "Trimmed", u"  1700000000\n"_s, QTimeZone::utc(), u"2023-11-14T22:13:20Z"_s },
        { "BelowRange", u"0978307199"_s, QTimeZone::utc(), std::nullopt },
        { "LowerBound", u"0978307200"_s, QTimeZone::utc(), u"2001-01-01T00:00:00Z"_s },
        { "LastSecond", u"4102444799"_s, QTimeZone::utc(), u"2099-12-31T23:59:59Z"_s },
        { "LastMillisecond", u"4102444799999"_s, QTimeZone::utc(), u"2099-12-31T23:59:59Z"_s },
        { "UpperBound", u"4102444800"_s, QTimeZone::utc(), std::nullopt },
        { "MillisecondsBelowRange", u"0978307199999"_s, QTimeZone::utc(), std::nullopt },
        { "NineDigits", u"170000000"_s, QTimeZone::utc(), std::nullopt },
        { "ElevenDigits", u"17000000000"_s, QTimeZone::utc(), std::nullopt },
        { "TwelveDigits", u"170000000000"_s, QTimeZone::utc(), std::nullopt },
        { "ArabicIndicDigits", u"\u0661\u0667\u0660\u0660\u0660\u0660\u0660\u0660\u0660\u0660"_s,
            QTimeZone::utc(), std::nullopt },
        { "Sign", u"+170000000"_s, QTimeZone::utc(), std::nullopt },
        { "InnerSpace", u"17000 0000"_s, QTimeZone::utc(), std::nullopt },
    };
    // check() passes the text alone, so this table needs its own loop to supply the zone.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ContentDetectors::epochDate(row.input, row.zone), row.expected);
    }
    // A named zone whose offset is zero at that instant writes "Z" too.
    const QTimeZone london("Europe/London");
    // The system's time zone data may lack this zone, in which case the check is skipped. The
    // instant is in November, when London has no summer time.
    if (london.isValid()) {
        EXPECT_EQ(ContentDetectors::epochDate(u"1700000000"_s, london), u"2023-11-14T22:13:20Z"_s);
    }
}

// The text is split at dots, empty pieces are dropped and exactly three must remain, so a token
// ending in a dot has two and is refused. Only the middle piece has to decode, as Base64url
// holding a UTF-8 JSON object: the rows starting with "h." pass without a real header, and ".sig"
// is not checked as a signature.
TEST(ContentDetectors, JwtPayload)
{
    const QString header = u"eyJhbGciOiJIUzI1NiJ9"_s;
    const QString payload = u"eyJzdWIiOiIxIiwiYWRtaW4iOnRydWV9"_s; // {"sub":"1","admin":true}
    const QString pretty = u"{\n  \"admin\": true,\n  \"sub\": \"1\"\n}"_s;
    // The backslash between the question marks in one expected string prevents a trigraph, since
    // two question marks and ">" could be read as a closing brace.
    check(ContentDetectors::jwtPayload,
        {
            { "Token", header + u'.' + payload + u".sig"_s, pretty },
            { "Trimmed", u" "_s + header + u'.' + payload + u".sig\n"_s, pretty },
            { "EmptyPiecesDropped", header + u".."_s + payload + u".sig"_s, pretty },
            { "EmptySignature", header + u'.' + payload + u'.', std::nullopt },
            { "FourPieces", header + u'.' + payload + u".sig.x"_s, std::nullopt },
            { "ArrayPayload", header + u".WzFd.sig"_s, std::nullopt },
            { "Base64UrlMinus", u"h.eyJhIjoiPz8-In0.s"_s, u"{\n  \"a\": \"?\?>\"\n}"_s },
            { "Base64UrlUnderscore", u"h.eyJxIjoiPz8_In0.s"_s, u"{\n  \"q\": \"???\"\n}"_s },
            { "NotBase64", u"h.e$J9.s"_s, std::nullopt },
            { "NotJson", u"h.aGVsbG8.s"_s, std::nullopt },
            { "NotUtf8", u"h.eyJhIjoi_yJ9.s"_s, std::nullopt }, // {"a":"<FF>"}
            { "BadPaddingLength", u"h.eyJhIjox.s"_s + u"A"_s, std::nullopt },
        });
}

// A result is given only when something was removed. Names are compared after decoding, "utm_" as
// a prefix and FBCLID in any case, but the items kept are copied exactly as written. When no item
// is left the "?" goes too, while the fragment stays. Outer white space is not trimmed, so a
// trailing line feed refuses the text.
TEST(ContentDetectors, StrippedTrackers)
{
    check(ContentDetectors::strippedTrackers,
        {
            { "SomeRemoved", u"https://h.com/p?utm_source=x&id=7&FBCLID=y#top"_s,
                u"https://h.com/p?id=7#top"_s },
            { "AllRemoved", u"https://h.com/p?utm_source=x"_s, u"https://h.com/p"_s },
            { "AllRemovedFragmentKept", u"https://h.com/p?gclid=1#f"_s, u"https://h.com/p#f"_s },
            { "EveryKnownName",
                u"https://h.com/?fbclid=1&gclid=1&dclid=1&msclkid=1&igshid=1&mc_eid=1&vero_id=1&twclid=1&ttclid=1&yclid=1&_hsenc=1&_hsmi=1&k=v"_s,
                u"https://h.com/?k=v"_s },
            { "OtherPartsAsWritten", u"https://H.com/A%7eb?gclid=1&q=a%26b&r=%2B"_s,
                u"https://H.com/A%7eb?q=a%26b&r=%2B"_s },
            { "NameDecodedForTheTest", u"https://h.com/?utm%5Fsource=1&a=b"_s, u"https://h.com/?a=b"_s },
            { "ItemWithoutValue", u"https://h.com/?utm_medium&a"_s, u"https://h.com/?a"_s },
            { "Clean", u"https://h.com/p?id=7"_s, std::nullopt },
            { "NoQuery", u"https://h.com/p"_s, std::nullopt },
            { "EmptyQuery", u"https://h.com/p?"_s, std::nullopt },
            { "QuestionMarkInFragment", u"https://h.com/#x?utm_source=1"_s, std::nullopt },
            // Characters links are copied with though a URL may not hold them bare stay as written.
            { "BareCharactersKept", u"https://h.com/{id}?q=a|b&utm_source=x&p=5%"_s,
                u"https://h.com/{id}?q=a|b&p=5%"_s },
            { "NotAUrl", u"https://h.com/a b?utm_source=1"_s, std::nullopt },
            { "Untrimmed", u"https://h.com/?utm_source=1\n"_s, std::nullopt },
            { "PrefixOnlyMatters", u"https://h.com/?xutm_source=1"_s, std::nullopt },
        });
}

// Letters are lower-cased and lose marks that decompose, while "ø" and "ł" have no decomposition
// and stay. Each run of other characters becomes one hyphen, with none at the ends. The input
// needs a letter, so "2024" gives nothing, and may not contain a line break after trimming. The
// limit of 80 counts characters, not units: 80 decomposed "é" are 160 units and still pass.
TEST(ContentDetectors, Slug)
{
    const QString eAcute = u"e\u0301"_s; // decomposed: two units, one character
    check(ContentDetectors::slug,
        {
            { "Diacritics", u"Cr\u00e8me Br\u00fbl\u00e9e \u2014 2024!"_s, u"creme-brulee-2024"_s },
            { "DecomposedDiacritic", u"Caf"_s + eAcute, u"cafe"_s },
            { "HelloWorld", u"  hello world "_s, u"hello-world"_s },
            { "NoDecompositionStays", u"\u00d8resund \u0141\u00f3d\u017a"_s, u"\u00f8resund-\u0142odz"_s },
            { "Cyrillic", u"\u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440"_s,
                u"\u043f\u0440\u0438\u0432\u0435\u0442-\u043c\u0438\u0440"_s },
            { "EmojiIsOneHyphen", u"I \u2764\ufe0f\U0001F468\u200d\U0001F469\u200d\U0001F467 NY"_s,
                u"i-ny"_s },
            { "RomanNumeralIsANumber", u"Chapter \u216b"_s, u"chapter-\u217b"_s },
            { "HyphensOnly", u"---"_s, std::nullopt },
            { "DigitsOnly", u"2024"_s, std::nullopt },
            { "Eighty", QString(80, u'a'), QString(80, u'a') },
            { "EightyOne", QString(81, u'a'), std::nullopt },
            { "EightyDecomposed", repeated(eAcute, 80), QString(80, u'e') },
            { "EightyOneDecomposed", repeated(eAcute, 81), std::nullopt },
            { "LineFeedInside", u"hello\nworld"_s, std::nullopt },
            { "CrLfInside", u"hello\r\nworld"_s, std::nullopt },
            { "TrimmedLineFeed", u"hello world\n"_s, u"hello-world"_s },
        });
}

// Element names with their depths, the structure a formatted document must keep.
QStringList outline(const QString &xml)
{
    // For <a><b>t</b></a> the list is "a", then "b" behind one space, then the quoted "t" behind
    // two.
    QXmlStreamReader reader(xml);
    // With namespace processing off, a prefix is simply part of the qualified name.
    reader.setNamespaceProcessing(false);
    QStringList names;
    int depth = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        // The depth is raised after use, so a root gets no indent. Text of white space alone is
        // left out below, since formatting may add or change it.
        if (reader.isStartElement())
            names.append(QString(depth++, u' ') + reader.qualifiedName().toString());
        else if (reader.isEndElement())
            --depth;
        else if (reader.isCharacters() && !reader.isWhitespace())
            names.append(QString(depth, u' ') + u'"' + reader.text().toString() + u'"');
    }
    // An error also ends the loop, so without this check two broken documents could compare equal
    // by their readable beginnings.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return names;
}

// White space between elements is replaced by a two-space indent, but an element holding only
// white space keeps it, since that is its content. The "&#13;" must stay a reference: a bare
// carriage return would be read back as a line feed. A kept declaration loses its encoding.
// Anything not well-formed gives nothing, including HTML with an unclosed <br>.
TEST(ContentDetectors, FormattedXMLLayout)
{
    check(ContentDetectors::formattedXML,
        {
            { "Indented", u"  <a><b>t</b><c/></a>"_s, u"<a>\n  <b>t</b>\n  <c/>\n</a>"_s },
            { "Reindented", u"<a>\n        <b>t</b>\n</a>"_s, u"<a>\n  <b>t</b>\n</a>"_s },
            // Qt would write a declaration for every document; only one that had it keeps it.
            { "DeclarationKept", u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>"_s,
                u"<?xml version=\"1.0\"?>\n<a/>"_s },
            { "PrefixesKept", u"<x:a xmlns:x=\"u\" xmlns=\"d\"><x:b k=\"1\"/><c/></x:a>"_s,
                u"<x:a xmlns:x=\"u\" xmlns=\"d\">\n  <x:b k=\"1\"/>\n  <c/>\n</x:a>"_s },
            { "WhiteSpaceOnlyContentKept", u"<a><b> </b></a>"_s, u"<a>\n  <b> </b>\n</a>"_s },
            { "CarriageReturnReference", u"<a>x&#13;y</a>"_s, u"<a>x&#13;y</a>"_s },
            { "EscapesKept", u"<a t=\"&quot;&lt;\">1 &lt; 2 &amp; 3</a>"_s,
                u"<a t=\"&quot;&lt;\">1 &lt; 2 &amp; 3</a>"_s },
            { "CommentAndCdata", u"<a><!--c--><![CDATA[x<y]]></a>"_s,
                u"<a>\n  <!--c--><![CDATA[x<y]]></a>"_s },
            { "DoctypeWithoutEntities", u"<!DOCTYPE a><a/>"_s, u"<!DOCTYPE a>\n<a/>"_s },
            { "LeadingText", u"x<a/>"_s, std::nullopt },
            { "Unclosed", u"<a><b></a>"_s, std::nullopt },
            { "UndeclaredEntity", u"<a>&nbsp;</a>"_s, std::nullopt },
            { "TwoRoots", u"<a/><b/>"_s, std::nullopt },
            { "TextAfterRoot", u"<a/>x"_s, std::nullopt },
            { "HtmlVoidElement", u"<div><br></div>"_s, std::nullopt },
            { "CommentOnly", u"<!-- c -->"_s, std::nullopt },
        });
}

TEST(ContentDetectors, FormattedXMLKeepsStructure)
{
    // The paragraph mixes text and an element, where added line breaks could change the content;
    // the list holds elements only.
    const QString input = u"<r><p>Hello <b>big</b> world</p><list><i>1</i><i>2</i></list></r>"_s;
    const std::optional<QString> formatted = ContentDetectors::formattedXML(input);
    ASSERT_TRUE(formatted);
    EXPECT_EQ(outline(*formatted), outline(input));
    // The outline would also match if the input came back unchanged, so this checks that the list
    // really was indented.
    EXPECT_TRUE(formatted->contains(u"\n  <list>\n    <i>1</i>\n"_s)) << formatted->toStdString();
}

TEST(ContentDetectors, FormattedXMLRefusesHostileInput)
{
    // Entities that multiply: "a" is 10 characters, "b" 100, "c" 1000 and "d" 10000, so ten
    // references to "d" would give 100000 from a few hundred characters of input.
    const QString laughs
        = u"<!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
          "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
          "<l>&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;</l>"_s;
    // One level of entities is enough here: 80000 references to 4000 characters would expand to
    // 320 million, while the text itself stays under the input limit.
    const QString quadratic = u"<!DOCTYPE q [<!ENTITY e \""_s + QString(4000, u'x') + u"\">]><q>"_s
        + repeated(u"&e;", 80000) + u"</q>"_s;
    // Resolving this entity would read a local file into the result.
    const QString external = u"<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>"_s;
    // Here the entity is declared indirectly, through the expansion of a parameter entity.
    const QString parameter = u"<!DOCTYPE a [<!ENTITY % p \"<!ENTITY e 'x'>\"> %p;]><a>&e;</a>"_s;
    const QString deep = repeated(u"<a>", 257) + repeated(u"</a>", 257);
    // Neither depth nor input size refuses this one: it is 251 levels deep and 175007 characters
    // long. Its indentation would take about 12.5 million bytes, so the limit on the formatted
    // size must.
    const QString wide = u"<r>"_s + repeated(repeated(u"<a>", 250) + repeated(u"</a>", 250), 100) + u"</r>"_s;
    for (const QString &input : { laughs, quadratic, external, parameter, deep, wide }) {
        // Some inputs are very long, so the trace shows just their beginning.
        SCOPED_TRACE(input.left(60).toStdString());
        EXPECT_EQ(ContentDetectors::formattedXML(input), std::nullopt);
    }
    EXPECT_TRUE(ContentDetectors::formattedXML(repeated(u"<a>", 256) + repeated(u"</a>", 256)));
    // The two tags take seven characters, which leaves the text exactly at the limit.
    const QString atLimit = u"<a>"_s + QString(262144 - 7, u'x') + u"</a>"_s;
    EXPECT_TRUE(ContentDetectors::formattedXML(atLimit));
    // Trimming would remove the space, but the limit applies to the untrimmed text.
    EXPECT_EQ(ContentDetectors::formattedXML(atLimit + u' '), std::nullopt);
}

// As for JSON: the list's test for "Format" must agree with formattedXML, also where the quick
// bound on the formatted size is too high to decide.
TEST(ContentDetectors, HasFormattedXMLAgreesWithTheDetector)
{
    // Each repetition nests 250 elements below the root, so the depth stays at 251 and only the
    // formatted size grows with `count`.
    const auto deepElements = [](int count) {
        return u"<r>"_s + repeated(repeated(u"<a>", 250) + repeated(u"</a>", 250), count) + u"</r>"_s;
    };
    // The two deep rows lie on either side of the output limit: 50 columns need about 6.25 million
    // bytes of indentation, 100 about 12.5 million. The guard rows differ by a single character,
    // 262144 against 262145.
    const struct
    {
        const char *name;
        QString text;
        bool formatted;
    } rows[] = {
        { "Document", u"  <a><b>t</b><c/></a>"_s, true },
        { "Declaration", u"<?xml version=\"1.0\" standalone=\"yes\"?><a/>"_s, true },
        { "Escapes", u"<a t=\"&quot;&lt;\">1 &lt; 2 &amp; 3</a>"_s, true },
        { "CommentPiCdata", u"<a><!--c--><?pi data?><![CDATA[x<y]]></a>"_s, true },
        { "Doctype", u"<!DOCTYPE a><a/>"_s, true },
        { "Entity", u"<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>"_s, false },
        { "Unclosed", u"<a><b></a>"_s, false },
        { "LeadingText", u"x<a/>"_s, false },
        { "TwoRoots", u"<a/><b/>"_s, false },
        { "TooDeep", repeated(u"<a>", 257) + repeated(u"</a>", 257), false },
        { "DeepEnough", repeated(u"<a>", 256) + repeated(u"</a>", 256), true },
        { "Guard", u"<a>"_s + QString(262144 - 7, u'x') + u"</a>"_s, true },
        { "OverTheGuard", u"<a>"_s + QString(262144 - 6, u'x') + u"</a>"_s, false },
        // Each reference is one character, written back as the same six.
        { "EscapedAttribute", u"<a q=\""_s + repeated(u"&quot;", 40000) + u"\"/>"_s, true },
        // The quick bound is over the limit for both; written, one fits and the other does not.
        { "DeepWithinTheLimit", deepElements(50), true },
        { "DeepOverTheLimit", deepElements(100), false },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const bool formatted = ContentDetectors::formattedXML(row.text).has_value();
        EXPECT_EQ(ContentDetectors::hasFormattedXML(row.text), formatted);
        // Fixes the side on which each row falls; agreement alone would also hold if both
        // functions refused everything.
        EXPECT_EQ(formatted, row.formatted);
    }
}

TEST(ContentDetectors, GuardedDetectorsRefuseOversizedInputAtOnce)
{
    // 30 MB of text: the guard decides from the length, before any copy or trim.
    const QString huge(30'000'000, u'a');
    // The length is over a hundred times the 262144 that the larger detectors accept. slug and
    // epochDate, called last, stop far earlier, at 80 characters and 13 digits.
    EXPECT_EQ(ContentDetectors::prettyJSON(huge), std::nullopt);
    EXPECT_EQ(ContentDetectors::minifiedJSON(huge), std::nullopt);
    EXPECT_EQ(ContentDetectors::base64Decoded(huge), std::nullopt);
    EXPECT_EQ(ContentDetectors::urlDecoded(huge), std::nullopt);
    EXPECT_EQ(ContentDetectors::jwtPayload(huge), std::nullopt);
    EXPECT_EQ(ContentDetectors::formattedXML(huge), std::nullopt);
    EXPECT_EQ(ContentDetectors::epochDate(huge, QTimeZone::utc()), std::nullopt);
    EXPECT_EQ(ContentDetectors::slug(huge), std::nullopt);
}

}

namespace {

TEST(Utf8Text, CountsAndWellFormedness)
{
    const QString pair = u"\U0001F600"_s;
    const struct
    {
        const char *name;
        QString text;
        // A surrogate counts as two bytes, paired or not, so a pair gives the correct four and a
        // lone one gives two: 63 letters and a lone surrogate make 65. For ill-formed text this is
        // a convention of the count, not the size of a real encoding.
        qsizetype bytes;
        bool wellFormed;
    } rows[] = {
        { "Ascii", u"abc"_s, 3, true },
        { "TwoAndThreeBytes", u"\u00e9\u20ac"_s, 5, true },
        { "Pair", pair, 4, true },
        // Pairs around the 32-unit blocks of the fast scan.
        { "PairAcrossBlock", QString(31, u'a') + pair + QString(40, u'b'), 75, true },
        { "PairAtEnd", QString(62, u'a') + pair, 66, true },
        { "LoneHighAtEnd", QString(63, u'a') + QChar(0xD83D), 65, false },
        { "LoneHighInside", QString(40, u'a') + QChar(0xD83D) + u'x', 43, false },
        { "LoneLow", QString(33, u'a') + QChar(0xDE00), 35, false },
        { "ReversedPair", QString(QChar(0xDE00)) + QChar(0xD83D), 4, false },
    };
    // In "PairAcrossBlock" the 31 letters put the high half last in the first block and the low
    // half first in the second.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Utf8Text::byteCount(row.text), row.bytes);
        EXPECT_EQ(Utf8Text::isWellFormed(row.text), row.wellFormed);
        // toUtf8 writes a replacement for a lone surrogate, so its size is comparable only for
        // well-formed text.
        if (row.wellFormed) {
            EXPECT_EQ(Utf8Text::byteCount(row.text), row.text.toUtf8().size());
        }
    }
    EXPECT_TRUE(Utf8Text::fitsIn(QString(1024, u'a'), 1024));
    // The text has 1024 units but 1025 bytes, so it would fit if units were counted.
    EXPECT_FALSE(Utf8Text::fitsIn(QString(1023, u'a') + u"\u00e9"_s, 1024));
    // The literal is split because a hex escape takes as many hex digits as follow, and "A" is
    // one. The byte order mark must survive as U+FEFF instead of being dropped.
    EXPECT_EQ(Utf8Text::decodeStrict("\xEF\xBB\xBF"
                                     "A"),
        u"\uFEFFA"_s);
    // The last byte starts a two-byte sequence that never ends, so the whole text is refused, not
    // just its tail.
    EXPECT_EQ(Utf8Text::decodeStrict("a\xC3"), std::nullopt);
}

// The windowed and simple-text paths of TextUnits must agree with a boundary finder run over the
// whole text, wherever the cut falls.
TEST(TextUnits, CountsAndCutsAgreeWithAFullBoundaryScan)
{
    // Returns the number of characters and the length in units of the first `n`. For "e", U+0301
    // and "x", n = 1 gives 2 and 2, while n = 5 gives 2 and the full length 3.
    const auto reference = [](const QString &text, qsizetype n) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        qsizetype count = 0;
        qsizetype cut = 0;
        for (qsizetype p = finder.toNextBoundary(); p != -1; p = finder.toNextBoundary()) {
            // The finder starts at 0, so the first boundary it returns ends the first character
            // and the nth ends the nth.
            if (++count == n)
                cut = p;
        }
        return std::pair { count, n > 0 && n <= count ? cut : (n > 0 ? text.size() : 0) };
    };
    // Three emoji joined by zero-width joiners: eight units, one character.
    const QString family = u"\U0001F468\u200d\U0001F469\u200d\U0001F467"_s;
    // Two regional indicators, four units, form one flag.
    const QString flag = u"\U0001F1E9\U0001F1EA"_s;
    // These texts make a cut depend on what precedes it. In a run of flags the indicators pair up
    // from the start, so the extra one in "FlagsOdd" shifts every pair, and a scan that begins in
    // mid-run could pair them wrongly. "Zalgo" hangs 5000 marks on one letter, so its first
    // character is 5001 units long. "CrLfAtCut" puts a CR LF pair, a single character, across unit
    // 256.
    const struct
    {
        const char *name;
        QString text;
    } rows[] = {
        { "Ascii", repeated(u"ab\r\ncd ", 200) },
        { "Latin1", repeated(u"cr\u00e8me \u00e0 ", 200) },
        { "Decomposed", repeated(u"e\u0301", 600) },
        { "Families", repeated(family + u'x', 100) },
        { "FamiliesShifted", u"x"_s + repeated(family, 200) },
        { "Flags", repeated(flag, 300) },
        { "FlagsOdd", u"\U0001F1E9"_s + repeated(flag, 300) },
        { "Hangul", repeated(u"\u1100\u1161\u11A8", 300) },
        { "Zalgo", u"a"_s + QString(5000, QChar(0x0301)) + u"bc"_s },
        { "CrLfAtCut", QString(255, u'a') + u"\r\n"_s + QString(300, u'b') },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TextUnits::characterCount(row.text), reference(row.text, 0).first);
        // Neighbouring values such as 63 and 64 catch a cut that is off by one. Some rows have
        // fewer than 500 characters, and there the whole text must come back.
        for (qsizetype n : { 1, 2, 30, 63, 64, 80, 81, 500 }) {
            SCOPED_TRACE(n);
            EXPECT_EQ(TextUnits::leftCharacters(row.text, n).size(), reference(row.text, n).second);
        }
    }
}

}
