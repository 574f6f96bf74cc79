#include "TextUnits.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <unicode/uchar.h>

namespace TextUnits {

bool isSimple(QStringView text)
{
    const char16_t *data = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = 0;
    for (; i + 32 <= size; i += 32) {
        char16_t bits = 0;
        for (int j = 0; j < 32; ++j)
            bits |= data[i + j] >= 0x300;
        if (bits)
            return false;
    }
    for (; i < size; ++i) {
        if (data[i] >= 0x300)
            return false;
    }
    return true;
}

qsizetype characterCount(QStringView text)
{
    if (text.isEmpty())
        return 0;
    if (isSimple(text)) {
        qsizetype result = text.size();
        // Searching for one unit is much faster than for the pair.
        for (qsizetype i = text.indexOf(u'\r'); i != -1; i = text.indexOf(u'\r', i + 1)) {
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                --result;
        }
        return result;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

// The start offsets of the first `limit` user-perceived characters; returns where they end.
// Boundaries are found in a window a little longer than needed, not over the whole text: a
// boundary depends only on what precedes it and the code point after it, so every boundary
// short of the window's end is also one of the whole text.
qsizetype characterStarts(QStringView text, qsizetype limit, std::vector<qsizetype> &starts)
{
    qsizetype window = std::min(text.size(), 2 * limit + 2);
    for (;;) {
        if (window < text.size() && text[window - 1].isHighSurrogate())
            ++window;
        starts.clear();
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), window);
        qsizetype position = 0;
        bool certain = true;
        while (qsizetype(starts.size()) < limit && position < window) {
            const qsizetype next = finder.toNextBoundary();
            if (next == window && window < text.size()) {
                certain = false;
                break;
            }
            starts.push_back(position);
            position = next;
        }
        if (certain)
            return position;
        window = std::min(text.size(), window * 2);
    }
}

QStringView leftCharacters(QStringView text, qsizetype count)
{
    if (count <= 0)
        return text.first(0);
    // The unit after a cut inside a simple prefix is simple too, so it cannot join the last character.
    if (const QStringView prefix = text.first(std::min(text.size(), 2 * count + 2)); isSimple(prefix)) {
        qsizetype position = 0;
        for (qsizetype seen = 0; seen < count && position < prefix.size(); ++seen)
            position += prefix.sliced(position).startsWith(u"\r\n") ? 2 : 1;
        return text.first(position);
    }
    std::vector<qsizetype> starts;
    return text.first(characterStarts(text, count, starts));
}

QString truncated(QStringView text, qsizetype count)
{
    const QStringView head = leftCharacters(text, count);
    if (head.size() == text.size())
        return text.toString();
    return head.toString() + QChar(0x2026);
}

bool isBlank(QStringView text)
{
    for (QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

namespace {

bool isWhiteSpaceCodePoint(char32_t c)
{
    if (c < 0x80)
        return c == U' ' || (c >= U'\t' && c <= U'\r');
    return isWhiteSpace(c);
}

// Whether the code unit at `i` starts a user-perceived character. Only asked for white-space code
// points, whose grapheme break depends on the code point before them alone, so a two-code-point
// window gives the same answer as the whole text.
bool startsCharacter(QStringView text, qsizetype i)
{
    if (i == 0)
        return true;
    qsizetype from = i - 1;
    if (text[from].isLowSurrogate() && from > 0 && text[from - 1].isHighSurrogate())
        --from;
    const QStringView window = text.sliced(from, i + 1 - from);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, window.data(), window.size());
    finder.setPosition(i - from);
    return finder.isAtBoundary();
}

}

bool hasWhiteSpace(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t c = firstCodePoint(text.sliced(i));
        if (c > 0xFFFF)
            ++i;
        else if (isWhiteSpaceCodePoint(c) && startsCharacter(text, i))
            return true;
    }
    return false;
}

bool isAlphabetic(char32_t codePoint)
{
    return u_hasBinaryProperty(static_cast<UChar32>(codePoint), UCHAR_ALPHABETIC);
}

bool isWhiteSpace(char32_t codePoint)
{
    return u_hasBinaryProperty(static_cast<UChar32>(codePoint), UCHAR_WHITE_SPACE);
}

bool hasNumericValue(char32_t codePoint)
{
    return u_getNumericValue(static_cast<UChar32>(codePoint)) != U_NO_NUMERIC_VALUE;
}

}
