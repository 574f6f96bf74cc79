/*
 * Drives the watcher by handing ready-made offers to the clipboard with receive() and running the
 * event loop until the store shows the outcome. The helpers build each offer with its formats and
 * its finished reads, so no other program is asked for anything. A change that must be ignored
 * leaves no trace in the store, so those tests wait for a log line or for a fixed time before they
 * look. The order of the reads is checked apart from all this, by calling nextRead() directly on
 * offers in various states.
 */
#include "PasteboardWatcher.h"
#include "ClipboardOffer.h"
#include "DesktopEntries.h"
#include "EventWait.h"
#include "FrontmostApp.h"
#include "HistoryStore.h"
#include "QtPrinters.h"
#include "SystemClipboard.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

// The offscreen platform has no reader: the tests hand the clipboard each change's offer as the
// reader would. The reads themselves on a real X server are covered by the X tests.
namespace {

using Read = ClipboardOffer::Read;

// Encodes a small picture in memory. The eviction test needs a PNG that really decodes, because it
// expects an image file on disk.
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

// A format listed without an entry in reads is one that was offered but not read. The time is
// taken now, so an offer built after a write by the program counts as newer than that write; the
// first test moves it back to get the opposite.
std::shared_ptr<const ClipboardOffer> offer(
    const QStringList &formats, const QHash<QString, Read> &reads = {})
{
    auto offer = std::make_shared<ClipboardOffer>();
    offer->formats = formats;
    offer->reads = reads;
    offer->changedAt = std::chrono::steady_clock::now();
    return offer;
}

std::shared_ptr<const ClipboardOffer> textOffer(const QString &text)
{
    return offer(
        { QStringLiteral("UTF8_STRING") }, { { QStringLiteral("UTF8_STRING"), { text.toUtf8(), {} } } });
}

// Generous next to the watcher's polling interval.
constexpr int captureTimeoutMs = 3000;

// Longer than one polling interval.
void settle()
{
    // The condition never holds, so the event loop runs for the full 400 ms. Tests call this
    // before they check that nothing was captured, since there is no event to wait for in that
    // case.
    processUntil([] { return false; }, 400);
}

// The capture log's messages while it lives.
class CaptureLog
{
public:
    CaptureLog()
    {
        // Filter rules and the message handler belong to the whole process, so the destructor has
        // to undo both. Only one of these objects may live at a time.
        QLoggingCategory::setFilterRules(QStringLiteral("quillbox.capture.debug=true"));
        // The list outlives each object, so it is emptied here; otherwise the next log would begin
        // with the messages of the last one.
        s_lines.clear();
        // Qt takes a plain function pointer here, so the lambda cannot capture this and has to
        // write to the static list. Messages of other categories land there too.
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &message) { s_lines << message; });
    }
    ~CaptureLog()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules({});
    }
    QString text() const { return s_lines.join(QLatin1Char('\n')); }

private:
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

class PasteboardWatcherTest : public ::testing::Test
{
protected:
    // The cap is the number of items the store keeps. 500 is far above what a test here adds; the
    // eviction test passes 2.
    std::unique_ptr<JSONHistoryStore> makeStore(qsizetype cap = 500)
    {
        return std::make_unique<JSONHistoryStore>(dir.filePath(QStringLiteral("history.json")), cap, 1000ms);
    }
    QString imagesDir() const { return dir.filePath(QStringLiteral("images")); }

    // Members are destroyed in reverse order, so the directory, declared first, is removed last.
    // The entries have to come before frontmostApp, which is built from them.
    QTemporaryDir dir;
    DesktopEntries entries { {}, {} };
    FrontmostApp frontmostApp { X11Windows(nullptr, 0), entries };
    SystemClipboard clipboard;
};

} // namespace

TEST_F(PasteboardWatcherTest, IgnoresWhatWasThereAtStartAndOwnChanges)
{
    // The tests rely on being the only source of offers, so a running reader would spoil them.
    ASSERT_FALSE(clipboard.isReading());
    // Received before the watcher exists: start() has to treat it as already seen.
    clipboard.receive(textOffer(QStringLiteral("before the start")));
    const auto store = makeStore();
    PasteboardWatcher watcher(clipboard, *store, imagesDir(), frontmostApp);
    int changes = 0;
    QObject::connect(&watcher, &PasteboardWatcher::changed, [&] { ++changes; });
    watcher.start();
    settle();
    EXPECT_TRUE(store->items().isEmpty());

    clipboard.writeText(QStringLiteral("written by the program"));
    // The mark directly follows the write, with no event loop run in between.
    watcher.markOwnChange();
    // Unmarked: the watcher sees the write's own offer.
    clipboard.writeText(QStringLiteral("not marked"));
    // The reader's report of the program's ownership, and of a change that the write overtook.
    auto own = std::make_shared<ClipboardOffer>();
    // Carries nothing but the ownership flag: no formats, no reads and no time of change.
    own->ownedByProgram = true;
    clipboard.receive(own);
    auto overtaken = std::make_shared<ClipboardOffer>(*textOffer(QStringLiteral("overtaken")));
    // The writes above took place moments ago, so one second earlier lies before both of them, and
    // the offer has to lose against them.
    overtaken->changedAt -= 1s;
    clipboard.receive(overtaken);
    settle();
    EXPECT_TRUE(store->items().isEmpty());

    // The outer spaces show that the text is stored as it was copied, without trimming.
    clipboard.receive(textOffer(QStringLiteral("  next copy ")));
    ASSERT_TRUE(processUntil([&] { return store->items().size() == 1; }, captureTimeoutMs));
    EXPECT_EQ(store->items().first().content, QStringLiteral("  next copy "));
    EXPECT_EQ(store->items().first().sourceApp, std::nullopt);
    // One signal in all: the ignored changes above must not have announced anything either.
    EXPECT_EQ(changes, 1);
}

// Each row is a snapshot of an offer, and the expected value is the format to ask for next. Take a
// copy that offers everything: the hint is asked first; once it reads "no", the URI list follows.
// With a remote link there the PNG is next, and if that comes back empty, the TIFF.
TEST_F(PasteboardWatcherTest, ReadsWhatDecidesInTheCaptureOrderThenTheText)
{
    const QString hint = QStringLiteral("x-kde-passwordManagerHint");
    const QString uris = QStringLiteral("text/uri-list");
    const QString png = QStringLiteral("image/png");
    const QString tiff = QStringLiteral("image/tiff");
    const QString utf8 = QStringLiteral("UTF8_STRING");
    const QString plain = QStringLiteral("text/plain");
    // Listed in exactly the reverse of the order in which they should be read, so a plan that
    // merely followed the owner's list would fail.
    const QStringList everything { plain, utf8, tiff, png, uris, hint };
    const Read localFile { "file:///home/u/a.txt\r\n", {} };
    const struct
    {
        const char *name;
        QStringList formats;
        QHash<QString, Read> reads;
        // Empty when the reads are finished, either because the outcome is settled or because
        // nothing readable is left.
        std::optional<QString> expected;
    } rows[] = {
        { "the hint first", everything, {}, hint },
        { "a secret ends the reads", everything, { { hint, { "secret", {} } } }, std::nullopt },
        { "an unreadable hint ends them", everything, { { hint, { {}, ReadFailure::NoAnswer } } },
            std::nullopt },
        { "then the URI list", everything, { { hint, { "no", {} } } }, uris },
        { "a marker needs no reads", { utf8, QStringLiteral("org.nspasteboard.ConcealedType") }, {},
            std::nullopt },
        { "a local file ends them", { uris, png }, { { uris, localFile } }, std::nullopt },
        { "but for its text", { uris, png, plain }, { { uris, localFile } }, plain },
        { "a remote link leads on to the picture", { uris, png },
            { { uris, { "https://a.example/\r\n", {} } } }, png },
        { "an empty PNG to the TIFF", { png, tiff, utf8 }, { { png, { {}, {} } } }, tiff },
        { "a refused one too", { png, tiff }, { { png, { {}, ReadFailure::Refused } } }, tiff },
        { "a picture leads on to its text", { png, utf8 }, { { png, { "\x89PNG", {} } } }, utf8 },
        { "and ends them then", { png, utf8 }, { { png, { "\x89PNG", {} } }, { utf8, { "a", {} } } },
            std::nullopt },
        { "a stalled picture ends them", { png, utf8 }, { { png, { {}, ReadFailure::Stalled } } },
            std::nullopt },
        { "UTF-8 text before plain text", { plain, utf8 }, {}, utf8 },
        { "plain text alone", { plain }, {}, plain },
        { "Latin-1 text last", { QStringLiteral("STRING") }, {}, QStringLiteral("STRING") },
        { "the text read", { utf8 }, { { utf8, { "words", {} } } }, std::nullopt },
        { "nothing to read", { QStringLiteral("application/x-other") }, {}, std::nullopt },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ClipboardOffer offer;
        offer.formats = row.formats;
        offer.reads = row.reads;
        EXPECT_EQ(PasteboardWatcher::nextRead(offer), row.expected);
    }
}

TEST_F(PasteboardWatcherTest, WhatCouldNotBeReadIsNotCapturedAndTheLogSaysWhy)
{
    const QString hint = QStringLiteral("x-kde-passwordManagerHint");
    const QString utf8 = QStringLiteral("UTF8_STRING");
    const QString png = QStringLiteral("image/png");
    // Several rows carry this text as a successful read, ready to be taken by mistake. It must
    // reach neither the store nor the log.
    const QByteArray secret = "hunter2";
    // Makes an offer whose format list itself could not be read. The formats are empty as in the
    // row "nothing", and only the failure tells the two apart: this one is logged as concealed,
    // that one as an empty clipboard.
    const auto failedFormats = [](ReadFailure failure) {
        auto offer = std::make_shared<ClipboardOffer>();
        offer->formatsFailure = failure;
        offer->changedAt = std::chrono::steady_clock::now();
        return std::shared_ptr<const ClipboardOffer>(offer);
    };
    const struct
    {
        const char *name;
        std::shared_ptr<const ClipboardOffer> offer;
        const char *reason;
    } rows[] = {
        { "formats unanswered", failedFormats(ReadFailure::NoAnswer),
            "marked concealed: the owner did not answer" },
        { "hint unanswered",
            offer({ hint, utf8 }, { { hint, { {}, ReadFailure::NoAnswer } }, { utf8, { secret, {} } } }),
            "marked concealed: the owner did not answer" },
        { "hint stalled", offer({ hint, utf8 }, { { hint, { {}, ReadFailure::Stalled } } }),
            "marked concealed: the transfer stalled" },
        // The reader always reads the hint first; should it not have, the copy still counts as concealed.
        { "hint not read", offer({ hint, utf8 }, { { utf8, { secret, {} } } }),
            "marked concealed, transient" },
        { "text unanswered", offer({ utf8 }, { { utf8, { {}, ReadFailure::NoAnswer } } }),
            "the owner did not answer" },
        { "text stalled", offer({ utf8 }, { { utf8, { {}, ReadFailure::Stalled } } }),
            "the transfer stalled" },
        { "picture too large, the text is not taken instead",
            offer({ png, utf8 }, { { png, { {}, ReadFailure::TooLarge } }, { utf8, { secret, {} } } }),
            "too large" },
        { "nothing", offer({}), "nothing on the clipboard" },
    };
    const auto store = makeStore();
    PasteboardWatcher watcher(clipboard, *store, imagesDir(), frontmostApp);
    watcher.start();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // A new log for each row, so the "skipped change" awaited below can only come from the
        // offer of this row.
        const CaptureLog log;
        clipboard.receive(row.offer);
        // A skipped change leaves the store as it was, so the log is the only sign that the
        // watcher has dealt with it.
        ASSERT_TRUE(processUntil(
            [&] { return log.text().contains(QLatin1String("skipped change")); }, captureTimeoutMs));
        EXPECT_TRUE(log.text().contains(QLatin1String(row.reason))) << log.text().toStdString();
        EXPECT_FALSE(log.text().contains(QLatin1String(secret)));
    }
    EXPECT_TRUE(store->items().isEmpty());

    // A refused picture leads on to the text.
    clipboard.receive(
        offer({ png, utf8 }, { { png, { {}, ReadFailure::Refused } }, { utf8, { "words", {} } } }));
    // Unlike a picture that is too large, which ends the capture, a refused one lets the text of
    // the same offer be taken.
    ASSERT_TRUE(processUntil([&] { return store->items().size() == 1; }, captureTimeoutMs));
    EXPECT_EQ(store->items().first().content, QStringLiteral("words"));
}

TEST_F(PasteboardWatcherTest, APictureIsDatedAtItsPollAndEvictedPicturesLoseTheirFile)
{
    // Room for two items: the picture and the first text fill it, so "third" pushes the picture
    // out.
    const auto store = makeStore(2);
    PasteboardWatcher watcher(clipboard, *store, imagesDir(), frontmostApp);
    watcher.start();

    const QString png = QStringLiteral("image/png");
    clipboard.receive(offer({ png }, { { png, { pngBytes(qRgb(255, 0, 0)), {} } } }));
    // Without this pass the text below could replace the picture's offer before the watcher had
    // looked at it.
    QCoreApplication::processEvents(); // the picture's poll runs; its write may still be going
    clipboard.receive(textOffer(QStringLiteral("copied after the picture")));
    ASSERT_TRUE(processUntil([&] { return store->items().size() == 2; }, captureTimeoutMs));
    // The newest item comes first. The text was copied later, so it has to stand above the picture
    // even if the picture's file was finished after it.
    EXPECT_EQ(store->items().at(0).type, ClipType::Text);
    // Taken as a copy, because the path is still needed after the item has left the store.
    const ClipItem picture = store->items().at(1);
    ASSERT_EQ(picture.type, ClipType::Image);
    EXPECT_TRUE(QFileInfo::exists(picture.content));

    clipboard.receive(textOffer(QStringLiteral("third")));
    // The store holds two items both before and after this change, so the wait has to look at the
    // content and not at the size.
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

    const QString png = QStringLiteral("image/png");
    // The read itself succeeded and only the decoding fails. The text offered beside it must not
    // be taken as a substitute.
    clipboard.receive(offer({ png, QStringLiteral("UTF8_STRING") },
        { { png, { "not a picture", {} } }, { QStringLiteral("UTF8_STRING"), { "fallback text", {} } } }));
    settle();
    EXPECT_TRUE(store->items().isEmpty());

    // Shows that the failed picture does not hold up the changes after it.
    clipboard.receive(textOffer(QStringLiteral("later copy")));
    ASSERT_TRUE(processUntil([&] { return store->items().size() == 1; }, captureTimeoutMs));
}
