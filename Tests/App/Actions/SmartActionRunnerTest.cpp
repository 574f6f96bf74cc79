#include "RunnerFixture.h"

#include "ImageBlobs.h"
#include "PipeUnblocker.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QThreadPool>
#include <atomic>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using Kind = SmartActionEffect::Kind;

namespace {

// The effects that end before perform() returns: what each writes, marks and shows, in order.
struct SyncRow
{
    const char *name;
    Kind kind;
    QString payload;
    QStringList log;
};

class SyncEffects : public RunnerFixture, public ::testing::WithParamInterface<SyncRow>
{
};

TEST_P(SyncEffects, WriteMarkAndToastInOrder)
{
    const SyncRow &row = GetParam();
    perform(row.kind, row.payload);
    EXPECT_EQ(log, row.log);
}

const QString qrCopied = u"toast:QR code copied · scan from preview"_s;
const QString markdownCopied = u"toast:Copied Markdown link"_s;

INSTANTIATE_TEST_SUITE_P(Runner, SyncEffects,
    ::testing::Values(
        // The only toast of a copy is the action's own.
        SyncRow { "Copy", Kind::Copy, u"hello"_s, { u"text:hello"_s, u"own"_s } },
        SyncRow { "OpenHttps", Kind::OpenURL, u"https://example.com/a?b=1"_s,
            { u"open:https://example.com/a?b=1"_s } },
        SyncRow {
            "OpenMailto", Kind::OpenURL, u"mailto:me@example.com"_s, { u"open:mailto:me@example.com"_s } },
        SyncRow { "OpenWwwAsHttps", Kind::OpenURL, u"www.example.com/path"_s,
            { u"open:https://www.example.com/path"_s } },
        SyncRow { "OpenWwwWithPort", Kind::OpenURL, u"www.example.com:8080/x"_s,
            { u"open:https://www.example.com:8080/x"_s } },
        // Links as they are really copied go to the browser in their encoded form.
        SyncRow { "OpenBarInQuery", Kind::OpenURL, u"https://fonts.example.com/css?family=Roboto|Open+Sans"_s,
            { u"open:https://fonts.example.com/css?family=Roboto%7COpen+Sans"_s } },
        SyncRow { "OpenBracesInPath", Kind::OpenURL, u"https://api.example.com/users/{id}"_s,
            { u"open:https://api.example.com/users/%7Bid%7D"_s } },
        SyncRow { "OpenBarePercent", Kind::OpenURL, u"https://example.com/100%?q=5%25"_s,
            { u"open:https://example.com/100%25?q=5%25"_s } },
        SyncRow { "OpenWwwAsCopied", Kind::OpenURL, u"www.example.com/{id}"_s,
            { u"open:https://www.example.com/%7Bid%7D"_s } },
        // A link clip keeps the line feed it was copied with; the detector trimmed it.
        SyncRow { "OpenWithLineFeed", Kind::OpenURL, u"https://example.com/a\n"_s,
            { u"open:https://example.com/a"_s } },
        SyncRow { "OpenWwwWithLineFeed", Kind::OpenURL, u" www.example.com\n"_s,
            { u"open:https://www.example.com"_s } },
        // Without a scheme the desktop would open a local file; other schemes could start programs.
        SyncRow { "NoSchemeOpensNothing", Kind::OpenURL, u"example.com"_s, {} },
        SyncRow { "LocalPathOpensNothing", Kind::OpenURL, u"/usr/bin/xterm"_s, {} },
        SyncRow { "FileSchemeOpensNothing", Kind::OpenURL, u"file:///etc/passwd"_s, {} },
        SyncRow { "ScriptSchemeOpensNothing", Kind::OpenURL, u"javascript:alert(1)"_s, {} },
        SyncRow { "UnparsableOpensNothing", Kind::OpenURL, u"http://exa mple.com"_s, {} },
        SyncRow { "Reveal", Kind::RevealInFinder, u"/tmp/My File.txt"_s, { u"reveal:/tmp/My File.txt"_s } },
        SyncRow { "QrCode", Kind::CopyQRCode, u"hello"_s, { u"png"_s, u"own"_s, qrCopied } },
        SyncRow { "QrCodeOfNothing", Kind::CopyQRCode, QString(), { u"toast:Couldn't make QR code"_s } },
        SyncRow {
            "QrCodeTooLong", Kind::CopyQRCode, QString(2400, u'x'), { u"toast:Couldn't make QR code"_s } },
        // A link that does not parse: the action's "Fetching title …" stays.
        SyncRow { "MarkdownUnparsable", Kind::CopyMarkdownLink, u"http://exa mple.com"_s, {} },
        // No page to fetch: the label is the whole text.
        SyncRow { "MarkdownWithoutHost", Kind::CopyMarkdownLink, u"www.example.com"_s,
            { u"text:[www.example.com](www.example.com)"_s, u"own"_s, markdownCopied } },
        SyncRow { "MarkdownMailto", Kind::CopyMarkdownLink, u"mailto:me@example.com"_s,
            { u"text:[mailto:me@example.com](mailto:me@example.com)"_s, u"own"_s, markdownCopied } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RunnerFixture, QrCodeBecomesThePreviewAndFailureLeavesItAlone)
{
    perform(Kind::CopyQRCode, u"https://example.com"_s);
    const QImage preview = viewModel->qrPreview();
    ASSERT_FALSE(preview.isNull());
    EXPECT_EQ(QImage::fromData(lastPng, "PNG").convertToFormat(QImage::Format_RGB32),
        preview.convertToFormat(QImage::Format_RGB32));

    log.clear();
    perform(Kind::CopyQRCode, QString(3000, u'x'));
    EXPECT_EQ(log, QStringList { u"toast:Couldn't make QR code"_s });
    EXPECT_EQ(viewModel->qrPreview().cacheKey(), preview.cacheKey());
}

TEST_F(RunnerFixture, OpenThatFailsIsToldNotConfirmed)
{
    services.openLink = [this](const QUrl &url) {
        log.append(u"open:"_s + url.toString(QUrl::FullyEncoded));
        return false;
    };
    perform(Kind::OpenURL, u"https://example.com/a"_s);
    EXPECT_EQ(log, (QStringList { u"open:https://example.com/a"_s, u"toast:Couldn't open link"_s }));
}

// --- Markdown links with a recorded fetch

class MarkdownRuns : public RunnerFixture
{
public:
    void SetUp() override
    {
        RunnerFixture::SetUp();
        services.fetchTitle = [this](const QUrl &url, TitleFetcher::Done done) {
            log.append(u"fetch:"_s + url.toString(QUrl::FullyEncoded));
            pending.append(std::move(done));
        };
    }
    QList<TitleFetcher::Done> pending;
};

TEST_F(MarkdownRuns, TitleFallbackAndEmptyTitle)
{
    struct Row
    {
        const char *name;
        QString link;
        std::optional<QString> title;
        QString copied;
    };
    const QList<Row> rows {
        { "Title", u"https://example.com/a"_s, u"Example Domain"_s,
            u"[Example Domain](https://example.com/a)"_s },
        // Nothing in the title is escaped; the parentheses hold the text as the catalogue gave it.
        { "TitleKeptAsIs", u"https://example.com/a_(b)"_s, u"[x] *y*"_s,
            u"[[x] *y*](https://example.com/a_(b))"_s },
        { "FallbackHostAsWritten", u"https://Example.COM/a"_s, std::nullopt,
            u"[Example.COM](https://Example.COM/a)"_s },
        { "EmptyTitleIsNoFallback", u"https://example.com/"_s, QString(), u"[](https://example.com/)"_s },
        // A title pasted into a terminal must not run a second command or reorder the text.
        { "TitleMadeSafe", u"https://example.com/"_s, u"  Two\nlines;\r\n rm -rf ~ \u0007\u202Eevil\u0085 "_s,
            u"[Two lines; rm -rf ~ evil](https://example.com/)"_s },
        { "TitleOfControlsOnlyIsEmpty", u"https://example.com/"_s, u"\u0001\u202E\n"_s,
            u"[](https://example.com/)"_s },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        log.clear();
        pending.clear();
        perform(Kind::CopyMarkdownLink, row.link);
        // Nothing happens until the fetch answers.
        ASSERT_EQ(log, QStringList { u"fetch:"_s + QUrl(row.link).toString(QUrl::FullyEncoded) });
        ASSERT_EQ(pending.size(), 1);
        pending.first()(row.title);
        EXPECT_EQ(log.mid(1), (QStringList { u"text:"_s + row.copied, u"own"_s, markdownCopied }));
    }
}

TEST_F(MarkdownRuns, LinksAsCopiedAreFetchedEncodedAndKeptAsWritten)
{
    struct Row
    {
        const char *name;
        QString link;
        QString fetched;
        QString host;
        // The link in the Markdown; the link itself when empty.
        QString kept = {};
    };
    const QList<Row> rows {
        { "BarInQuery", u"https://fonts.example.com/css?family=Roboto|Open+Sans"_s,
            u"https://fonts.example.com/css?family=Roboto%7COpen+Sans"_s, u"fonts.example.com"_s },
        { "BracesInPath", u"https://api.example.com/users/{id}"_s,
            u"https://api.example.com/users/%7Bid%7D"_s, u"api.example.com"_s },
        { "BarePercent", u"https://Example.com/100%"_s, u"https://example.com/100%25"_s, u"Example.com"_s },
        { "LineFeed", u"https://example.com/a\n"_s, u"https://example.com/a"_s, u"example.com"_s,
            u"https://example.com/a"_s },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        log.clear();
        pending.clear();
        perform(Kind::CopyMarkdownLink, row.link);
        ASSERT_EQ(log, QStringList { u"fetch:"_s + row.fetched });
        ASSERT_EQ(pending.size(), 1);
        pending.first()(std::nullopt);
        EXPECT_EQ(log.mid(1),
            (QStringList { u"text:["_s + row.host + u"]("_s + (row.kept.isEmpty() ? row.link : row.kept) + u')',
                u"own"_s, markdownCopied }));
    }
}

TEST_F(MarkdownRuns, RunsAreIndependentAndNeedTheirViewModel)
{
    perform(Kind::CopyMarkdownLink, u"https://one.example/"_s);
    perform(Kind::CopyMarkdownLink, u"https://two.example/"_s);
    ASSERT_EQ(pending.size(), 2);
    // The later run answers first; the one that ends last owns the clipboard.
    pending.at(1)(u"Two"_s);
    pending.at(0)(u"One"_s);
    EXPECT_EQ(log.filter(u"text:"_s),
        (QStringList { u"text:[Two](https://two.example/)"_s, u"text:[One](https://one.example/)"_s }));

    log.clear();
    perform(Kind::CopyMarkdownLink, u"https://three.example/"_s);
    viewModel.reset();
    pending.last()(u"Three"_s);
    EXPECT_EQ(log, QStringList { u"fetch:https://three.example/"_s });
}

// --- Text recognition

class Recognition : public RunnerFixture
{
public:
    QString writePicture(const QString &name, const QImage &picture)
    {
        const QString file = path(name);
        EXPECT_TRUE(picture.save(file, "PNG"));
        return file;
    }

    // Two lines in DejaVu Sans on a transparent background.
    static QImage twoLines()
    {
        QImage picture(420, 130, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        QFont font(u"DejaVu Sans"_s);
        font.setPixelSize(28);
        painter.setFont(font);
        painter.drawText(12, 48, u"Hello Quillbox"_s);
        painter.drawText(12, 100, u"second line 42"_s);
        return picture;
    }
};

TEST_F(Recognition, RenderedLinesAreJoinedAndCountedOffTheMainThread)
{
    const QString file = writePicture(u"two.png"_s, twoLines());
    perform(Kind::RecognizeText, file);
    EXPECT_TRUE(log.isEmpty()) << "the recognition runs on the thread pool";
    ASSERT_TRUE(waitForToast());
    EXPECT_EQ(log,
        (QStringList {
            u"text:Hello Quillbox\nsecond line 42"_s, u"own"_s, u"toast:Copied 29 chars of text"_s }));
}

TEST_F(Recognition, BlankPictureFindsNoText)
{
    QImage blank(300, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    perform(Kind::RecognizeText, writePicture(u"blank.png"_s, blank));
    ASSERT_TRUE(waitForToast());
    EXPECT_EQ(log, QStringList { u"toast:No text found"_s });
}

TEST_F(Recognition, LinesAndFailuresWithAFakeEngine)
{
    std::atomic<int> calls = 0;
    QStringList lines;
    services.recognizeLines = [&](const QImage &) {
        ++calls;
        return lines;
    };
    const QString file = writePicture(u"small.png"_s, twoLines());

    // The engine's lines, one per observation with a candidate: joined by one line feed, the
    // count in user-perceived characters.
    lines = { u"ab"_s, u"cd"_s };
    perform(Kind::RecognizeText, file);
    ASSERT_TRUE(waitForToast());
    EXPECT_EQ(log, (QStringList { u"text:ab\ncd"_s, u"own"_s, u"toast:Copied 5 chars of text"_s }));

    log.clear();
    lines = { u"e\u0301t\u00e9 \U0001F1EB\U0001F1F7"_s };
    perform(Kind::RecognizeText, file);
    ASSERT_TRUE(waitForToast());
    EXPECT_EQ(log.last(), u"toast:Copied 5 chars of text"_s);

    // A missing file: the toast comes at once and no task starts.
    log.clear();
    calls = 0;
    perform(Kind::RecognizeText, path(u"gone.png"_s));
    EXPECT_EQ(log, QStringList { u"toast:Couldn't load image"_s });
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(log.size(), 1);

    // A named pipe a record may name is refused at once, never opened to wait for a writer.
    log.clear();
    const QString pipe = path(u"pipe.png"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    perform(Kind::RecognizeText, pipe);
    EXPECT_EQ(log, QStringList { u"toast:Couldn't load image"_s });

    // A file that starts like a PNG but does not decode fails on the worker.
    QFile cut(path(u"cut.png"_s));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    QFile whole(file);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    cut.write(whole.read(60));
    cut.close();
    log.clear();
    perform(Kind::RecognizeText, cut.fileName());
    ASSERT_TRUE(waitForToast());
    EXPECT_EQ(log, QStringList { u"toast:Couldn't load image"_s });
    EXPECT_EQ(calls, 0);

    // Nothing found: the clipboard is left alone.
    log.clear();
    lines = {};
    perform(Kind::RecognizeText, file);
    ASSERT_TRUE(waitForToast());
    EXPECT_EQ(log, QStringList { u"toast:No text found"_s });
}

TEST_F(Recognition, ResultForAViewModelThatIsGoneIsDropped)
{
    services.recognizeLines = [](const QImage &) { return QStringList { u"late"_s }; };
    perform(Kind::RecognizeText, writePicture(u"small.png"_s, twoLines()));
    viewModel.reset();
    QThreadPool::globalInstance()->waitForDone();
    processUntil([] { return false; }, 100);
    EXPECT_TRUE(log.isEmpty());
}

// --- Saving to the Desktop

// The store's pictures lie in "images", as in the program; a record may name any other path.
class DesktopSaves : public RunnerFixture
{
public:
    void SetUp() override
    {
        RunnerFixture::SetUp();
        images = path(u"images"_s);
        ASSERT_TRUE(QDir().mkpath(images));
        ImageBlobs::useFolder(images);
    }
    void TearDown() override
    {
        ImageBlobs::useFolder({});
        RunnerFixture::TearDown();
    }

    QString writePicture(const QString &file)
    {
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(Qt::red);
        EXPECT_TRUE(picture.save(file, "PNG"));
        return file;
    }
    // The save runs off the main thread: nothing is shown before it has ended.
    void save(const QString &source)
    {
        perform(Kind::CopyFileToDesktop, source);
        EXPECT_TRUE(log.isEmpty());
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
    QStringList desktopFiles() const { return QDir(desktop).entryList(QDir::Files | QDir::System); }

    QString images;
};

TEST_F(DesktopSaves, StoredPictureIsCopiedAndFailuresAreTold)
{
    const QString source = writePicture(images + u"/ab12.png"_s);
    const QStringList failed { u"toast:Couldn't save to Desktop"_s };

    save(source);
    EXPECT_EQ(log, failed) << "no Desktop folder";
    EXPECT_FALSE(QFileInfo::exists(desktop)) << "the Desktop folder is not made";

    log.clear();
    ASSERT_TRUE(QDir().mkpath(desktop));
    save(source);
    EXPECT_TRUE(log.isEmpty()) << "the action's own toast has announced the save";
    EXPECT_EQ(desktopFiles(), QStringList { u"ab12.png"_s });

    save(images + u"/missing.png"_s);
    EXPECT_EQ(log, failed);
}

TEST_F(DesktopSaves, OnlyStoredPicturesAreRead)
{
    ASSERT_TRUE(QDir().mkpath(desktop));
    const QString pipe = images + u"/pipe.png"_s;
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QFile key(path(u"id_ed25519"_s));
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    key.write("-----BEGIN OPENSSH PRIVATE KEY-----");
    key.close();
    const QString outsidePicture = writePicture(path(u"elsewhere.png"_s));

    for (const QString &source : { pipe, key.fileName(), outsidePicture }) {
        SCOPED_TRACE(source.toStdString());
        log.clear();
        PipeUnblocker unblocker(pipe);
        save(source);
        EXPECT_FALSE(unblocker.finish()) << "the pipe was opened";
        EXPECT_EQ(log, QStringList { u"toast:Couldn't save to Desktop"_s });
        EXPECT_EQ(desktopFiles(), QStringList());
    }
}

}
