#include "TextUnits.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <unicode/uchar.h>

namespace TextUnits {

qsizetype characterCount(QStringView text)
{
    if (text.isEmpty())
        return 0;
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
