#pragma once

#include <QStringView>

// TextUnits' character counts and cuts with the same results, fast on long texts: the grapheme
// finder analyses the whole text it is given (about 15 ns a unit), so a cut looks at a short
// prefix only, and text made of code points below U+0300 is counted without it.
namespace CharacterCounts {

// Whether every UTF-16 unit is below U+0300. Then each unit is one user-perceived character,
// except that CR LF is one: no code point below U+0300 extends or joins a cluster.
bool isSimple(QStringView text);
qsizetype count(QStringView text);
// The first `count` user-perceived characters (all of `text` when it has no more).
QStringView left(QStringView text, qsizetype count);

}
