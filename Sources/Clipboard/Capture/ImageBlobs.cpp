#include "ImageBlobs.h"

#include "PrivateFiles.h"
#include "RegularFiles.h"

#include <QBuffer>
#include <QColorSpace>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMutex>
#include <QSysInfo>
#include <QThreadPool>
#include <QtConcurrent>
#include <algorithm>
#include <png.h>

namespace {

QMutex folderMutex;
QString storeFolder;

QString currentFolder()
{
    const QMutexLocker lock(&folderMutex);
    return storeFolder;
}

bool isLowerHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// How a picture is stored: the QImage format its rows are converted to and the PNG colour type
// and bit depth they are written as. A filler channel is dropped on the way.
struct PngLayout
{
    QImage::Format format;
    int colorType;
    int bitDepth;
    bool filler = false;
};

// Eight bits per channel, except for the 16-bit formats, which keep their precision; grey stays
// grey, and alpha is written only for pictures that have it. Palette pictures are written as
// RGB(A): their pixels are kept, the palette is not.
PngLayout pngLayout(const QImage &image)
{
    switch (image.format()) {
    case QImage::Format_Grayscale8:
        return { QImage::Format_Grayscale8, PNG_COLOR_TYPE_GRAY, 8 };
    case QImage::Format_Grayscale16:
        return { QImage::Format_Grayscale16, PNG_COLOR_TYPE_GRAY, 16 };
    case QImage::Format_RGBX64:
        return { QImage::Format_RGBX64, PNG_COLOR_TYPE_RGB, 16, true };
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
        return { QImage::Format_RGBA64, PNG_COLOR_TYPE_RGB_ALPHA, 16 };
    default:
        break;
    }
    if (image.hasAlphaChannel())
        return { QImage::Format_RGBA8888, PNG_COLOR_TYPE_RGB_ALPHA, 8 };
    return { QImage::Format_RGB888, PNG_COLOR_TYPE_RGB, 8 };
}

void appendPngData(png_structp png, png_bytep data, png_size_t size)
{
    static_cast<QByteArray *>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char *>(data), qsizetype(size));
}

void flushPngData(png_structp)
{ }

[[noreturn]] void pngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// A colour profile that libpng finds unfit for the picture is left out, as QImageWriter leaves
// it out; such warnings need no one's attention.
void pngWarning(png_structp, png_const_charp)
{ }

// Writes `rows` (already in `layout.format`) with the colour profile, resolution and offset of
// `source`. libpng reports errors by a long jump back into this function, so nothing here has a
// destructor that the jump could skip.
bool writePng(const QImage &rows, const PngLayout &layout, const QImage &source,
    const QByteArray &profileName, const QByteArray &profile, QByteArray &out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    // An unfit profile and the like become warnings instead of failing the whole picture.
    png_set_benign_errors(png, 1);
    png_set_write_fn(png, &out, appendPngData, flushPngData);
    // One fixed filter instead of libpng's choice per row, which tries all five on every row and
    // took half of a capture's time: "Up" (the difference to the row above) suits screenshots and
    // photos alike. At zlib's fastest level (QImageWriter's quality 80 uses it too) a 1080p
    // screenshot encodes in a third of the time, for a file about 5 % larger; photos come out
    // smaller.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, png_uint_32(rows.width()), png_uint_32(rows.height()), layout.bitDepth,
        layout.colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!profile.isEmpty()) {
        png_set_iCCP(png, info, profileName.constData(), PNG_COMPRESSION_TYPE_BASE,
            reinterpret_cast<png_const_bytep>(profile.constData()), png_uint_32(profile.size()));
    }
    if (source.dotsPerMeterX() > 0 || source.dotsPerMeterY() > 0) {
        png_set_pHYs(png, info, png_uint_32(std::max(source.dotsPerMeterX(), 0)),
            png_uint_32(std::max(source.dotsPerMeterY(), 0)), PNG_RESOLUTION_METER);
    }
    if (!source.offset().isNull())
        png_set_oFFs(png, info, source.offset().x(), source.offset().y(), PNG_OFFSET_PIXEL);
    png_write_info(png, info);
    // PNG stores 16-bit samples big-endian; QImage keeps them in the machine's order.
    if (layout.bitDepth == 16 && QSysInfo::ByteOrder == QSysInfo::LittleEndian)
        png_set_swap(png);
    if (layout.filler)
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < rows.height(); ++y)
        png_write_row(png, rows.constScanLine(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

QByteArray ImageBlobs::encodePng(const QImage &image)
{
    if (image.isNull())
        return {};
    const PngLayout layout = pngLayout(image);
    const QImage rows = image.convertToFormat(layout.format);
    if (rows.isNull())
        return {};
    // The colour space goes in as the ICC profile that QImageWriter writes, named by its
    // description (libpng refuses a name of spaces only, and the whole picture with it).
    QByteArray profileName;
    QByteArray profile;
    if (image.colorSpace().isValid()) {
        profile = image.colorSpace().iccProfile();
        profileName = image.colorSpace().description().trimmed().toLatin1();
        if (profileName.isEmpty())
            profileName = QByteArrayLiteral("Custom");
    }
    QByteArray png;
    png.reserve(qsizetype(rows.sizeInBytes() / 4) + 1024);
    if (!writePng(rows, layout, image, profileName, profile, png))
        return {};
    return png;
}

QString ImageBlobs::filename(const QByteArray &png)
{
    return QString::fromLatin1(QCryptographicHash::hash(png, QCryptographicHash::Sha256).toHex());
}

void ImageBlobs::raiseDecodeLimit()
{
    // Once: the limit is one number for the whole process, read by every decoding thread.
    static const bool raised = [] {
        QImageReader::setAllocationLimit(decodeLimitMiB);
        return true;
    }();
    Q_UNUSED(raised);
}

QImage ImageBlobs::decode(const QByteArray &data)
{
    raiseDecodeLimit();
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The header tells the size and the format decoded into (taken as 32 bits a pixel when it
    // names none); the rows are counted as QImage lays them out, as Qt's own limit counts them.
    const QSize size = reader.size();
    if (size.isValid()) {
        const QImage::Format format = reader.imageFormat();
        const qint64 bits
            = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
        const qint64 bytesPerLine = (size.width() * bits + 31) / 32 * 4;
        if (bytesPerLine * size.height() > qint64(decodeLimitMiB) << 20) {
            qWarning("Picture of %d x %d pixels not captured: it would take more than %d MiB to decode",
                size.width(), size.height(), decodeLimitMiB);
            return QImage();
        }
    }
    return reader.read();
}

std::optional<QString> ImageBlobs::write(const QByteArray &data, const QString &folder)
{
    const QImage image = decode(data);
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

void ImageBlobs::useFolder(const QString &folder)
{
    const QMutexLocker lock(&folderMutex);
    storeFolder = folder;
}

std::optional<QString> ImageBlobs::storedPath(const QString &content)
{
    const QFileInfo info(content);
    // A relative path would depend on the working folder.
    if (content.isEmpty() || !info.isAbsolute())
        return std::nullopt;
    const QString resolved = info.canonicalFilePath();
    if (resolved.isEmpty() || !QFileInfo(resolved).isFile())
        return std::nullopt;
    const QString folder = currentFolder();
    if (!folder.isEmpty() && QFileInfo(resolved).path() != QFileInfo(folder).canonicalFilePath())
        return std::nullopt;
    return resolved;
}

bool ImageBlobs::openStored(QFile &file, const QString &content)
{
    const std::optional<QString> path = storedPath(content);
    return path && RegularFiles::open(file, *path);
}

std::optional<QByteArray> ImageBlobs::readStored(const QString &content)
{
    QFile file;
    if (!openStored(file, content))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

QSet<QString> ImageBlobs::namesIn(const QByteArray &bytes)
{
    constexpr qsizetype digits = 64;
    QSet<QString> names;
    for (qsizetype at = bytes.indexOf(".png"); at >= 0; at = bytes.indexOf(".png", at + 4)) {
        if (at < digits || (at > digits && isLowerHex(bytes.at(at - digits - 1))))
            continue;
        const QByteArrayView stem(bytes.constData() + at - digits, digits);
        if (std::all_of(stem.begin(), stem.end(), isLowerHex))
            names.insert(QString::fromLatin1(stem) + QStringLiteral(".png"));
    }
    return names;
}

void ImageBlobs::release(const QList<ClipItem> &clips)
{
    for (const ClipItem &clip : clips) {
        if (clip.type != ClipType::Image)
            continue;
        if (const std::optional<QString> path = storedPath(clip.content))
            QFile::remove(*path);
    }
}

QFuture<void> ImageBlobs::sweepOrphans(
    const QString &folder, const QList<ClipItem> &clips, const QStringList &keptAside)
{
    QSet<QString> names;
    for (const ClipItem &clip : clips) {
        if (clip.type == ClipType::Image)
            names.insert(QFileInfo(clip.content).fileName());
    }
    return QtConcurrent::run(QThreadPool::globalInstance(), [folder, names, keptAside]() mutable {
        // An unreadable history is no list of clips, but the pictures it names may be wanted
        // back: whatever looks like a picture's name in it is kept.
        for (const QString &file : keptAside) {
            const RegularFiles::Contents contents = RegularFiles::read(file, RegularFiles::historyLimit);
            if (contents.status == RegularFiles::Status::Read)
                names.unite(namesIn(contents.bytes));
        }
        removeOrphans(folder, names, QDateTime::currentDateTimeUtc().addSecs(-60));
    });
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
