/*
 * Filters link texts down to web and mail addresses and hands URLs to the desktop. open() does no
 * filtering, so callers holding raw text pass it through target() first.
 */
#include "LinkOpener.h"

#include <QDesktopServices>

using namespace Qt::StringLiterals;

std::optional<QUrl> LinkOpener::target(const QString &text)
{
    // Before parsing: "www.example.com:8080" would parse with "www.example.com" as its scheme.
    if (text.startsWith("www."_L1)) {
        const QUrl web(u"https://"_s + text, QUrl::StrictMode);
        if (web.isValid() && !web.host().isEmpty())
            return web;
        return std::nullopt;
    }
    const QUrl parsed(text, QUrl::StrictMode);
    if (text.isEmpty() || !parsed.isValid())
        return std::nullopt;
    const QString scheme = parsed.scheme();
    if ((scheme == "http"_L1 || scheme == "https"_L1) && !parsed.host().isEmpty())
        return parsed;
    // A mailto link has no host; its address is the path.
    if (scheme == "mailto"_L1 && !parsed.path().isEmpty())
        return parsed;
    return std::nullopt;
}

void LinkOpener::open(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}
