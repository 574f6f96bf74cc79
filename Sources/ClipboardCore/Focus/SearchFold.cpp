/*
 * Folds text for searching: ASCII is only lowercased, while other text is decomposed, stripped of
 * its non-spacing marks and then case-folded.
 */
#include "SearchFold.h"

namespace SearchFold {

QString folded(QStringView text)
{
    // Pure ASCII needs neither decomposition nor mark removal, and most clips are ASCII.
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return text.toString().toLower();

    // Decomposition splits é into e and U+0301; the loop drops the mark and leaves a plain e.
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_D);
    QString result;
    result.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        const QChar c = decomposed.at(i);
        // A surrogate pair is classified as one code point, since its halves carry no mark
        // category. An unpaired half falls through and is kept.
        if (c.isHighSurrogate() && i + 1 < decomposed.size() && decomposed.at(i + 1).isLowSurrogate()) {
            const char32_t codePoint = QChar::surrogateToUcs4(c, decomposed.at(i + 1));
            if (QChar::category(codePoint) != QChar::Mark_NonSpacing) {
                result.append(c);
                result.append(decomposed.at(i + 1));
            }
            ++i;
            continue;
        }
        if (c.category() != QChar::Mark_NonSpacing)
            result.append(c);
    }
    return result.toCaseFolded();
}

}
