#pragma once

#include <QString>
#include <QStringView>
#include <QTextBoundaryFinder>
#include <vector>

// Text measured in user-perceived characters (extended grapheme clusters), the unit in which
// snippets, excerpts and counts are cut; a CR LF pair is one character.
namespace TextUnits {

// Whether every UTF-16 unit is below U+0300: then each unit is one character, except CR LF,
// since no code point below U+0300 extends or joins a cluster. Counts and cuts of such text
// need no boundary finder.
bool isSimple(QStringView text);
qsizetype characterCount(QStringView text);
// The first `count` user-perceived characters of `text` (all of it when shorter).
QStringView leftCharacters(QStringView text, qsizetype count);
// The start offsets of the first `limit` characters; returns the offset where they end.
// Works on a window of the text, so its cost follows `limit`, not the text's length.
qsizetype characterStarts(QStringView text, qsizetype limit, std::vector<qsizetype> &starts);
// At most `count` characters; longer text is cut and "…" appended.
QString truncated(QStringView text, qsizetype count);

// Trimming removes, at both ends, Unicode Zs, Zl, Zp, U+0009–U+000D and U+0085
// (exactly QChar::isSpace, so QString::trimmed does it).
inline QString trimmed(const QString &text)
{
    return text.trimmed();
}
bool isBlank(QStringView text);

// The first code point of a user-perceived character.
inline char32_t firstCodePoint(QStringView character)
{
    if (character.size() >= 2 && character[0].isHighSurrogate() && character[1].isLowSurrogate())
        return QChar::surrogateToUcs4(character[0], character[1]);
    return character[0].unicode();
}

// Calls `visit` with each user-perceived character of `text` until it returns false.
template <typename Visit> void forEachCharacter(QStringView text, Visit visit)
{
    if (text.isEmpty())
        return;
    if (isSimple(text)) {
        for (qsizetype i = 0; i < text.size();) {
            const qsizetype length = text.sliced(i).startsWith(u"\r\n") ? 2 : 1;
            if (!visit(text.sliced(i, length)))
                return;
            i += length;
        }
        return;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (!visit(text.sliced(start, end - start)))
            return;
        start = end;
    }
}

// Whether any user-perceived character is white space (its first code point has the White_Space
// property, line breaks included). Stops at the first one.
bool hasWhiteSpace(QStringView text);

// Properties of the first code point of a user-perceived character, through ICU.
bool isAlphabetic(char32_t codePoint);
bool isWhiteSpace(char32_t codePoint);
bool hasNumericValue(char32_t codePoint);

}
