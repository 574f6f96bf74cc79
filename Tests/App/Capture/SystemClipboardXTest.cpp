// The clipboard class and the watcher in this process, on a real X server: the program's writes
// reach other programs and are never captured by its own watcher.

#include "DesktopEntries.h"
#include "FrontmostApp.h"
#include "HistoryStore.h"
#include "PasteboardWatcher.h"
#include "QtPrinters.h"
#include "SystemClipboard.h"
#include "XSession.h"
#include "XStack.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

QByteArray readWithXclip(const QString &target)
{
    return runServing(QStringLiteral("xclip"),
        { QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
            QStringLiteral("-t"), target });
}

QByteArray samplePng()
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return png;
}

class SystemClipboardXTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    DesktopEntries entries { {}, {} };
    FrontmostApp frontmostApp { X11Windows(), entries };
    SystemClipboard clipboard;
    JSONHistoryStore store { dir.filePath(QStringLiteral("history.json")), 500, 1000ms };
};

} // namespace

TEST_F(SystemClipboardXTest, WritesReachOtherPrograms)
{
    clipboard.writeText(QStringLiteral("grüße"));
    EXPECT_TRUE(clipboard.isOwnedByProgram());
    const QByteArray targets = readWithXclip(QStringLiteral("TARGETS"));
    EXPECT_TRUE(targets.contains("UTF8_STRING")) << targets.toStdString();
    EXPECT_TRUE(targets.contains("text/plain")) << targets.toStdString();
    EXPECT_EQ(QString::fromUtf8(readWithXclip(QStringLiteral("UTF8_STRING"))), QStringLiteral("grüße"));

    const QString path = dir.filePath(QStringLiteral("a report.pdf"));
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    clipboard.writeFile(path);
    EXPECT_EQ(readWithXclip(QStringLiteral("x-special/gnome-copied-files")), "copy\n" + uri);
    EXPECT_EQ(readWithXclip(QStringLiteral("text/uri-list")).trimmed(), uri);
    EXPECT_FALSE(readWithXclip(QStringLiteral("TARGETS")).contains("UTF8_STRING")) << "the text is gone";

    const QByteArray png = samplePng();
    clipboard.writePng(png);
    EXPECT_EQ(readWithXclip(QStringLiteral("image/png")), png);
    EXPECT_FALSE(readWithXclip(QStringLiteral("TARGETS")).contains("text/uri-list")) << "the file is gone";
}

TEST_F(SystemClipboardXTest, OwnWritesAreNeverCapturedButTheNextCopyIs)
{
    PasteboardWatcher watcher(clipboard, store, dir.filePath(QStringLiteral("images")), frontmostApp);
    watcher.start();
    const quint64 before = clipboard.changeCount();

    clipboard.writeText(QStringLiteral("own text"));
    watcher.markOwnChange();
    clipboard.writeFile(dir.filePath(QStringLiteral("own.txt")));
    watcher.markOwnChange();
    clipboard.writePng(samplePng());
    watcher.markOwnChange();
    // Unmarked: stands for Qt announcing an own write only after it was marked.
    clipboard.writeText(QStringLiteral("announced late"));
    processUntil([] { return false; }, 700);
    EXPECT_GT(clipboard.changeCount(), before);
    EXPECT_TRUE(store.items().isEmpty());

    // Another program takes the clipboard from the program.
    QProcess *xclip = session().start(QStringLiteral("xclip"),
        { QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
            QStringLiteral("UTF8_STRING"), QStringLiteral("-quiet") });
    ASSERT_TRUE(xclip);
    xclip->write("copied elsewhere");
    xclip->closeWriteChannel();
    ASSERT_TRUE(processUntil([&] { return store.items().size() == 1; }, 5000));
    EXPECT_EQ(store.items().first().content, QStringLiteral("copied elsewhere"));
    EXPECT_FALSE(clipboard.isOwnedByProgram());
    session().stop(xclip);
}

TEST_F(SystemClipboardXTest, FormatsLeaveOutTheProtocolTargets)
{
    clipboard.writePng(samplePng());
    // Read as another program's contents would be: through a fresh owner.
    QProcess *xclip = session().start(QStringLiteral("xclip"),
        { QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
            QStringLiteral("text/uri-list"), QStringLiteral("-quiet") });
    ASSERT_TRUE(xclip);
    xclip->write("file:///tmp/x\r\n");
    xclip->closeWriteChannel();
    ASSERT_TRUE(
        processUntil([&] { return !clipboard.isOwnedByProgram() && !clipboard.formats().isEmpty(); }, 5000));
    EXPECT_EQ(clipboard.formats(), QStringList { QStringLiteral("text/uri-list") });
    EXPECT_EQ(clipboard.text(), std::nullopt);
    session().stop(xclip);
}
