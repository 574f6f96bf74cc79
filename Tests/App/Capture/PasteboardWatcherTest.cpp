#include "PasteboardWatcher.h"
#include "DesktopEntries.h"
#include "EventWait.h"
#include "FrontmostApp.h"
#include "HistoryStore.h"
#include "QtPrinters.h"
#include "SystemClipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

// The offscreen platform's clipboard lives in this process and is never "owned" by it, so every
// write below stands for another program's copy. The capture of each kind on a real X server is
// covered by the end-to-end test; these cover the watcher's bookkeeping.
namespace {

QByteArray pngBytes(QRgb colour)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

void copy(QMimeData *mime)
{
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
}

void copyText(const QString &text)
{
    auto *mime = new QMimeData;
    mime->setText(text);
    copy(mime);
}

void copyPng(const QByteArray &png)
{
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("image/png"), png);
    copy(mime);
}

// Generous next to the watcher's polling interval.
constexpr int captureTimeoutMs = 3000;

// Longer than one polling interval.
void settle()
{
    processUntil([] { return false; }, 400);
}

class PasteboardWatcherTest : public ::testing::Test
{
protected:
    void SetUp() override { QGuiApplication::clipboard()->clear(QClipboard::Clipboard); }

    std::unique_ptr<JSONHistoryStore> makeStore(qsizetype cap = 500)
    {
        return std::make_unique<JSONHistoryStore>(dir.filePath(QStringLiteral("history.json")), cap, 1000ms);
    }
    QString imagesDir() const { return dir.filePath(QStringLiteral("images")); }

    QTemporaryDir dir;
    DesktopEntries entries { {}, {} };
    FrontmostApp frontmostApp { X11Windows(nullptr, 0), entries };
    SystemClipboard clipboard;
};

} // namespace

TEST_F(PasteboardWatcherTest, IgnoresWhatWasThereAtStartAndOwnChanges)
{
    copyText(QStringLiteral("before the start"));
    const auto store = makeStore();
    PasteboardWatcher watcher(clipboard, *store, imagesDir(), frontmostApp);
    int changes = 0;
    QObject::connect(&watcher, &PasteboardWatcher::changed, [&] { ++changes; });
    watcher.start();
    settle();
    EXPECT_TRUE(store->items().isEmpty());

    clipboard.writeText(QStringLiteral("written by the program"));
    watcher.markOwnChange();
    settle();
    EXPECT_TRUE(store->items().isEmpty());

    copyText(QStringLiteral("  next copy "));
    ASSERT_TRUE(processUntil([&] { return store->items().size() == 1; }, captureTimeoutMs));
    EXPECT_EQ(store->items().first().content, QStringLiteral("  next copy "));
    EXPECT_EQ(store->items().first().sourceApp, std::nullopt);
    EXPECT_EQ(changes, 1);
}

TEST_F(PasteboardWatcherTest, APictureIsDatedAtItsPollAndEvictedPicturesLoseTheirFile)
{
    const auto store = makeStore(2);
    PasteboardWatcher watcher(clipboard, *store, imagesDir(), frontmostApp);
    watcher.start();

    copyPng(pngBytes(qRgb(255, 0, 0)));
    QCoreApplication::processEvents(); // the picture's poll runs; its write may still be going
    copyText(QStringLiteral("copied after the picture"));
    ASSERT_TRUE(processUntil([&] { return store->items().size() == 2; }, captureTimeoutMs));
    EXPECT_EQ(store->items().at(0).type, ClipType::Text);
    const ClipItem picture = store->items().at(1);
    ASSERT_EQ(picture.type, ClipType::Image);
    EXPECT_TRUE(QFileInfo::exists(picture.content));

    copyText(QStringLiteral("third"));
    ASSERT_TRUE(processUntil(
        [&] { return store->items().first().content == QStringLiteral("third"); }, captureTimeoutMs));
    EXPECT_EQ(store->items().size(), 2);
    EXPECT_FALSE(QFileInfo::exists(picture.content));
}

TEST_F(PasteboardWatcherTest, APictureThatCannotBeDecodedIsDropped)
{
    const auto store = makeStore();
    PasteboardWatcher watcher(clipboard, *store, imagesDir(), frontmostApp);
    watcher.start();

    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("image/png"), QByteArrayLiteral("not a picture"));
    mime->setText(QStringLiteral("fallback text"));
    copy(mime);
    settle();
    EXPECT_TRUE(store->items().isEmpty());

    copyText(QStringLiteral("later copy"));
    ASSERT_TRUE(processUntil([&] { return store->items().size() == 1; }, captureTimeoutMs));
}
