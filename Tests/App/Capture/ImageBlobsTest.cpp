/*
 * Exercises storing clipboard pictures as PNG files named by the SHA-256 of their bytes, together
 * with releasing and sweeping them. Small helpers build pictures, encoded bytes, clip items and
 * back-dated files, and the tests feed these to ImageBlobs and then inspect the disk. Tests that
 * touch the disk work in a temporary directory of their own. Two pieces of state outlive a single
 * test: the warnings collected by the message handler and the folder set with useFolder. A test
 * that uses either one has to clear or reset it.
 */
#include "ImageBlobs.h"
#include "HistoryStore.h"
#include "ImageDimensions.h"
#include "PipeUnblocker.h"
#include "QtPrinters.h"

#include <QBuffer>
#include <QColorSpace>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Gives an opaque gradient whose channels stay in range without wrapping: the largest red is 63 *
// 4 = 252, the largest green 47 * 5 = 235, the largest blue 110. As alpha is 255 throughout, tests
// can compare the low 24 bits alone.
QImage samplePicture()
{
    QImage image(64, 48, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 4, y * 5, (x + y) % 256, 255));
    }
    return image;
}

// The result of the write is not reported: a format without an image plugin leaves the array
// empty, so a caller that depends on the format checks for that. A description ends up as a text
// entry in the file, which changes the bytes but not the pixels.
QByteArray encoded(const QImage &image, const char *format, const QString &description = {})
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!description.isEmpty())
        writer.setText(QStringLiteral("Description"), description);
    writer.write(image);
    return bytes;
}

// A file that cannot be opened reads as empty, the same as an empty file.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ClipItem clip(ClipType type, const QString &content)
{
    ClipItem item;
    item.id = QUuid::createUuid();
    item.type = type;
    item.content = content;
    return item;
}

// Creates or truncates the file, then back-dates it by the given number of seconds. ASSERT_TRUE
// returns from the enclosing function, hence the void return type; a failure here marks the test
// as failed but does not stop the caller.
void touch(const QString &path, qint64 secondsAgo)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    // The buffered byte has to reach the file before its time is set, or the write on close would
    // move the modification time back to now.
    file.flush();
    file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-secondsAgo), QFileDevice::FileModificationTime);
}

// A Qt message handler is a plain function pointer that cannot carry captured state, so the
// messages are collected in a global. Tests clear it before they install the handler.
QStringList g_warnings;

// Messages of other types are dropped while this handler is installed.
void recordWarning(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        g_warnings.append(message);
}

// Bitwise CRC-32 as PNG chunks require it. For each bit, 0 - (crc & 1) is either all ones or zero,
// so the polynomial is applied only when the bit shifted out is 1.
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        // Without the cast, a byte such as 0x89 could be sign-extended to 0xffffff89 and spoil the
        // upper bits.
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Lays out length, type, data and checksum. The length counts the data alone, while the checksum
// covers type and data. QDataStream writes integers big-endian by default, which is the order PNG
// uses. The type must be four bytes long.
QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray chunk;
    QDataStream out(&chunk, QIODevice::WriteOnly);
    out << quint32(data.size());
    // Raw writes are needed because streaming a QByteArray with << would put a length in front of
    // it.
    out.writeRawData(type.constData(), 4);
    out.writeRawData(data.constData(), int(data.size()));
    out << crc32(type + data);
    return chunk;
}

// A PNG file whose header announces an 8-bit RGBA picture of that size; its pixel data is junk.
QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    out << width << height << quint8(8) << quint8(6) << quint8(0) << quint8(0) << quint8(0);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", "junk")
        + pngChunk("IEND", {});
}

// The images folder sits two levels below the temporary directory and neither level exists at the
// start, so a test either lets the write create them or calls mkpath itself.
class ImageBlobsTest : public ::testing::Test
{
protected:
    QTemporaryDir root;
    QString folder() const { return root.filePath(QStringLiteral("Quillbox/images")); }
};

} // namespace

TEST_F(ImageBlobsTest, StoresEveryPictureAsPngNamedByTheHashOfItsBytes)
{
    struct Row
    {
        const char *name;
        QByteArray data;
        // Metadata aside, the same picture as the plain PNG, so the same file.
        bool sameAsPlainPng;
    };
    const QImage picture = samplePicture();
    const Row rows[] = {
        { "png", encoded(picture, "png"), true },
        { "png with a text chunk", encoded(picture, "png", QStringLiteral("screenshot of something")), true },
        { "tiff", encoded(picture, "tiff"), false },
    };
    QSet<QString> files;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Catches a source format that could not be encoded here, which would otherwise look like
        // a failure of the write.
        ASSERT_FALSE(row.data.isEmpty());
        const std::optional<QString> path = ImageBlobs::write(row.data, folder());
        ASSERT_TRUE(path);
        EXPECT_EQ(QFileInfo(*path).absolutePath(), QFileInfo(folder()).absoluteFilePath());
        const QByteArray stored = fileBytes(*path);
        EXPECT_TRUE(stored.startsWith("\x89PNG\r\n\x1a\n"));
        // The expected name is computed from the bytes read back from disk, not from the input, so
        // it also holds for the TIFF row, whose input bytes are not a PNG.
        const QString hash
            = QString::fromLatin1(QCryptographicHash::hash(stored, QCryptographicHash::Sha256).toHex());
        EXPECT_EQ(QFileInfo(*path).fileName(), hash + QStringLiteral(".png"));
        EXPECT_EQ(ImageBlobs::filename(stored), hash);
        const QImage decoded = QImage(*path).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(decoded.size(), picture.size());
        // First pixel, last pixel and one inside, where the picture holds red 80, green 150 and
        // blue 50.
        for (const QPoint p : { QPoint(0, 0), QPoint(63, 47), QPoint(20, 30) })
            EXPECT_EQ(decoded.pixel(p) & 0xffffff, picture.pixel(p) & 0xffffff);
        if (row.sameAsPlainPng)
            files.insert(*path);
    }
    // Two rows insert a path, so a size of 1 means that the text chunk did not change the stored
    // bytes or the name.
    EXPECT_EQ(files.size(), 1);
}

// The stored PNG decodes to the pixels of the picture in every source format: alpha (straight,
// whatever the source's premultiplication), 16-bit precision, grey and palettes; and it keeps the
// colour space, resolution and offset, and nothing else.
TEST(ImageBlobsEncoding, KeepsPixelsAndPictureProperties)
{
    // An odd width, so that rows are not a multiple of any word size, and every kind of alpha.
    QImage wide(37, 23, QImage::Format_RGBA64);
    for (int y = 0; y < wide.height(); ++y) {
        for (int x = 0; x < wide.width(); ++x) {
            // Row 0 is fully transparent, row 1 fully opaque, and the rest vary: x = 10, y = 2
            // gives 17770 + 6002 = 23772. Of the colours only blue needs the modulo, since 36 * 22
            // * 97 = 76824 exceeds 16 bits.
            const auto alpha = quint16(y == 0 ? 0 : y == 1 ? 65535 : (x * 1777 + y * 3001) % 65536);
            wide.setPixelColor(x, y,
                QColor::fromRgba64(
                    quint16(x * 1771), quint16(y * 2851), quint16((x * y * 97) % 65536), alpha));
        }
    }
    QImage indexed(37, 23, QImage::Format_Indexed8);
    indexed.setColorTable({ qRgba(0, 0, 0, 0), qRgba(255, 0, 0, 128), qRgb(10, 200, 30), qRgba(1, 2, 3, 4) });
    for (int y = 0; y < indexed.height(); ++y) {
        for (int x = 0; x < indexed.width(); ++x)
            indexed.setPixel(x, y, uint((x + y) % 4));
    }
    // The pixel indexes are the same as above; only the palette loses its alpha, so the two
    // indexed rows differ in whether the encoder has to keep transparency.
    QImage opaqueIndexed = indexed;
    opaqueIndexed.setColorTable({ qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(10, 200, 30), qRgb(1, 2, 3) });

    const auto as = [](const QImage &image, QImage::Format format) { return image.convertToFormat(format); };
    const struct
    {
        const char *name;
        // Premultiplied sources are compared in a straight-alpha format, because PNG stores
        // straight alpha. The 64-bit sources are compared at 16 bits a channel, so a loss of
        // precision shows up, while the half-float source is compared at 8 bits.
        QImage source;
        // The format in which the decoded file must equal the source (converted to it).
        QImage::Format compareAs;
        // An opaque source must not gain an alpha channel in the file, nor may a source with alpha
        // lose it.
        bool alpha;
    } rows[] = {
        { "ARGB32", as(wide, QImage::Format_ARGB32), QImage::Format_ARGB32, true },
        { "Premultiplied", as(wide, QImage::Format_ARGB32_Premultiplied), QImage::Format_ARGB32, true },
        { "RGB32", as(wide, QImage::Format_RGB32), QImage::Format_RGB32, false },
        { "RGB888", as(wide, QImage::Format_RGB888), QImage::Format_RGB32, false },
        { "RGBA64", wide, QImage::Format_RGBA64, true },
        { "RGBA64Premultiplied", as(wide, QImage::Format_RGBA64_Premultiplied), QImage::Format_RGBA64, true },
        { "RGBX64", as(wide, QImage::Format_RGBX64), QImage::Format_RGBX64, false },
        { "Grayscale8", as(wide, QImage::Format_Grayscale8), QImage::Format_Grayscale8, false },
        { "Grayscale16", as(wide, QImage::Format_Grayscale16), QImage::Format_Grayscale16, false },
        { "IndexedWithAlpha", indexed, QImage::Format_ARGB32, true },
        { "Indexed", opaqueIndexed, QImage::Format_RGB32, false },
        { "Mono", as(as(wide, QImage::Format_RGB32), QImage::Format_Mono), QImage::Format_RGB32, false },
        { "HalfFloat", as(wide, QImage::Format_RGBA16FPx4), QImage::Format_ARGB32, true },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray png = ImageBlobs::encodePng(row.source);
        ASSERT_FALSE(png.isEmpty());
        // Encoding must be repeatable byte for byte: the file name is a hash of the bytes, so any
        // variation would store the same picture twice.
        EXPECT_EQ(ImageBlobs::encodePng(row.source), png);
        const QImage decoded = QImage::fromData(png, "png");
        ASSERT_FALSE(decoded.isNull());
        EXPECT_EQ(decoded.hasAlphaChannel(), row.alpha);
        EXPECT_EQ(as(decoded, row.compareAs), as(row.source, row.compareAs));
    }

    // The two resolutions differ so that swapped axes would be noticed, and one offset is negative
    // to cover the sign.
    QImage picture = as(wide, QImage::Format_ARGB32);
    picture.setColorSpace(QColorSpace::DisplayP3);
    picture.setDotsPerMeterX(5000);
    picture.setDotsPerMeterY(6000);
    picture.setOffset(QPoint(5, -6));
    picture.setText(QStringLiteral("Comment"), QStringLiteral("taken at home"));
    const QByteArray png = ImageBlobs::encodePng(picture);
    const QImage decoded = QImage::fromData(png, "png");
    EXPECT_EQ(decoded.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    EXPECT_EQ(decoded.dotsPerMeterX(), 5000);
    EXPECT_EQ(decoded.dotsPerMeterY(), 6000);
    EXPECT_EQ(decoded.offset(), QPoint(5, -6));
    // The decoder must report no text, and the raw bytes are searched as well for text and time
    // chunks.
    EXPECT_TRUE(decoded.textKeys().isEmpty());
    EXPECT_FALSE(
        png.contains("tEXt") || png.contains("zTXt") || png.contains("iTXt") || png.contains("tIME"));
    EXPECT_EQ(as(decoded, QImage::Format_ARGB32), as(picture, QImage::Format_ARGB32));

    // Profile names that libpng would refuse or cut do not cost the picture its profile.
    for (const QString &name : { QString(100, u'x'), QStringLiteral("   ") }) {
        // PNG limits a profile name to 79 bytes and forbids leading and trailing spaces, so 100
        // letters and a name of spaces alone both break the rules. Only the validity of the colour
        // space is checked afterwards, not its name.
        QColorSpace named(QColorSpace::DisplayP3);
        named.setDescription(name);
        QImage described = as(wide, QImage::Format_RGB32);
        described.setColorSpace(named);
        const QImage back = QImage::fromData(ImageBlobs::encodePng(described), "png");
        ASSERT_FALSE(back.isNull());
        EXPECT_TRUE(back.colorSpace().isValid());
    }

    // No colour space: no profile either.
    EXPECT_FALSE(ImageBlobs::encodePng(as(wide, QImage::Format_ARGB32)).contains("iCCP"));
    // A null image gives an empty array, which callers can treat as a failure.
    EXPECT_TRUE(ImageBlobs::encodePng(QImage()).isEmpty());
}

// Qt alone decodes at most 128 MiB, less than one 8000 × 6000 screenshot; a capture reads up to
// a 16384 × 16384 RGBA picture and logs the skip of anything larger.
TEST_F(ImageBlobsTest, CapturesDesktopSizedPicturesAndLogsTheSkipOfLargerOnes)
{
    QByteArray screenshot;
    {
        // At 4 bytes a pixel this takes 192,000,000 bytes, above the 134,217,728 of Qt's 128 MiB.
        // The inner scope frees it before the write decodes its own copy.
        QImage picture(8000, 6000, QImage::Format_RGB32);
        picture.fill(QColor(30, 60, 90));
        screenshot = ImageBlobs::encodePng(picture);
    }
    ASSERT_FALSE(screenshot.isEmpty());
    const std::optional<QString> path = ImageBlobs::write(screenshot, folder());
    ASSERT_TRUE(path);
    // The reader takes the size from the header, so this check does not itself run into the
    // decoding limit.
    EXPECT_EQ(QImageReader(*path).size(), QSize(8000, 6000));

    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
    // 16384 * 16384 * 4 bytes is exactly 1 GiB; one more column in the next call adds 65536 bytes
    // and crosses the limit. Forged headers avoid having to build such pictures.
    const std::optional<QString> largest = ImageBlobs::write(pngHeaderOnly(16384, 16384), folder());
    const QStringList warningsAtTheLimit = g_warnings;
    const std::optional<QString> larger = ImageBlobs::write(pngHeaderOnly(16385, 16384), folder());
    // The handler applies to the whole process, so it is restored before the assertions: a failing
    // ASSERT returns at once and would leave it installed.
    qInstallMessageHandler(previous);
    // The picture at the limit is read (and its junk data fails quietly); the larger one is
    // skipped before any decoding, with a log line.
    EXPECT_FALSE(largest);
    EXPECT_FALSE(warningsAtTheLimit.join(u'\n').contains(QStringLiteral("not captured")));
    EXPECT_FALSE(larger);
    // The list covers both calls, so a single entry also means that the picture at the limit
    // logged no warning. The assertion guards first() below against an empty list.
    ASSERT_EQ(g_warnings.size(), 1) << g_warnings.join(u'\n').toStdString();
    EXPECT_TRUE(g_warnings.first().contains(QStringLiteral("16385 x 16384")))
        << g_warnings.first().toStdString();
    // Only the screenshot is there; neither refused picture left a file behind.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files).size(), 1);
}

TEST_F(ImageBlobsTest, KeepsFolderAndFilesPrivate)
{
    const std::optional<QString> path = ImageBlobs::write(encoded(samplePicture(), "png"), folder());
    ASSERT_TRUE(path);
    const auto ownerOnlyFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const auto ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // On Unix Qt reports the current user's rights next to the owner's, so those bits are masked
    // out. Group and other bits stay in, and any of them makes the comparison fail.
    const auto relevant = [](QFileDevice::Permissions p) {
        return p & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    };
    EXPECT_EQ(relevant(QFileInfo(folder()).permissions()), ownerOnlyFolder);
    // The parent folder is created by the same write and has to be just as private.
    EXPECT_EQ(relevant(QFileInfo(root.filePath(QStringLiteral("Quillbox"))).permissions()), ownerOnlyFolder);
    EXPECT_EQ(relevant(QFileInfo(*path).permissions()), ownerOnlyFile);
}

TEST_F(ImageBlobsTest, ReusesAnExistingFileWithoutWriting)
{
    const QByteArray png = encoded(samplePicture(), "png");
    const std::optional<QString> path = ImageBlobs::write(png, folder());
    ASSERT_TRUE(path);
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
    {
        QFile file(*path);
        // ReadWrite keeps the content, whereas WriteOnly alone would truncate the file.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    // A rewrite would move the modification time from three days ago to now, which the next check
    // would notice.
    EXPECT_EQ(ImageBlobs::write(png, folder()), path);
    EXPECT_EQ(QFileInfo(*path).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
}

TEST_F(ImageBlobsTest, FailsWithoutLeavingAFile)
{
    EXPECT_FALSE(ImageBlobs::write(QByteArrayLiteral("not a picture"), folder()));
    // Undecodable data must fail without even creating the folder.
    EXPECT_FALSE(QFileInfo::exists(folder()));

    // A file where the folder should be: nothing can be written.
    QDir().mkpath(root.filePath(QStringLiteral("Quillbox")));
    touch(folder(), 0);
    EXPECT_FALSE(ImageBlobs::write(encoded(samplePicture(), "png"), folder()));
}

TEST_F(ImageBlobsTest, ReleaseDeletesOnlyPictureFiles)
{
    QDir().mkpath(folder());
    const QString picture = QDir(folder()).filePath(QStringLiteral("a.png"));
    const QString copiedFile = root.filePath(QStringLiteral("report.png"));
    touch(picture, 0);
    touch(copiedFile, 0);
    // Only the first item should cost a file. The file and text items name a path the user owns,
    // and the last one names a picture that is already gone, which must not disturb the rest. The
    // test does not call useFolder, yet the picture is still expected to be deleted.
    ImageBlobs::release(
        { clip(ClipType::Image, picture), clip(ClipType::File, copiedFile), clip(ClipType::Text, copiedFile),
            clip(ClipType::Image, QDir(folder()).filePath(QStringLiteral("gone.png"))) });
    EXPECT_FALSE(QFileInfo::exists(picture));
    EXPECT_TRUE(QFileInfo::exists(copiedFile));
}

TEST_F(ImageBlobsTest, SweepDeletesOldUnreferencedPngFilesOnly)
{
    struct Row
    {
        const char *name;
        qint64 secondsAgo;
        bool referenced;
        bool kept;
    };
    // Ages of 61 and 30 seconds lie on either side of the sweep's age limit. The other rows show
    // that a reference protects an old file, that hidden files are swept too, and that the suffix
    // is matched with its case.
    const Row rows[] = {
        { "old.png", 61, false, false },
        { "fresh.png", 30, false, true },
        { "referenced.png", 3600, true, true },
        { ".hidden.png", 3600, false, false },
        { "capitals.PNG", 3600, false, true },
        { "photo.jpg", 3600, false, true },
    };
    QDir().mkpath(folder());
    // A text that happens to equal a file name is not a reference, so old.png must still go.
    QList<ClipItem> clips { clip(ClipType::Text, QStringLiteral("old.png")) };
    for (const Row &row : rows) {
        const QString path = QDir(folder()).filePath(QString::fromLatin1(row.name));
        touch(path, row.secondsAgo);
        if (row.referenced)
            clips.append(clip(ClipType::Image, path));
    }
    // The sweep returns a future, so the folder is looked at only after it has finished.
    ImageBlobs::sweepOrphans(folder(), clips).waitForFinished();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(QFileInfo::exists(QDir(folder()).filePath(QString::fromLatin1(row.name))), row.kept);
    }
}

TEST_F(ImageBlobsTest, SweepOfAMissingFolderDoesNothing)
{
    ImageBlobs::sweepOrphans(folder(), {}).waitForFinished();
    EXPECT_FALSE(QFileInfo::exists(folder()));
}

// A history record may name any path as a picture; only regular files of the images folder are
// ever read or deleted.
TEST_F(ImageBlobsTest, TouchesOnlyRegularFilesInsideTheImagesFolder)
{
    const std::optional<QString> stored = ImageBlobs::write(encoded(samplePicture(), "png"), folder());
    ASSERT_TRUE(stored);
    const QString outside = root.filePath(QStringLiteral("Quillbox/outside.png"));
    // This is a real, decodable picture, so a missing label below comes from the path being
    // refused and not from unreadable content.
    ASSERT_TRUE(samplePicture().save(outside));
    const QByteArray outsideBytes = fileBytes(outside);
    const QString link = QDir(folder()).filePath(QStringLiteral("link.png"));
    ASSERT_TRUE(QFile::link(outside, link));
    const QString pipe = QDir(folder()).filePath(QStringLiteral("pipe.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    ImageBlobs::useFolder(folder());
    // The path with /../ begins with the folder's own path, so a plain prefix comparison would
    // accept it. The link and the pipe do lie inside the folder and have to be refused for what
    // they are.
    const struct
    {
        const char *name;
        QString content;
        bool isStored;
    } rows[] = {
        { "StoredPicture", *stored, true },
        { "AbsolutePathOutside", outside, false },
        { "UpAndOutOfTheFolder", folder() + QStringLiteral("/../outside.png"), false },
        { "LinkInsideToOutside", link, false },
        { "NamedPipeInside", pipe, false },
        { "RelativePath", QStringLiteral("outside.png"), false },
    };
    QList<ClipItem> clips;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        clips.append(clip(ClipType::Image, row.content));
        EXPECT_EQ(ImageBlobs::storedPath(row.content).has_value(), row.isStored);
        // Opening a named pipe for reading blocks until a writer appears, so a mistaken open could
        // hang the test. A true result from finish() is taken to mean that this happened.
        PipeUnblocker unblocker(pipe);
        EXPECT_EQ(ImageDimensions::label(row.content).has_value(), row.isStored);
        EXPECT_FALSE(unblocker.finish()) << "a pipe was opened";
    }
    ImageBlobs::release(clips);
    // The setting is not tied to the fixture, so it is reset here; otherwise later tests would run
    // with a folder that has been removed.
    ImageBlobs::useFolder({});

    EXPECT_FALSE(QFileInfo::exists(*stored));
    EXPECT_EQ(fileBytes(outside), outsideBytes) << "the file outside is kept";
    // An existence check would follow the link to its target, so the link itself is examined.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(pipe));
}

// After a history that could not be read was kept aside, the next start's sweep keeps the
// pictures that file names.
TEST_F(ImageBlobsTest, SweepKeepsThePicturesAKeptAsideHistoryNames)
{
    QDir().mkpath(folder());
    // 64 hex digits and the suffix give the shape of the names that a write produces.
    const QString named = QDir(folder()).filePath(QString(64, QLatin1Char('a')) + QStringLiteral(".png"));
    const QString unnamed = QDir(folder()).filePath(QString(64, QLatin1Char('b')) + QStringLiteral(".png"));
    touch(named, 3600);
    touch(unnamed, 3600);
    const QString history = root.filePath(QStringLiteral("Quillbox/history.json"));
    {
        QFile file(history);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Cut short, and with the escaped slashes of the program's own files.
        file.write("[{\"type\":\"image\",\"content\":\""
            + QString(named).replace(QLatin1Char('/'), QStringLiteral("\\/")).toUtf8() + "\",\"isPin");
    }
    {
        // Loading the truncated file fails, and the save then puts a readable history in its place
        // while the damaged one is kept aside. The scope ends this store before the second one
        // reads the same path.
        JSONHistoryStore first(history, 500, std::chrono::seconds(1));
        ASSERT_TRUE(first.loadFailed());
        first.add(clip(ClipType::Text, QStringLiteral("after the loss")));
        ASSERT_TRUE(first.save());
    }
    JSONHistoryStore second(history, 500, std::chrono::seconds(1));
    ASSERT_FALSE(second.loadFailed());
    ASSERT_EQ(second.keptAsideFiles().size(), 1);

    // The loaded items hold nothing but the text clip, so the named picture can survive only
    // through the kept-aside file. Both pictures are an hour old, so age protects neither.
    ImageBlobs::sweepOrphans(folder(), second.items(), second.keptAsideFiles()).waitForFinished();
    EXPECT_TRUE(QFileInfo::exists(named));
    EXPECT_FALSE(QFileInfo::exists(unnamed));
}
