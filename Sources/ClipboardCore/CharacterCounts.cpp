#include "CharacterCounts.h"

#include "TextUnits.h"

#include <QTextBoundaryFinder>

namespace CharacterCounts {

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
    // Simple text needs no finder: a character is one unit, or two for CR LF, and the unit after
    // the cut (inside the prefix) is simple too, so it cannot join the last character.
    if (const QStringView prefix = text.first(std::min(text.size(), 2 * count + 2)); isSimple(prefix)) {
        qsizetype position = 0;
        for (qsizetype seen = 0; seen < count && position < prefix.size(); ++seen)
            position += prefix.sliced(position).startsWith(u"\r\n") ? 2 : 1;
        return text.first(position);
    }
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
