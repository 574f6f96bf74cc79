/*
 * Checks how pictures are scaled down, loaded in the background, cached and drawn, with real PNG
 * files written to a temporary folder. A load takes a path, a largest side and a receiver object;
 * the tests then turn the event loop with QTest::qWaitFor, because the callback arrives on the GUI
 * thread, and read the outcome from the callback or from the cache. Entries are looked up by a key
 * made of the path and the size. The last test goes through ThumbImage items in a QML scene and
 * checks their phases and pixels.
 */
#include "Thumbs.h"
#include "QmlScene.h"
#include "QtPrinters.h"
#include "ThumbImage.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Picture files in a folder of their own.
class ThumbsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString picture(const QString &name, QSize size, QColor color = Qt::red) const
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        const QString path = m_dir.filePath(name);
        // Not ASSERT_TRUE, which returns without a value and so cannot stand in a function that
        // returns one.
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    QString garbage(const QString &name) const
    {
        const QString path = m_dir.filePath(name);
        // Closed by its destructor on return, so the bytes are on disk before the caller hands the
        // path on.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
        return path;
    }

    QTemporaryDir m_dir;
};

TEST(ThumbsKey, IsThePathAndTheWholeSize)
{
    EXPECT_EQ(Thumbs::key(QStringLiteral("/p/a.png"), 132), QStringLiteral("/p/a.png@132"));
    // The fraction is dropped, not rounded: 132.7 gives 132, so sizes less than a pixel apart can
    // share one entry.
    EXPECT_EQ(Thumbs::key(QStringLiteral("/p/a.png"), 132.7), QStringLiteral("/p/a.png@132"));
    EXPECT_EQ(Thumbs::key(QStringLiteral("/p/a.png"), 1600), QStringLiteral("/p/a.png@1600"));
}

TEST_F(ThumbsTest, DownsampleKeepsTheAspectAndNeverEnlarges)
{
    struct Row
    {
        const char *name;
        QSize size;
        double maxPixel;
        QSize expected;
    };
    // The longer side is brought to 132 and the other follows: 300 × 1000 gives a width of 300 ×
    // 132 / 1000 = 39.6, so 40. For 2000 × 1 the height would be 0.066 and is held at 1, as a side
    // of zero would leave no picture.
    const Row rows[] = {
        { "wide", QSize(400, 200), 132, QSize(132, 66) },
        { "tall", QSize(300, 1000), 132, QSize(40, 132) },
        { "small", QSize(50, 20), 132, QSize(50, 20) },
        { "exact", QSize(132, 10), 132, QSize(132, 10) },
        { "thin", QSize(2000, 1), 132, QSize(132, 1) },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QImage image = Thumbs::downsample(
            picture(QString::fromLatin1(row.name) + QStringLiteral(".png"), row.size), row.maxPixel);
        EXPECT_EQ(image.size(), row.expected);
    }
    EXPECT_TRUE(Thumbs::downsample(garbage(QStringLiteral("bad.png")), 132).isNull());
    EXPECT_TRUE(Thumbs::downsample(m_dir.filePath(QStringLiteral("missing.png")), 132).isNull());
}

TEST_F(ThumbsTest, LoadDecodesOffTheGuiThreadAndCachesTheResult)
{
    const QString path = picture(QStringLiteral("a.png"), QSize(800, 400));
    QObject context;
    bool called = false;
    QImage result;
    Thumbs::load(path, 132, &context, [&](const QImage &image) {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        called = true;
        result = image;
    });
    // The call returns before the picture is decoded.
    EXPECT_FALSE(called);
    EXPECT_TRUE(Thumbs::cached(Thumbs::key(path, 132)).isNull());
    ASSERT_TRUE(QTest::qWaitFor([&] { return called; }, 5000));
    EXPECT_EQ(result.size(), QSize(132, 66));
    EXPECT_EQ(Thumbs::cached(Thumbs::key(path, 132)).size(), QSize(132, 66));
    EXPECT_TRUE(Thumbs::cached(Thumbs::key(path, 1600)).isNull()) << "each size is its own entry";

    // A cached key answers at once.
    bool again = false;
    Thumbs::load(path, 132, &context, [&](const QImage &image) { again = image.size() == QSize(132, 66); });
    EXPECT_TRUE(again);
}

TEST_F(ThumbsTest, AGoneReceiverIsNotCalledButTheThumbnailIsCached)
{
    const QString path = picture(QStringLiteral("b.png"), QSize(300, 300));
    bool called = false;
    {
        QObject context;
        Thumbs::load(path, 100, &context, [&](const QImage &) { called = true; });
    }
    // The receiver is destroyed when its block ends, so no callback can signal completion; the
    // cache entry is the sign that decoding has finished.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Thumbs::cached(Thumbs::key(path, 100)).isNull(); }, 5000));
    EXPECT_FALSE(called);
}

TEST_F(ThumbsTest, AFailureIsReportedAndNotCached)
{
    const QString path = garbage(QStringLiteral("c.png"));
    QObject context;
    // Empty until the callback runs, then false for a null image and true for a picture, which
    // tells a reported failure from one that never arrives.
    std::optional<bool> gotImage;
    Thumbs::load(path, 132, &context, [&](const QImage &image) { gotImage = !image.isNull(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return gotImage.has_value(); }, 5000));
    EXPECT_FALSE(*gotImage);
    EXPECT_TRUE(Thumbs::cached(Thumbs::key(path, 132)).isNull());
}

TEST_F(ThumbsTest, TheCacheKeepsAtMost32MiBOfPicturesTheNewestFirst)
{
    // Previews of 1920 × 1080 pictures, 5.5 MiB each once decoded.
    QObject context;
    QStringList keys;
    for (int i = 0; i < 50; ++i) {
        const QString path = picture(QStringLiteral("big%1.png").arg(i), QSize(1920, 1080), QColor::fromHsv(i * 7, 200, 200));
        bool done = false;
        Thumbs::load(path, Thumbs::previewPixels, &context, [&](const QImage &) { done = true; });
        // Waiting here before the next load starts fixes the order of entry, which makes the last
        // key the newest and the first the oldest.
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
        keys.append(Thumbs::key(path, Thumbs::previewPixels));
    }
    // An evicted picture comes back as a null image and adds 0. At 1600 × 900 with 4 bytes a pixel
    // one preview takes 5,760,000 bytes, so five fit into the 33,554,432 allowed and a sixth does
    // not; the sum is then 28,800,000.
    qsizetype bytes = 0;
    for (const QString &key : keys)
        bytes += Thumbs::cached(key).sizeInBytes();
    EXPECT_LE(bytes, 32 * 1024 * 1024);
    EXPECT_GT(bytes, 24 * 1024 * 1024) << "the bound is used";
    EXPECT_EQ(Thumbs::cached(keys.last()).size(), QSize(1600, 900));
    EXPECT_TRUE(Thumbs::cached(keys.first()).isNull());
}

TEST_F(ThumbsTest, ThumbImageReportsItsPhasesAndDrawsTheThumbnail)
{
    const QString good = picture(QStringLiteral("d.png"), QSize(400, 200), Qt::red);
    const QString bad = garbage(QStringLiteral("e.png"));
    QmlScene scene;
    const QByteArray qml
        = "import QtQuick\nimport Quillbox\nItem {\n"
          "ThumbImage { objectName: \"good\"; width: 44; height: 30; radius: 7; maxPixel: 132; path: \""
        + good.toUtf8()
        + "\" }\n"
          "ThumbImage { objectName: \"bad\"; y: 40; width: 44; height: 30; maxPixel: 132; path: \""
        + bad.toUtf8() + "\" }\n}";
    ASSERT_TRUE(scene.load(qml)) << scene.errors().toStdString();
    auto *goodThumb = qobject_cast<ThumbImage *>(scene.item(QStringLiteral("good")));
    auto *badThumb = qobject_cast<ThumbImage *>(scene.item(QStringLiteral("bad")));
    ASSERT_TRUE(goodThumb && badThumb);

    ASSERT_TRUE(QTest::qWaitFor([&] { return goodThumb->phase() == ThumbImage::ThumbPhase::Loaded; }, 5000));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return badThumb->phase() == ThumbImage::ThumbPhase::Unavailable; }, 5000));
    EXPECT_EQ(goodThumb->imageSize(), QSize(132, 66));

    const QImage image = scene.grab();
    // The centre of the 44 × 30 good item; the bad one starts at y 40, which puts its centre at y
    // 55.
    EXPECT_EQ(image.pixelColor(22, 15), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black)) << "the corner is rounded off";
    EXPECT_EQ(image.pixelColor(22, 55), QColor(Qt::black)) << "nothing is drawn for an unavailable picture";

    // A cached key is loaded at once; another key starts over.
    goodThumb->setMaxPixel(132.5);
    EXPECT_EQ(goodThumb->phase(), ThumbImage::ThumbPhase::Loaded);
    goodThumb->setMaxPixel(64);
    EXPECT_EQ(goodThumb->phase(), ThumbImage::ThumbPhase::Loading);
    ASSERT_TRUE(QTest::qWaitFor([&] { return goodThumb->phase() == ThumbImage::ThumbPhase::Loaded; }, 5000));
    EXPECT_EQ(goodThumb->imageSize(), QSize(64, 32));
}

}
