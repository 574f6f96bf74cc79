/*
 * Turns link text into a URL that passes a short list of accepted forms, then hands it to the
 * desktop. The filtering is all in target(); open() passes on whatever it gets, so callers go
 * through target() first.
 */
#include "LinkOpener.h"

#include "LinkUrl.h"

#include <QDesktopServices>

using namespace Qt::StringLiterals;

std::optional<QUrl> LinkOpener::target(const QString &text)
{
    // Before parsing: "www.example.com:8080" would parse with "www.example.com" as its scheme.
    if (const QString link = text.trimmed(); link.startsWith("www."_L1)) {
        const std::optional<QUrl> web = LinkUrl::parsed(QString(u"https://"_s + link));
        if (web && !web->host().isEmpty())
            return web;
        return std::nullopt;
    }
    const std::optional<QUrl> parsed = LinkUrl::parsed(text);
    if (!parsed)
        return std::nullopt;
    const QString scheme = parsed->scheme();
    // QUrl keeps schemes in lower case, so these comparisons need no case folding.
    if ((scheme == "http"_L1 || scheme == "https"_L1) && !parsed->host().isEmpty())
        return parsed;
    // A mailto address sits in the path, so "mailto:?subject=x" has none and is refused.
    if (scheme == "mailto"_L1 && !parsed->path().isEmpty())
        return parsed;
    return std::nullopt;
}

bool LinkOpener::open(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}
