/*
 * Sorts a text into colour, link, code or plain text by trying the tests in that order; the first
 * that succeeds decides. The colour and link tests judge the whole trimmed text, while the code
 * test walks a bounded sample once, collecting flags that it adds up into a score.
 */
#include "TypeDetector.h"

#include "LinkUrl.h"
#include "TextUnits.h"

#include <QUrl>
#include <algorithm>
#include <array>
#include <vector>

namespace TypeDetector {

namespace {

constexpr std::array<QLatin1String, 15> keywords { QLatin1String("func"), QLatin1String("function"),
    QLatin1String("fn"), QLatin1String("def"), QLatin1String("const"), QLatin1String("let"),
    QLatin1String("var"), QLatin1String("return"), QLatin1String("import"), QLatin1String("class"),
    QLatin1String("struct"), QLatin1String("enum"), QLatin1String("public"), QLatin1String("private"),
    QLatin1String("static") };
// The length of "function". Longer runs of letters are never compared, so adding a longer keyword
// means raising this too.
constexpr qsizetype longestKeyword = 8;

char32_t codePointAt(QStringView text, qsizetype i)
{
    const QChar c = text[i];
    // An unpaired surrogate, such as one ending the text, falls through and is returned as its own
    // value.
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[i + 1]);
    return c.unicode();
}

bool isLetterCodePoint(char32_t c)
{
    if (c < 0x80)
        return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
    return TextUnits::isAlphabetic(c);
}

bool isAsciiHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

// "#" and exactly 3, 6 or 8 hexadecimal digits, nothing else.
bool isColor(QStringView t)
{
    const qsizetype n = t.size();
    if ((n != 4 && n != 7 && n != 9) || t[0] != u'#')
        return false;
    return std::all_of(t.begin() + 1, t.end(), isAsciiHexDigit);
}

}

ClipType classify(QStringView text)
{
    const QStringView t = text.trimmed();
    if (isColor(t))
        return ClipType::Color;
    // Links are tested before code: a URL ending in "/return;" would score 2 as code, for the
    // keyword and the semicolon.
    if (isLink(t))
        return ClipType::Link;
    if (looksLikeCode(t))
        return ClipType::Code;
    return ClipType::Text;
}

bool isLink(QStringView t)
{
    const bool hasScheme = t.startsWith(QLatin1String("http://")) || t.startsWith(QLatin1String("https://"));
    const bool hasWww = t.startsWith(QLatin1String("www."));
    // Anything else is no link whether or not it holds white space, so only these texts are
    // scanned.
    if (!hasScheme && !hasWww)
        return false;
    if (hasScheme) {
        const std::optional<QUrl> url = LinkUrl::parsed(t);
        return url && !url->host().isEmpty();
    }
    return !TextUnits::hasWhiteSpace(t) && t.sliced(4).contains(u'.');
}

bool looksLikeCode(QStringView t)
{
    if (t.isEmpty())
        return false;
    std::vector<qsizetype> starts;
    starts.reserve(sampleLimit);
    const qsizetype sampleEnd = TextUnits::characterStarts(t, sampleLimit, starts);

    bool keyword = false;
    bool arrow = false;
    bool openBrace = false;
    bool closeBrace = false;
    bool semicolonLineFeed = false;

    // A word is a maximal run of letters; only runs of at most eight single ASCII letters
    // can be a keyword.
    char16_t word[longestKeyword];
    qsizetype wordLength = 0;
    bool wordCanMatch = true;
    const auto endWord = [&] {
        if (wordCanMatch && wordLength > 0) {
            const QStringView w(word, wordLength);
            keyword = keyword
                || std::any_of(keywords.begin(), keywords.end(), [w](QLatin1String k) { return w == k; });
        }
        wordLength = 0;
        wordCanMatch = true;
    };

    // The previous character when it is a single code unit, else 0.
    char16_t previous = 0;
    for (size_t k = 0; k < starts.size(); ++k) {
        const qsizetype from = starts[k];
        const qsizetype to = k + 1 < starts.size() ? starts[k + 1] : sampleEnd;
        const char16_t single = to - from == 1 ? t[from].unicode() : 0;
        if (isLetterCodePoint(codePointAt(t, from))) {
            // A ninth letter or a non-ASCII one spoils the whole run, so "functions" does not
            // match as "function".
            if (single != 0 && single < 0x80 && wordLength < longestKeyword)
                word[wordLength++] = single;
            else
                wordCanMatch = false;
        } else {
            // Digits and underscores end a word too, so "let_x" counts as the keyword "let".
            endWord();
        }
        switch (single) {
        case u'>':
            arrow = arrow || previous == u'=' || previous == u'-';
            break;
        case u'{':
            openBrace = true;
            break;
        case u'}':
            closeBrace = true;
            break;
        case u'\n':
            semicolonLineFeed = semicolonLineFeed || previous == u';';
            break;
        default:
            break;
        }
        // A character of several code units leaves 0 here, so it cannot be the first half of an
        // arrow.
        previous = single;
    }
    // The sample may end inside a word, which no later character would close.
    endWord();

    // The trimmed sample ends with ";" or "{" when its last character is exactly that one.
    qsizetype end = sampleEnd;
    while (end > 0 && t[end - 1].isSpace())
        --end;
    // The binary search relies on the starts being in ascending order.
    const bool endsWithTerminator = end > 0 && (t[end - 1] == u';' || t[end - 1] == u'{')
        && std::binary_search(starts.begin(), starts.end(), end - 1);

    // The two semicolon tests share one point, and braces count only as a pair. "const x = 1;"
    // scores 2 (keyword, ending); "a => {" also scores 2 (arrow, ending), though its brace is
    // never closed.
    const int score = int(keyword) + int(arrow) + int(openBrace && closeBrace)
        + int(endsWithTerminator || semicolonLineFeed);
    return score >= 2;
}

}
