#include "ImageBlobs.h"

#include "PrivateFiles.h"

#include <QBuffer>
#include <QColorSpace>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QThreadPool>
#include <QtConcurrent>
#include <cstring>

namespace {

constexpr int pngQuality = 80;

// The picture without the text chunks it was read with; pixels, colour table, colour space and
// resolution stay.
QImage withoutTexts(const QImage &image)
{
    if (image.textKeys().isEmpty())
        return image;
    QImage bare(image.size(), image.format());
    if (bare.isNull())
        return image;
    bare.setColorTable(image.colorTable());
    bare.setColorSpace(image.colorSpace());
    bare.setDotsPerMeterX(image.dotsPerMeterX());
    bare.setDotsPerMeterY(image.dotsPerMeterY());
    const auto lineBytes = size_t(qMin(image.bytesPerLine(), bare.bytesPerLine()));
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(bare.scanLine(y), image.constScanLine(y), lineBytes);
    return bare;
}

} // namespace

QByteArray ImageBlobs::encodePng(const QImage &image)
{
    if (image.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // Qt's PNG writer turns quality into the zlib level: 80 is level 1, which halves the time of
    // the default level on a screenshot for files a few per cent larger.
    writer.setQuality(pngQuality);
    if (!writer.write(withoutTexts(image)))
        return {};
    return png;
}

QString ImageBlobs::filename(const QByteArray &png)
{
    return QString::fromLatin1(QCryptographicHash::hash(png, QCryptographicHash::Sha256).toHex());
}

std::optional<QString> ImageBlobs::write(const QByteArray &data, const QString &folder)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return write(image, folder);
}

std::optional<QString> ImageBlobs::write(const QImage &image, const QString &folder)
{
    const QByteArray png = encodePng(image);
    if (png.isEmpty())
        return std::nullopt;
    PrivateFiles::makeFolder(folder);
    const QString path = QDir(folder).absoluteFilePath(filename(png) + QStringLiteral(".png"));
    if (QFileInfo::exists(path))
        return path;
    QFile file(path);
    // NewOnly: a capture of the same picture running at the same time writes the same bytes.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, PrivateFiles::filePermissions))
        return QFileInfo::exists(path) ? std::optional<QString>(path) : std::nullopt;
    if (file.write(png) != png.size() || !file.flush()) {
        // A partial file would be taken for the whole picture by every later capture of it.
        file.remove();
        return std::nullopt;
    }
    file.close();
    return path;
}

void ImageBlobs::release(const QList<ClipItem> &clips)
{
    for (const ClipItem &clip : clips) {
        if (clip.type == ClipType::Image)
            QFile::remove(clip.content);
    }
}

QFuture<void> ImageBlobs::sweepOrphans(const QString &folder, const QList<ClipItem> &clips)
{
    QSet<QString> names;
    for (const ClipItem &clip : clips) {
        if (clip.type == ClipType::Image)
            names.insert(QFileInfo(clip.content).fileName());
    }
    return QtConcurrent::run(QThreadPool::globalInstance(),
        [folder, names] { removeOrphans(folder, names, QDateTime::currentDateTimeUtc().addSecs(-60)); });
}

void ImageBlobs::removeOrphans(const QString &folder, const QSet<QString> &names, const QDateTime &cutoff)
{
    const QDir dir(folder);
    if (!dir.exists())
        return;
    const QFileInfoList entries
        = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.suffix() != QLatin1String("png") || names.contains(entry.fileName()))
            continue;
        const QDateTime modified = entry.lastModified();
        if (!modified.isValid() || modified < cutoff)
            QFile::remove(entry.absoluteFilePath());
    }
}
