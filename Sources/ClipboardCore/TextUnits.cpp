#include "TextUnits.h"

#include <QTextBoundaryFinder>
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

QStringView leftCharacters(QStringView text, qsizetype count)
{
    if (count <= 0 || text.isEmpty())
        return text.first(0);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype seen = 0;
    qsizetype position = 0;
    while (seen < count) {
        position = finder.toNextBoundary();
        if (position == -1)
            return text;
        ++seen;
    }
    return text.first(position);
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
