#include "ImageDimensions.h"

#include "ImageBlobs.h"

#include <QCache>
#include <QFile>
#include <QImageReader>
#include <QLocale>
#include <QMutex>

namespace {

struct Entry
{
    std::optional<QString> label;
};

// Picture files never change under their name, so entries stay valid; the bound only keeps a
// very long session from growing without end.
constexpr qsizetype cacheEntries = 1 << 16;

QMutex cacheMutex;
QCache<QString, Entry> cache(cacheEntries);

std::optional<QString> read(const QString &path)
{
    QFile file;
    if (!ImageBlobs::openStored(file, path))
        return std::nullopt;
    QImageReader reader(&file);
    const QSize size = reader.size();
    if (!size.isValid())
        return std::nullopt;
    const QLocale locale;
    return locale.toString(size.width()) + QStringLiteral(" \u00d7 ") + locale.toString(size.height());
}

} // namespace

std::optional<QString> ImageDimensions::label(const QString &path)
{
    {
        const QMutexLocker lock(&cacheMutex);
        if (const Entry *entry = cache.object(path))
            return entry->label;
    }
    auto entry = std::make_unique<Entry>(Entry { read(path) });
    const std::optional<QString> result = entry->label;
    const QMutexLocker lock(&cacheMutex);
    cache.insert(path, entry.release());
    return result;
}
