#include "LinkUrl.h"

#include "TextUnits.h"

std::optional<QUrl> LinkUrl::parsed(QStringView link)
{
    if (TextUnits::hasWhiteSpace(link))
        return std::nullopt;
    QUrl url(link.toString(), QUrl::TolerantMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}
