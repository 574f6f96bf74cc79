#pragma once

#include "ClipType.h"

#include <QColor>
#include <QString>
#include <QStringView>
#include <optional>

// The small texts and colours of the panel's views that are worth a test of their own: a clip's
// age, the chips' and footer's counts, the chips' spoken labels, the list's empty state and the
// colour swatch of a row.
namespace PanelDisplay {

// A clip's relative age: "just now" under a minute (a date in the future included), then "5m
// ago", "3h ago", "yesterday", "4d ago". Both in seconds since 2001.
QString ageLabel(double createdAt, double now);

// A count as a plain decimal integer ("1234", no digit grouping in any locale).
QString count(qint64 n);
// The footer's "0 items", "1 item", "2 items".
QString itemCount(qint64 n);
// A filter chip's spoken label, "Links, 1 items" (the plural is kept for every count).
QString chipAccessibilityLabel(const QString &caption, qint64 n);

struct EmptyState
{
    QString symbol;
    QColor fill;
    QString title;
    QString message;
};

// Why the list is empty: a query (any character counts) wins over a type filter, which wins over
// an empty history.
EmptyState emptyState(const QString &query, std::optional<ClipType> filter);

// A colour clip's swatch: its hexadecimal text as an opaque sRGB colour, the system grey when the
// text does not parse.
QColor swatchColor(QStringView content);
QColor swatchFallback();

}
