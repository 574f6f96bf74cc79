/*
 * Turns link text into a valid QUrl or nullopt, testing for white space before the tolerant parser
 * runs.
 */
#include "LinkUrl.h"

#include "TextUnits.h"

std::optional<QUrl> LinkUrl::parsed(QStringView link)
{
    const QStringView trimmed = link.trimmed();
    if (TextUnits::hasWhiteSpace(trimmed))
        return std::nullopt;
    QUrl url(trimmed.toString(), QUrl::TolerantMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}
