#include "CharacterCounts.h"

#include "TextUnits.h"

#include <QTextBoundaryFinder>

namespace CharacterCounts {

bool isSimple(QStringView text)
{
    const char16_t *data = text.utf16();
    bool simple = true;
    for (qsizetype i = 0; i < text.size(); ++i)
        simple &= data[i] < 0x300;
    return simple;
}

qsizetype count(QStringView text)
{
    if (!isSimple(text))
        return TextUnits::characterCount(text);
    qsizetype result = text.size();
    for (qsizetype i = text.indexOf(u"\r\n"); i != -1; i = text.indexOf(u"\r\n", i + 2))
        --result;
    return result;
}

QStringView left(QStringView text, qsizetype count)
{
    if (count <= 0)
        return text.first(0);
    // A boundary inside a prefix is one of the whole text when the code point after it lies in the
    // prefix too: grapheme rules look back, and ahead only at that code point. So only a boundary
    // that the prefix's end could have made is doubtful; widen the prefix until none is needed.
    for (qsizetype length = std::max<qsizetype>(4 * count + 16, 256);; length *= 2) {
        if (length < text.size() && QChar::isHighSurrogate(text[length - 1].unicode()))
            ++length;
        if (length >= text.size())
            return TextUnits::leftCharacters(text, count);
        const QStringView prefix = text.first(length);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, prefix.data(), prefix.size());
        qsizetype seen = 0;
        for (qsizetype position = finder.toNextBoundary(); position != -1 && position < length;
             position = finder.toNextBoundary()) {
            if (++seen == count)
                return text.first(position);
        }
    }
}

}
