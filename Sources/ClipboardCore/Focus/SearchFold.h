#pragma once

#include <QString>
#include <QStringView>

// Case- and diacritic-insensitive substring search without a locale: both sides are folded
// (canonical decomposition, non-spacing marks dropped, Unicode simple case folding) and compared
// code unit by code unit. Letters without a decomposition (ø, ß) keep their own identity.
namespace SearchFold {

QString folded(QStringView text);

// True when the folded `needle` occurs in the folded `haystack`; both must come from folded().
inline bool contains(const QString &foldedHaystack, const QString &foldedNeedle)
{
    return foldedHaystack.contains(foldedNeedle);
}

}
