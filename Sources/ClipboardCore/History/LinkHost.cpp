#include "LinkHost.h"

#include "LinkUrl.h"

#include <QStringView>
#include <algorithm>

using namespace Qt::StringLiterals;

QString LinkHost::asWritten(const QString &link)
{
    const QStringView written = QStringView(link).trimmed();
    const std::optional<QUrl> url = LinkUrl::parsed(written);
    if (!url || url->host().isEmpty())
        return link;
    // The authority runs from "//" to the first "/", "?" or "#"; the host is what is left of it
    // without "userinfo@" and ":port".
    const qsizetype slashes = written.indexOf("//"_L1);
    if (slashes != -1) {
        const qsizetype start = slashes + 2;
        qsizetype end = start;
        while (end < written.size() && written[end] != u'/' && written[end] != u'?' && written[end] != u'#')
            ++end;
        QStringView host = written.sliced(start, end - start);
        host = host.sliced(host.lastIndexOf(u'@') + 1);
        if (host.startsWith(u'['))
            host = host.sliced(1, std::max<qsizetype>(host.indexOf(u']') - 1, 0));
        else if (const qsizetype colon = host.indexOf(u':'); colon != -1)
            host = host.first(colon);
        // A percent-encoded host is shown decoded, as QUrl reads it.
        if (!host.isEmpty() && !host.contains(u'%'))
            return host.toString();
    }
    return url->host();
}
