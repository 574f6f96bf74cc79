#include "UriList.h"

#include <QList>
#include <QUrl>

std::optional<QString> UriList::firstLocalFile(const QByteArray &uriList)
{
    for (const QByteArray &line : uriList.split('\n')) {
        const QByteArray uri = line.trimmed();
        if (uri.isEmpty() || uri.startsWith('#'))
            continue;
        const QUrl url = QUrl::fromEncoded(uri, QUrl::StrictMode);
        if (!url.isValid() || url.scheme() != QLatin1String("file"))
            continue;
        // QUrl::toLocalFile() would give "//localhost/…" for the local host.
        const QString host = url.host();
        if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
            continue;
        // "file:name" is a relative path; "%00" would end the path early in every system call.
        const QString path = url.path(QUrl::FullyDecoded);
        if (path.startsWith(QLatin1Char('/')) && !path.contains(QChar(0)))
            return path;
    }
    return std::nullopt;
}
