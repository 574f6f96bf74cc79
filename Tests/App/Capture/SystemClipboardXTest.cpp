// The clipboard class, its reader and the watcher in this process, on a real X server: the
// program's writes reach other programs and are never captured by its own watcher, and the reader
// reads every other owner within its bounds, however the owner behaves.

#include "ClipboardReader.h"
#include "DesktopEntries.h"
#include "FrontmostApp.h"
#include "HistoryStore.h"
#include "OwnerProcess.h"
#include "PasteboardWatcher.h"
#include "QtPrinters.h"
#include "SystemClipboard.h"
#include "XSession.h"
#include "XStack.h"

#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Asks for one target through a separate xclip process, so the answer has to cross the X server.
// In the test that calls this, the test process owns the selection itself and must handle xclip's
// request in its event loop: a plain blocking wait for xclip would leave that request unanswered.
QByteArray readWithXclip(const QString &target)
{
    return runServing(QStringLiteral("xclip"),
        { QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
            QStringLiteral("-t"), target });
}

QByteArray samplePng()
{
    QImage image(16, 16, QImage::Format_RGB32);
    // QImage's constructor leaves the pixels uninitialised; the fill makes the picture the same on
    // each call.
    image.fill(Qt::magenta);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return png;
}

// The members depend on their order: each is built from ones declared above it and destroyed
// before them.
class SystemClipboardXTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    DesktopEntries entries { {}, {} };
    // Takes `entries`, so it has to stay below it: members are initialised in the order of their
    // declaration.
    FrontmostApp frontmostApp { X11Windows(), entries };
    SystemClipboard clipboard;
    // The history file lies in `dir`, which therefore has to exist first. On teardown the store
    // goes before the directory is removed.
    JSONHistoryStore store { dir.filePath(QStringLiteral("history.json")), 500, 1000ms };
};

} // namespace

// One clipboard object is written three times, as text, file and picture. After the second and
// third write the targets of the kind before must be gone, so a write replaces the whole offer
// instead of adding to it.
TEST_F(SystemClipboardXTest, WritesReachOtherPrograms)
{
    // The umlaut and the sharp s take two bytes each in UTF-8, so these 5 characters travel as 7
    // bytes and a wrong encoding would show.
    clipboard.writeText(QStringLiteral("grüße"));
    EXPECT_TRUE(clipboard.isOwnedByProgram());
    // TARGETS is the selection's list of formats. contains() looks for a substring, so
    // "text/plain" is also found within a name that carries a charset.
    const QByteArray targets = readWithXclip(QStringLiteral("TARGETS"));
    EXPECT_TRUE(targets.contains("UTF8_STRING")) << targets.toStdString();
    EXPECT_TRUE(targets.contains("text/plain")) << targets.toStdString();
    EXPECT_EQ(QString::fromUtf8(readWithXclip(QStringLiteral("UTF8_STRING"))), QStringLiteral("grüße"));

    // The space in the name has to arrive escaped, as "a%20report.pdf", in both file formats.
    const QString path = dir.filePath(QStringLiteral("a report.pdf"));
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    clipboard.writeFile(path);
    EXPECT_EQ(readWithXclip(QStringLiteral("x-special/gnome-copied-files")), "copy\n" + uri);
    // Lines of a URI list end with a line break, which is trimmed here; the GNOME format above is
    // compared exactly and must have no trailing one.
    EXPECT_EQ(readWithXclip(QStringLiteral("text/uri-list")).trimmed(), uri);
    EXPECT_FALSE(readWithXclip(QStringLiteral("TARGETS")).contains("UTF8_STRING")) << "the text is gone";

    const QByteArray png = samplePng();
    clipboard.writePng(png);
    EXPECT_EQ(readWithXclip(QStringLiteral("image/png")), png);
    EXPECT_FALSE(readWithXclip(QStringLiteral("TARGETS")).contains("text/uri-list")) << "the file is gone";
}

// Three own writes are marked and one is not. The history must stay empty through all four, and
// the watcher must still take the next copy from another program.
TEST_F(SystemClipboardXTest, OwnWritesAreNeverCapturedButTheNextCopyIs)
{
    PasteboardWatcher watcher(clipboard, store, dir.filePath(QStringLiteral("images")), frontmostApp);
    watcher.start();
    // Taken before the writes, so that the count's rise shows the changes did happen and the empty
    // history is not just due to a silent clipboard.
    const quint64 before = clipboard.changeCount();

    clipboard.writeText(QStringLiteral("own text"));
    watcher.markOwnChange();
    clipboard.writeFile(dir.filePath(QStringLiteral("own.txt")));
    watcher.markOwnChange();
    clipboard.writePng(samplePng());
    watcher.markOwnChange();
    // Unmarked: stands for Qt announcing an own write only after it was marked.
    clipboard.writeText(QStringLiteral("announced late"));
    // The condition never holds, so this runs the event loop for the full 700 ms: that nothing is
    // captured can only be seen by giving it time to happen.
    processUntil([] { return false; }, 700);
    EXPECT_GT(clipboard.changeCount(), before);
    EXPECT_TRUE(store.items().isEmpty());

    // Another program takes the clipboard from the program.
    QProcess *xclip = session().start(QStringLiteral("xclip"),
        { QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
            QStringLiteral("UTF8_STRING"), QStringLiteral("-quiet") });
    // With -quiet xclip stays in the foreground, so the process held here is the one that owns the
    // selection, and stopping it at the end gives the selection up.
    ASSERT_TRUE(xclip);
    xclip->write("copied elsewhere");
    // xclip reads its input to the end before it takes the selection; with the channel left open
    // the wait below would time out.
    xclip->closeWriteChannel();
    ASSERT_TRUE(processUntil([&] { return store.items().size() == 1; }, 5000));
    EXPECT_EQ(store.items().first().content, QStringLiteral("copied elsewhere"));
    EXPECT_FALSE(clipboard.isOwnedByProgram());
    session().stop(xclip);
}

// A copy in one of the program's text fields goes to Qt's clipboard without passing the program's
// writes: it is captured like another program's copy, and the marked writes around it are not,
// though the reader reports each of them only after it was marked.
TEST_F(SystemClipboardXTest, CopiesInTheProgramsTextFieldsAreCapturedItsMarkedWritesNot)
{
    PasteboardWatcher watcher(clipboard, store, dir.filePath(QStringLiteral("images")), frontmostApp);
    watcher.start();
    QQmlEngine engine;
    // Makes a QML element of the given type, copies all its text and destroys it on return, so
    // what was copied has to outlive the field.
    const auto fieldCopy = [&engine](const QByteArray &type, const QString &text) {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\n" + type + " {}", QUrl());
        std::unique_ptr<QObject> field(component.create());
        // create() returns null when the QML does not load. The failure is recorded with the
        // component's error, and nothing is copied.
        if (!field) {
            ADD_FAILURE() << component.errorString().toStdString();
            return;
        }
        field->setProperty("text", text);
        // copy() takes just the selected text, so everything is selected first. Both are called by
        // name because Qt Quick's text types have no public C++ class.
        QMetaObject::invokeMethod(field.get(), "selectAll");
        QMetaObject::invokeMethod(field.get(), "copy");
    };
    const auto contents = [this] {
        QStringList list;
        for (const ClipItem &clip : store.items())
            list << clip.content;
        return list;
    };

    // The search field's and the editor's kinds of text.
    fieldCopy("TextInput", QStringLiteral("copied in a text input"));
    // Waits for each capture before the next copy, since a newer clipboard change can overtake one
    // that has not been read yet.
    ASSERT_TRUE(processUntil([&] { return store.items().size() == 1; }, 5000));
    fieldCopy("TextEdit", QStringLiteral("copied in a text edit"));
    ASSERT_TRUE(processUntil([&] { return store.items().size() == 2; }, 5000));
    EXPECT_EQ(clipboard.text(), QStringLiteral("copied in a text edit"));

    clipboard.writeText(QStringLiteral("written by an action"));
    watcher.markOwnChange();
    // A field's copy right after a marked write, before the reader reported the write.
    clipboard.writeText(QStringLiteral("written by the editor"));
    watcher.markOwnChange();
    // No wait stands between the marked write and this copy, so the mark must cover that write
    // alone: if it also covered the next report, this text would be lost.
    fieldCopy("TextInput", QStringLiteral("copied right after a write"));
    ASSERT_TRUE(processUntil([&] { return store.items().size() == 3; }, 5000));
    clipboard.writePng(samplePng());
    watcher.markOwnChange();
    processUntil([] { return false; }, 700);
    // Newest first. Of six changes, three field copies and three marked writes, just the field
    // copies are in the history.
    EXPECT_EQ(contents(),
        QStringList({ QStringLiteral("copied right after a write"), QStringLiteral("copied in a text edit"),
            QStringLiteral("copied in a text input") }));
}

namespace {

using Read = ClipboardOffer::Read;

// A reader of the test's own with the watcher's plan, and the offers it hands over.
class ClipboardReaderXTest : public ::testing::Test
{
protected:
    // Connected before a test starts its first owner. A failed assertion here makes the test
    // framework skip the test's body, so the tests can use `reader` without a check.
    void SetUp() override
    {
        ASSERT_TRUE(reader);
        QObject::connect(reader.get(), &ClipboardReader::offered,
            [this](const std::shared_ptr<const ClipboardOffer> &offer) { offers << offer; });
    }
    void TearDown() override
    {
        // Ends the owners a test started, so that none of them still holds the clipboard when the
        // next test begins.
        for (QProcess *owner : owners)
            session().stop(owner);
    }

    // Starts an owner and remembers it for TearDown; one that failed to start is returned as null
    // and not listed. The owner before it is not stopped here, which
    // ALateAnswerNeverLandsInTheNextChange relies on.
    QProcess *own(const QList<QByteArray> &arguments)
    {
        QProcess *owner = startOwner(arguments);
        if (owner)
            owners << owner;
        return owner;
    }
    // The offer after the one last taken (it may have come while the owner was starting).
    std::shared_ptr<const ClipboardOffer> nextOffer(int timeoutMs = 5000)
    {
        // Holds at once when an offer is already waiting; on a timeout the caller gets null and
        // `taken` stays as it was.
        if (!processUntil([&] { return offers.size() > taken; }, timeoutMs))
            return nullptr;
        return offers.at(taken++);
    }

    QTemporaryDir dir;
    // The tests' sizes and delays lie on either side of these bounds: 1 << 20 is 1048576 bytes, so
    // 300000 bytes are read and 2000000 are too large; an answer after 600 ms is in time, one
    // after 1300 or 1500 ms is not.
    std::unique_ptr<ClipboardReader> reader
        = ClipboardReader::start(&PasteboardWatcher::nextRead, { 1000, qint64(1) << 20 });
    QList<std::shared_ptr<const ClipboardOffer>> offers;
    qsizetype taken = 0;
    QList<QProcess *> owners;
};

QByteArray bytes(char c, qsizetype size)
{
    return QByteArray(size, c);
}

// An owner's argument for a format with data too long for a command line.
QByteArray fromFile(const QTemporaryDir &dir, const QByteArray &format, const QByteArray &data)
{
    // Counts on across calls, so each call gets a file of its own and an earlier owner's data is
    // not overwritten.
    static int files = 0;
    const QString path = dir.filePath(QString::number(++files));
    QFile file(path);
    // A short write counts as a failure too. The rest of the data is flushed when `file` is closed
    // on return, before the owner that reads it is started.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return format + "=@" + path.toUtf8();
}

} // namespace

TEST_F(ClipboardReaderXTest, ReadsEachOwnerWithinItsBounds)
{
    const QString hint = QStringLiteral("x-kde-passwordManagerHint");
    const QString utf8 = QStringLiteral("UTF8_STRING");
    const QString uris = QStringLiteral("text/uri-list");
    const struct
    {
        const char *name;
        QList<QByteArray> arguments;
        // Compared as a list, so the order counts as well.
        QStringList formats;
        // The complete set of reads expected: a format that is offered but missing here, such as
        // image/x-other in the first row, must not have been read.
        QHash<QString, Read> reads;
        std::optional<ReadFailure> formatsFailure = std::nullopt;
    } rows[] = {
        { "answers everything",
            { "UTF8_STRING=some words", "text/uri-list=https://a.example/", "image/x-other=z" },
            { utf8, uris, QStringLiteral("image/x-other") },
            { { uris, { "https://a.example/", {} } }, { utf8, { "some words", {} } } } },
        { "incremental within the limit",
            { "--chunk", "4096", fromFile(dir, "UTF8_STRING", bytes('i', 300000)) }, { utf8 },
            { { utf8, { bytes('i', 300000), {} } } } },
        { "never answers", { "--mode", "silent", "UTF8_STRING=x" }, {}, {}, ReadFailure::NoAnswer },
        { "never answers the hint: nothing else is read",
            { "--mode", "no-data", "x-kde-passwordManagerHint=secret", "UTF8_STRING=hunter2" },
            { hint, utf8 }, { { hint, { {}, ReadFailure::NoAnswer } } } },
        { "stalls", { "--mode", "stall", "--chunk", "1000", fromFile(dir, "UTF8_STRING", bytes('s', 5000)) },
            { utf8 }, { { utf8, { {}, ReadFailure::Stalled } } } },
        { "answers late", { "--mode", "late", "--delay", "1500", "UTF8_STRING=late" }, { utf8 },
            { { utf8, { {}, ReadFailure::NoAnswer } } } },
        { "too large at once", { "--chunk", "4000000", fromFile(dir, "UTF8_STRING", bytes('l', 2000000)) },
            { utf8 }, { { utf8, { {}, ReadFailure::TooLarge } } } },
        { "too large incrementally",
            { "--chunk", "65536", fromFile(dir, "UTF8_STRING", bytes('m', 2000000)) }, { utf8 },
            { { utf8, { {}, ReadFailure::TooLarge } } } },
    };
    // The rows share one reader, and each takes exactly one offer. A surplus offer from one row
    // would be handed to the next and fail there.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(own(row.arguments));
        QElapsedTimer timer;
        timer.start();
        const auto offer = nextOffer();
        ASSERT_TRUE(offer);
        EXPECT_FALSE(offer->ownedByProgram);
        EXPECT_EQ(offer->formatsFailure, row.formatsFailure);
        EXPECT_EQ(offer->formats, row.formats);
        // Equal sizes rule out reads beyond the expected ones; the loop below then looks up each
        // expected one.
        EXPECT_EQ(offer->reads.keys().size(), row.reads.size());
        for (auto it = row.reads.cbegin(); it != row.reads.cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            const Read *read = offer->read(it.key());
            ASSERT_TRUE(read);
            // Both parts are compared, so a failed read must not carry partial data: the stalling
            // owner's row expects no bytes at all.
            EXPECT_EQ(read->failure, it.value().failure);
            EXPECT_EQ(read->data, it.value().data);
        }
        std::printf("%s: offer after %lld ms\n", row.name, qint64(timer.elapsed()));
    }
}

// An empty list of formats without a failure: this differs from the silent owner above, whose
// formats fail with NoAnswer.
TEST_F(ClipboardReaderXTest, AnOwnerThatQuitsAtTheRequestLeavesAnEmptyClipboard)
{
    ASSERT_TRUE(own({ "--mode", "quit", "UTF8_STRING=gone" }));
    const auto offer = nextOffer();
    ASSERT_TRUE(offer);
    EXPECT_TRUE(offer->formats.isEmpty());
    EXPECT_EQ(offer->formatsFailure, std::nullopt);
    EXPECT_TRUE(offer->reads.isEmpty());
}

TEST_F(ClipboardReaderXTest, ALateAnswerNeverLandsInTheNextChange)
{
    // The first owner's answer arrives while the next owner's answer to the same request is awaited.
    ASSERT_TRUE(own({ "--mode", "late", "--delay", "1300", "text/uri-list=file:///first/late.txt",
        "UTF8_STRING=first" }));
    const auto first = nextOffer();
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->read(QStringLiteral("text/uri-list")));
    EXPECT_EQ(first->read(QStringLiteral("text/uri-list"))->failure, ReadFailure::NoAnswer);

    // Counted from the first request, the reader gives up after about 1000 ms, the first owner
    // answers at 1300 ms, and this owner not before about 1600 ms. The stale answer so falls into
    // the wait for this one, and the two paths tell which was taken.
    ASSERT_TRUE(own({ "--mode", "late", "--delay", "600", "text/uri-list=file:///second/own.txt",
        "UTF8_STRING=second" }));
    const auto second = nextOffer();
    ASSERT_TRUE(second);
    const Read *uriList = second->read(QStringLiteral("text/uri-list"));
    ASSERT_TRUE(uriList);
    EXPECT_EQ(uriList->failure, std::nullopt);
    EXPECT_EQ(uriList->data, QByteArray("file:///second/own.txt"));
}

TEST_F(ClipboardReaderXTest, AFloodOfOwnersLeavesOnlyTheNewest)
{
    QProcess *owner = own({ "--mode", "flood", "--count", "300", "--delay", "3", "UTF8_STRING=the newest" });
    ASSERT_TRUE(owner);
    // The wait keeps the event loop running, so the reader sees the ownership changes while the
    // flood is still going on.
    ASSERT_TRUE(processUntil([&] { return owner->canReadLine(); }, 10000));
    EXPECT_EQ(owner->readLine(), "flooded\n");
    const auto offer = nextOffer();
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->text(), QStringLiteral("the newest"));
    // Every earlier owner was overtaken before it answered.
    processUntil([] { return false; }, 300);
    // Counts the offers since SetUp, whether taken by nextOffer() or not.
    EXPECT_EQ(offers.size(), 1);
}

TEST_F(ClipboardReaderXTest, TheProgramsOwnOwnershipIsReportedWithoutReads)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("the program's own"));
    const auto offer = nextOffer();
    ASSERT_TRUE(offer);
    EXPECT_TRUE(offer->ownedByProgram);
    // Empty here too, so a receiver has to look at ownedByProgram before it takes empty formats
    // for an empty clipboard.
    EXPECT_TRUE(offer->formats.isEmpty());
    EXPECT_TRUE(offer->reads.isEmpty());
}
