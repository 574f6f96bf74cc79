#include "Thumbs.h"

#include "ImageBlobs.h"

#include <QCache>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

using namespace Qt::StringLiterals;

namespace {

// Costs in bytes. The platform's cache would be emptied under memory pressure, of which Linux
// tells a program nothing, so a fixed bound stands in for it: 32 MiB keeps a few 1600-pixel
// previews (up to 10 MiB each) and hundreds of rows' thumbnails (about 70 KiB each), in a program
// that runs all day.
constexpr qsizetype cacheLimitBytes = 32 * 1024 * 1024;

QCache<QString, QImage> &cache()
{
    Q_ASSERT(QThread::currentThread() == qApp->thread());
    static QCache<QString, QImage> thumbnails(cacheLimitBytes);
    return thumbnails;
}

void store(const QString &key, const QImage &image)
{
    cache().insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes()));
}

qint64 wholePixels(double maxPixel)
{
    return qint64(maxPixel);
}

}

namespace Thumbs {

QString key(const QString &path, double maxPixel)
{
    // Truncation lets sizes such as 132 and 132.9 share one entry.
    return path + u'@' + QString::number(std::abs(wholePixels(maxPixel)));
}

QImage cached(const QString &key)
{
    const QImage *image = cache().object(key);
    return image ? *image : QImage();
}

void forget(const QString &key)
{
    cache().remove(key);
}

void load(const QString &path, double maxPixel, QObject *context, std::function<void(const QImage &)> done)
{
    const QString cacheKey = key(path, maxPixel);
    if (const QImage hit = cached(cacheKey); !hit.isNull()) {
        done(hit);
        return;
    }
    QPointer<QObject> receiver(context);
    QThreadPool::globalInstance()->start([path, maxPixel, cacheKey, receiver, done = std::move(done)] {
        QImage image = downsample(path, maxPixel);
        // Posted to the application object, not the receiver, so the result is still cached when
        // the receiver has gone.
        QMetaObject::invokeMethod(
            qApp,
            [image = std::move(image), cacheKey, receiver, done] {
                if (!image.isNull())
                    store(cacheKey, image);
                if (receiver)
                    done(image);
            },
            Qt::QueuedConnection);
    });
}

QImage downsample(const QString &path, double maxPixel)
{
    const qint64 limit = wholePixels(maxPixel);
    // Sizes below 1, such as 0.5, truncate to 0 and are refused here, before the file is opened.
    if (limit <= 0)
        return {};
    // Only a picture of the images folder, never a pipe or device a history record may name.
    QFile file;
    if (!ImageBlobs::openStored(file, path))
        return {};
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    // This is the size before the orientation is applied; a quarter turn swaps the sides but keeps
    // the longer one, so the limit still holds.
    const QSize size = reader.size();
    const bool knownSize = size.isValid() && !size.isEmpty();
    if (knownSize && std::max(size.width(), size.height()) > limit) {
        const double scale = double(limit) / std::max(size.width(), size.height());
        // Scaling during the read avoids holding the full bitmap where the format's decoder
        // supports it. With a limit of 1600, 4000 by 3000 becomes 1600 by 1200; the minimum of 1
        // keeps a very thin picture from losing a side.
        reader.setScaledSize(QSize(std::max(1, int(std::lround(size.width() * scale))),
            std::max(1, int(std::lround(size.height() * scale)))));
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // A format that does not tell its size beforehand is decoded whole and reduced afterwards.
    if (!knownSize && std::max(image.width(), image.height()) > limit)
        image = image.scaled(int(limit), int(limit), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Painting then needs no conversion on the GUI thread.
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return image;
}

}
