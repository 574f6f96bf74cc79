#pragma once

#include "ClipType.h"

#include <QStringView>

// Types a copied string as a colour, a link, code or plain text. Pictures and files are typed
// by their clipboard format and never come here.
namespace TypeDetector {

// Characters at the start of a text that the code test examines, so classifying a huge text
// costs no more than classifying its beginning.
inline constexpr qsizetype sampleLimit = 4096;

// Looks at the text trimmed at both ends; the caller keeps the untrimmed text.
ClipType classify(QStringView text);

// Both take an already trimmed text.
// "http://" or "https://" with a host, or "www." followed by a dotted name; no white space.
bool isLink(QStringView trimmed);
// At least two of: a code keyword, an arrow, a pair of braces, a ";" or "{" ending the text
// (or ";" ending a line), all within the first sampleLimit characters.
bool looksLikeCode(QStringView trimmed);

}
