/*
 * Turns clip data into the strings and colours the panel shows, through free functions that keep
 * no state and need no call order. Wording for ages, types and colours builds on RelativeTime,
 * TypeDisplay and ColorMath. Both labels with a number format it through count().
 */
#include "PanelDisplay.h"

#include "ColorMath.h"
#include "RelativeTime.h"
#include "Theme.h"
#include "TypeDisplay.h"
#include "TypeSymbols.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace PanelDisplay {

QString ageLabel(double createdAt, double now)
{
    const QString label = RelativeTime::label(createdAt, now);
    if (label == u"now"_s)
        return u"just now"_s;
    if (label == u"yesterday"_s)
        return label;
    // Only bare amounts get here, so "5m" becomes "5m ago"; the two words handled above would read
    // wrongly with the suffix.
    return label + u" ago"_s;
}

QString count(qint64 n)
{
    return QString::number(n);
}

QString itemCount(qint64 n)
{
    return QCoreApplication::translate("PanelView", "%1 item%2").arg(count(n), n == 1 ? QString() : u"s"_s);
}

QString chipAccessibilityLabel(const QString &caption, qint64 n)
{
    // Both places are filled in one pass, so a "%2" inside the caption stays as it is.
    return QCoreApplication::translate("PanelView", "%1, %2 items").arg(caption, count(n));
}

EmptyState emptyState(const QString &query, std::optional<ClipType> filter)
{
    if (!query.isEmpty()) {
        return { u"magnifyingglass"_s, Theme::brand(), u"No Results"_s,
            u"Nothing matches \u201C"_s + query + u"\u201D."_s };
    }
    if (filter) {
        const TypeDisplay::TypeMeta meta = TypeDisplay::meta(*filter);
        return { TypeSymbols::name(*filter), meta.tint, u"No "_s + meta.title,
            u"Nothing of this type has been copied yet."_s };
    }
    return { u"doc.on.clipboard"_s, Theme::brand(), u"Nothing Copied Yet"_s,
        u"Copy something \u2014 it will show up here."_s };
}

QColor swatchFallback()
{
    // The desktop's neutral "system grey".
    return QColor::fromRgb(0x8e, 0x8e, 0x93);
}

QColor swatchColor(QStringView content)
{
    const std::optional<ColorMath::RGB> rgb = ColorMath::hexToRGB(content);
    if (!rgb)
        return swatchFallback();
    // Channels run from 0 to 255 and are scaled to 0 to 1, so 51 becomes 0.2.
    return QColor::fromRgbF(float(rgb->r / 255.0), float(rgb->g / 255.0), float(rgb->b / 255.0), 1.0f);
}

}
