#pragma once

#include "ClipItem.h"

#include <QColor>
#include <QString>

// What the panel shows of a clip's type and of a clip in one line: the type's display name and
// tint, a row's title and its spoken label. Main thread (a picture's title reads its file header).
namespace TypeDisplay {

struct TypeMeta
{
    // The type's display name, used by the filter chips, headers and spoken labels ("Links").
    QString title;
    // Opaque sRGB.
    QColor tint;
};

TypeMeta meta(ClipType type);

// The one-line title of a clip in the list: text cut to 200 characters with line breaks turned
// into spaces, a link as it is, a picture's pixel size ("Image" when its file cannot be read), a
// colour in upper case, the first line of code (at most 200 characters), a file's name.
QString rowTitle(const ClipItem &item);

// The row's spoken label, e.g. "Links, example.com, from Firefox, copied 5m, pinned". `now` is
// in seconds since 2001, like ClipItem::createdAt.
QString accessibilityLabel(const ClipItem &item, double now);

}
