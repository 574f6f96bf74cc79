#pragma once

#include <QImage>
#include <QString>
#include <functional>

class QObject;

// Reduced copies of picture files for display, decoded off the GUI thread and kept in a memory
// cache by path and size. The cache and the callbacks live on the GUI thread; only the decoding
// runs on the thread pool, on copies of the path and size.
namespace Thumbs {

// The preview pane's size (PreviewBody.qml's picture); the list rows ask for 132.
inline constexpr double previewPixels = 1600;

// The cache key: the path, "@" and maxPixel truncated to a whole number ("/a.png@132").
QString key(const QString &path, double maxPixel);

// The cached thumbnail for a key; null when it is not (or no longer) cached.
QImage cached(const QString &key);

// Drops the thumbnail of a key from the cache; views that show it keep their copy.
void forget(const QString &key);

// Calls `done` with the thumbnail whose longer side is at most maxPixel pixels: at once when it
// is cached, else on the GUI thread after it has been decoded on the thread pool (null when
// the file cannot be decoded). A decoded thumbnail is cached even when `context` is gone by
// then, in which case `done` is not called; a failure is not cached. Concurrent loads of one
// key are not merged.
void load(const QString &path, double maxPixel, QObject *context, std::function<void(const QImage &)> done);

// Decodes the stored picture (ImageBlobs::storedPath()) at a reduced size, never enlarged, with
// the file's orientation applied.
// Synchronous; any thread.
QImage downsample(const QString &path, double maxPixel);

}
