// The real program on a private X session: copies made by other programs end up in
// history.json, and what must not be captured is not.

#include "OwnerProcess.h"
#include "QtPrinters.h"
#include "QuillboxE2E.h"
#include "XSession.h"
#include "XStack.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

namespace {

const QString quillboxPath = QStringLiteral(QUILLBOX_PATH);
const QString concealedCopyPath = QStringLiteral(CONCEALED_COPY_PATH);

// The running program, its temporary data folder and its capture log.
class Quillbox
{
public:
    // On the test's session, or on `display`.
    explicit Quillbox(const QString &dataHome, XStack &display = session(), const QStringList &extraEnv = {})
        : m_dataHome(dataHome)
        , m_display(display)
    {
        QProcessEnvironment env = display.environment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("quillbox.capture.debug=true"));
        for (const QString &variable : extraEnv)
            env.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
        m_process = display.start(quillboxPath, {}, env);
    }
    // A copy left running would keep the hot key and answer the next test's keys.
    ~Quillbox() { m_display.stop(m_process); }

    bool isRunning() const { return m_process && m_process->state() == QProcess::Running; }
    QProcess *process() const { return m_process; }
    QString folder() const { return m_dataHome + QStringLiteral("/Quillbox"); }
    QString historyFile() const { return folder() + QStringLiteral("/history.json"); }

    // Lines of the capture log that report a handled change.
    int handledChanges()
    {
        readLog();
        return int(m_log.count("quillbox.capture: captured") + m_log.count("quillbox.capture: skipped"));
    }
    bool waitForLog(const QByteArray &text, int timeoutMs = 5000)
    {
        return processUntil([&] { return readLog().contains(text); }, timeoutMs);
    }
    bool waitForHandledChanges(int count, int timeoutMs = 5000)
    {
        return processUntil([&] { return handledChanges() >= count; }, timeoutMs);
    }
    QByteArray log() { return readLog(); }

    QJsonArray history() const
    {
        QFile file(historyFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).array();
    }
    bool waitForHistorySize(qsizetype size, int timeoutMs = 5000) const
    {
        return processUntil([&] { return history().size() == size; }, timeoutMs);
    }

private:
    const QByteArray &readLog()
    {
        if (m_process)
            m_log += m_process->readAllStandardError();
        return m_log;
    }

    QString m_dataHome;
    XStack &m_display;
    QProcess *m_process = nullptr;
    QByteArray m_log;
};

class CaptureE2ETest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Another program's copy: xclip owns the clipboard with one target until the next copy.
    void xclipCopy(const QString &target, const QByteArray &data, XStack &display = session())
    {
        QProcess *xclip = display.start(QStringLiteral("xclip"),
            { QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), target,
                QStringLiteral("-quiet") });
        ASSERT_TRUE(xclip);
        xclip->write(data);
        xclip->closeWriteChannel();
    }
    void copyText(const QString &text) { xclipCopy(QStringLiteral("UTF8_STRING"), text.toUtf8()); }

    // The helper program's copy; it prints "ready" once it owns the clipboard.
    void helperCopy(const QStringList &arguments, const QProcessEnvironment &env = {})
    {
        QProcess *helper = session().start(concealedCopyPath, arguments, env);
        ASSERT_TRUE(helper);
        ASSERT_TRUE(processUntil(
            [&] { return helper->canReadLine() || helper->state() != QProcess::Running; }, 10000));
        ASSERT_EQ(helper->readLine(), QByteArray("ready\n")) << helper->readAllStandardError().toStdString();
    }

    // Starts the program and waits until it watches the clipboard.
    std::unique_ptr<Quillbox> startQuillbox(XStack &display = session(), const QStringList &extraEnv = {})
    {
        auto quillbox = std::make_unique<Quillbox>(dataHome(), display, extraEnv);
        EXPECT_TRUE(quillbox->isRunning());
        EXPECT_TRUE(quillbox->waitForLog("quillbox.capture: watching the clipboard"))
            << quillbox->log().toStdString();
        return quillbox;
    }

    QString dataHome() const { return dir.filePath(QStringLiteral("data")); }

    QTemporaryDir dir;
};

QJsonObject recordWithContent(const QJsonArray &history, const QString &content)
{
    for (const QJsonValue &value : history) {
        if (value.toObject().value(QLatin1String("content")).toString() == content)
            return value.toObject();
    }
    return {};
}

// Once history.json holds a record of `content`.
bool waitForRecord(const Quillbox &quillbox, const QString &content, int timeoutMs = 5000)
{
    return processUntil([&] { return !recordWithContent(quillbox.history(), content).isEmpty(); }, timeoutMs);
}

} // namespace

TEST_F(CaptureE2ETest, CapturesEachKindOfCopyAndSkipsWhatMustNotBeKept)
{
    copyText(QStringLiteral("on the clipboard before the start"));
    const auto quillbox = startQuillbox();
    ASSERT_TRUE(quillbox && quillbox->isRunning());

    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(QColor(0x33, 0x66, 0x99));
    const QString picturePath = dir.filePath(QStringLiteral("picture.png"));
    ASSERT_TRUE(picture.save(picturePath));
    QFile pictureFile(picturePath);
    ASSERT_TRUE(pictureFile.open(QIODevice::ReadOnly));

    const QString firstFile = dir.filePath(QStringLiteral("first file.txt"));
    const QString secondFile = dir.filePath(QStringLiteral("second.txt"));
    const QByteArray uriList = QUrl::fromLocalFile(firstFile).toEncoded() + "\r\n"
        + QUrl::fromLocalFile(secondFile).toEncoded() + "\r\n";

    struct Copy
    {
        const char *name;
        std::function<void()> make;
    };
    const Copy copies[] = {
        { "link", [&] { copyText(QStringLiteral("https://example.com/path?q=1")); } },
        { "colour", [&] { copyText(QStringLiteral("#1a2B3c")); } },
        { "code", [&] { copyText(QStringLiteral("let x = 1;\nreturn x;")); } },
        { "text with blanks around it", [&] { copyText(QStringLiteral("  some words\t\n")); } },
        { "blank text", [&] { copyText(QStringLiteral(" \n\t ")); } },
        { "picture", [&] { xclipCopy(QStringLiteral("image/png"), pictureFile.readAll()); } },
        { "two files", [&] { xclipCopy(QStringLiteral("text/uri-list"), uriList); } },
        { "concealed text",
            [&] {
                helperCopy({ QStringLiteral("--marker"), QStringLiteral("org.nspasteboard.ConcealedType"),
                    QStringLiteral("hunter2") });
            } },
        { "password manager's secret",
            [&] {
                helperCopy({ QStringLiteral("--marker"), QStringLiteral("x-kde-passwordManagerHint=secret"),
                    QStringLiteral("s3cr3t") });
            } },
    };
    int handled = quillbox->handledChanges();
    for (const Copy &copy : copies) {
        SCOPED_TRACE(copy.name);
        copy.make();
        ASSERT_TRUE(quillbox->waitForHandledChanges(++handled)) << quillbox->log().toStdString();
    }

    ASSERT_TRUE(quillbox->waitForHistorySize(6)) << quillbox->log().toStdString();
    const QJsonArray history = quillbox->history();
    struct Expected
    {
        QString content;
        QString type;
    };
    const Expected expected[] = {
        { QStringLiteral("https://example.com/path?q=1"), QStringLiteral("link") },
        { QStringLiteral("#1a2B3c"), QStringLiteral("color") },
        { QStringLiteral("let x = 1;\nreturn x;"), QStringLiteral("code") },
        { QStringLiteral("  some words\t\n"), QStringLiteral("text") },
        { firstFile, QStringLiteral("file") },
    };
    for (const Expected &row : expected) {
        SCOPED_TRACE(row.content.toStdString());
        const QJsonObject record = recordWithContent(history, row.content);
        EXPECT_EQ(record.value(QLatin1String("type")).toString(), row.type);
        EXPECT_FALSE(record.contains(QLatin1String("sourceApp"))) << "no window was active";
        EXPECT_FALSE(record.value(QLatin1String("isPinned")).toBool(true));
    }
    // Newest first.
    EXPECT_EQ(history.at(0).toObject().value(QLatin1String("content")).toString(), firstFile);

    const QStringList pictures = QDir(quillbox->folder() + QStringLiteral("/images")).entryList(QDir::Files);
    ASSERT_EQ(pictures.size(), 1);
    const QString storedPath = quillbox->folder() + QStringLiteral("/images/") + pictures.first();
    const QJsonObject pictureRecord = recordWithContent(history, storedPath);
    EXPECT_EQ(pictureRecord.value(QLatin1String("type")).toString(), QStringLiteral("image"));
    QFile stored(storedPath);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray storedBytes = stored.readAll();
    EXPECT_EQ(pictures.first(),
        QString::fromLatin1(QCryptographicHash::hash(storedBytes, QCryptographicHash::Sha256).toHex())
            + QStringLiteral(".png"));
    EXPECT_EQ(QImage::fromData(storedBytes, "png").convertToFormat(QImage::Format_RGB32), picture);

    const QByteArray log = quillbox->log();
    for (const char *secret : { "hunter2", "s3cr3t", "some words" })
        EXPECT_FALSE(log.contains(secret)) << "the log never holds clipboard contents";
}

TEST_F(CaptureE2ETest, RecordsTheApplicationInFront)
{
    const QString applications = dataHome() + QStringLiteral("/applications");
    ASSERT_TRUE(QDir().mkpath(applications));
    QFile entry(applications + QStringLiteral("/quillbox-probe.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write(
        "[Desktop Entry]\nType=Application\nName=Quillbox Probe\nExec=true\nStartupWMClass=QuillboxProbe\n");
    entry.close();

    const auto quillbox = startQuillbox();
    ASSERT_TRUE(quillbox && quillbox->isRunning());
    const int handled = quillbox->handledChanges();
    helperCopy(
        { QStringLiteral("--window"), QStringLiteral("QuillboxProbe"), QStringLiteral("from the probe") });
    ASSERT_TRUE(quillbox->waitForHandledChanges(handled + 1)) << quillbox->log().toStdString();
    helperCopy(
        { QStringLiteral("--window"), QStringLiteral("UnknownProbe"), QStringLiteral("from elsewhere") });
    ASSERT_TRUE(quillbox->waitForHandledChanges(handled + 2)) << quillbox->log().toStdString();

    ASSERT_TRUE(quillbox->waitForHistorySize(2)) << quillbox->log().toStdString();
    const QJsonObject known = recordWithContent(quillbox->history(), QStringLiteral("from the probe"));
    EXPECT_EQ(known.value(QLatin1String("sourceApp")).toString(), QStringLiteral("Quillbox Probe"));
    EXPECT_EQ(known.value(QLatin1String("bundleID")).toString(), QStringLiteral("quillbox-probe"));
    const QJsonObject unknown = recordWithContent(quillbox->history(), QStringLiteral("from elsewhere"));
    EXPECT_EQ(unknown.value(QLatin1String("sourceApp")).toString(), QStringLiteral("UnknownProbe"));
    EXPECT_EQ(unknown.value(QLatin1String("bundleID")).toString(), QStringLiteral("UnknownProbe"));
}

// The session's end sends SIGTERM and then SIGHUP.
TEST_F(CaptureE2ETest, ACopyJustBeforeTheSessionsSignalsIsSaved)
{
    const std::vector<int> sequences[] = { { SIGTERM }, { SIGINT }, { SIGHUP }, { SIGTERM, SIGHUP } };
    for (const std::vector<int> &signalNumbers : sequences) {
        QStringList names;
        for (const int signalNumber : signalNumbers)
            names.append(QString::fromLatin1(sigabbrev_np(signalNumber)));
        SCOPED_TRACE(names.join(QLatin1Char(' ')).toStdString());
        const auto quillbox = startQuillbox();
        ASSERT_TRUE(quillbox && quillbox->isRunning());
        const QString text = QStringLiteral("last words before ") + names.join(QLatin1Char(' '));
        const int handled = quillbox->handledChanges();
        copyText(text);
        ASSERT_TRUE(quillbox->waitForHandledChanges(handled + 1)) << quillbox->log().toStdString();

        // Well within the save delay.
        for (const int signalNumber : signalNumbers)
            ::kill(pid_t(quillbox->process()->processId()), signalNumber);
        ASSERT_TRUE(quillbox->process()->waitForFinished(5000));
        EXPECT_EQ(quillbox->process()->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(quillbox->process()->exitCode(), 0);
        EXPECT_EQ(recordWithContent(quillbox->history(), text).value(QLatin1String("type")).toString(),
            QStringLiteral("text"));
    }
}

TEST_F(CaptureE2ETest, ACopyJustBeforeTheXServerEndsIsSaved)
{
    XStack::Options options;
    options.windowManager = false;
    options.tray = false;
    XStack display(options);
    ASSERT_TRUE(display.isRunning()) << display.error().toStdString();
    const auto quillbox = startQuillbox(display);
    ASSERT_TRUE(quillbox && quillbox->isRunning());
    const int handled = quillbox->handledChanges();
    xclipCopy(QStringLiteral("UTF8_STRING"), "copied as the server died", display);
    ASSERT_TRUE(quillbox->waitForHandledChanges(handled + 1)) << quillbox->log().toStdString();

    display.killServer();
    ASSERT_TRUE(quillbox->process()->waitForFinished(10000));
    EXPECT_EQ(recordWithContent(quillbox->history(), QStringLiteral("copied as the server died"))
                  .value(QLatin1String("type"))
                  .toString(),
        QStringLiteral("text"))
        << quillbox->log().toStdString();
}

// A history naming files outside the images folder and a named pipe as pictures, in folders open
// to others: the program starts, shows them, evicts two of them and quits on SIGTERM without
// touching any of those files, and makes its folders private.
TEST_F(CaptureE2ETest, PictureRecordsOutsideTheImagesFolderAreNeverTouched)
{
    const QString folder = dataHome() + QStringLiteral("/Quillbox");
    const QString images = folder + QStringLiteral("/images");
    ASSERT_TRUE(QDir().mkpath(images));
    for (const QString &path : { folder, images })
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0755), 0);
    const QString victim = dir.filePath(QStringLiteral("victim.png"));
    const QString insideButNotAPicture = folder + QStringLiteral("/victim.png");
    for (const QString &path : { victim, insideButNotAPicture }) {
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(path));
    }
    const QString pipe = dir.filePath(QStringLiteral("pipe.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    const auto record = [](const QString &type, const QString &content, double date, bool pinned) {
        return QJsonObject { { QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces) },
            { QStringLiteral("type"), type }, { QStringLiteral("content"), content },
            { QStringLiteral("createdAt"), date }, { QStringLiteral("isPinned"), pinned } };
    };
    // 500 clips: the next two copies evict the two oldest, which name files outside the folder.
    QJsonArray records { record(QStringLiteral("image"), pipe, 1000, true),
        record(QStringLiteral("image"), victim, 1, false),
        record(QStringLiteral("image"), images + QStringLiteral("/../victim.png"), 2, false) };
    for (int i = 0; records.size() < 500; ++i)
        records.append(record(QStringLiteral("text"), QStringLiteral("old %1").arg(i), 10 + i, false));
    QFile history(folder + QStringLiteral("/history.json"));
    ASSERT_TRUE(history.open(QIODevice::WriteOnly));
    history.write(QJsonDocument(records).toJson(QJsonDocument::Compact));
    history.close();

    // The panel shows the rows, with their sizes and thumbnails.
    const auto quillbox = startQuillbox(session(), { QStringLiteral("CLIPBOARD_SHOW_PANEL=") });
    ASSERT_TRUE(quillbox && quillbox->isRunning());
    int handled = quillbox->handledChanges();
    for (const QString &text : { QStringLiteral("evicts one"), QStringLiteral("evicts another") }) {
        copyText(text);
        ASSERT_TRUE(quillbox->waitForHandledChanges(++handled)) << quillbox->log().toStdString();
    }
    // By the background save the panel has long been open.
    ASSERT_TRUE(waitForRecord(*quillbox, QStringLiteral("evicts another")));
    ::kill(pid_t(quillbox->process()->processId()), SIGTERM);
    ASSERT_TRUE(quillbox->process()->waitForFinished(5000)) << "the program hangs";
    EXPECT_EQ(quillbox->process()->exitCode(), 0);

    EXPECT_TRUE(QFileInfo(victim).isFile());
    EXPECT_TRUE(QFileInfo(insideButNotAPicture).isFile());
    EXPECT_TRUE(QFileInfo::exists(pipe));
    const QJsonArray saved = quillbox->history();
    EXPECT_EQ(saved.size(), 500);
    EXPECT_FALSE(recordWithContent(saved, pipe).isEmpty()) << "the record itself is kept";
    EXPECT_FALSE(recordWithContent(saved, QStringLiteral("evicts another")).isEmpty());
    for (const QString &path : { folder, images }) {
        struct stat info = {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << path.toStdString();
    }
}

TEST_F(CaptureE2ETest, AHistoryThatIsANamedPipeIsKeptAside)
{
    const QString folder = dataHome() + QStringLiteral("/Quillbox");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QStringLiteral("/history.json")).constData(), 0600), 0);

    const auto quillbox = startQuillbox();
    ASSERT_TRUE(quillbox && quillbox->isRunning());
    const int handled = quillbox->handledChanges();
    copyText(QStringLiteral("after the pipe"));
    ASSERT_TRUE(quillbox->waitForHandledChanges(handled + 1)) << quillbox->log().toStdString();
    ::kill(pid_t(quillbox->process()->processId()), SIGTERM);
    ASSERT_TRUE(quillbox->process()->waitForFinished(5000));

    EXPECT_FALSE(recordWithContent(quillbox->history(), QStringLiteral("after the pipe")).isEmpty());
    const QStringList aside
        = QDir(folder).entryList({ QStringLiteral("history.json.unreadable-*") }, QDir::System | QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    struct stat info = {};
    ASSERT_EQ(::lstat(QFile::encodeName(folder + QLatin1Char('/') + aside.first()).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(CaptureE2ETest, NoOwnerMakesThePanelWaitOrFoolsTheCapture)
{
    const auto quillbox = startQuillbox();
    ASSERT_TRUE(quillbox && quillbox->isRunning());
    const struct
    {
        const char *name;
        QList<QByteArray> arguments;
        // The reader is still waiting for the owner a moment after the change.
        bool ownerHoldsTheReader;
        // The reader comes to a verdict on the owner: one that takes the clipboard again before
        // it is given up is followed from change to change.
        bool judged = true;
    } owners[] = {
        { "never answers", { "--mode", "silent", "UTF8_STRING=unruly silent" }, true },
        { "never answers a data request",
            { "--mode", "no-data", "text/uri-list=file:///unruly/no-data", "UTF8_STRING=unruly no-data" },
            true },
        { "quits at the data request", { "--mode", "quit", "UTF8_STRING=unruly quit" }, false },
        { "stalls an incremental transfer",
            { "--mode", "stall", "--chunk", "4", "UTF8_STRING=unruly stalled" }, true },
        { "answers too late",
            { "--mode", "late", "--delay", "6000", "text/uri-list=file:///unruly/late",
                "UTF8_STRING=unruly late" },
            true },
        { "takes the clipboard again and again",
            { "--mode", "retake", "--delay", "1500", "UTF8_STRING=unruly retake" }, true, false },
        { "never answers the password hint",
            { "--mode", "no-data", "x-kde-passwordManagerHint=secret", "UTF8_STRING=hunter2 unanswered" },
            true },
        { "answers the password hint too late",
            { "--mode", "late", "--delay", "6000", "x-kde-passwordManagerHint=secret",
                "UTF8_STRING=hunter2 late" },
            true },
        // The newest of them answers, and is captured.
        { "a flood of owners",
            { "--mode", "flood", "--count", "1000", "--delay", "3", "UTF8_STRING=the newest owner" }, false },
    };
    QStringList captured { QStringLiteral("the newest owner") };
    for (const auto &owner : owners) {
        SCOPED_TRACE(owner.name);
        const int handled = quillbox->handledChanges();
        QProcess *process = startOwner(owner.arguments);
        ASSERT_TRUE(process);

        QElapsedTimer sincePress;
        sincePress.start();
        E2E::key(QStringLiteral("shift+super+v"));
        ASSERT_TRUE(processUntil([] { return E2E::visiblePanel() != 0; }, 5000));
        const qint64 openedMs = sincePress.elapsed();
        if (owner.ownerHoldsTheReader) {
            EXPECT_EQ(quillbox->handledChanges(), handled)
                << "the panel opened only once the owner was given up";
        }
        if (QByteArray(owner.name) == "a flood of owners") {
            EXPECT_FALSE(process->canReadLine()) << "the panel opened only after the flood";
        }
        std::printf("%s: the panel opened %lld ms after the hot key\n", owner.name, openedMs);
        E2E::key(QStringLiteral("Escape"));
        ASSERT_TRUE(processUntil([] { return E2E::visiblePanel() == 0; }, 5000));

        // The reader's verdict on the owner, then another program's copy.
        if (owner.judged) {
            ASSERT_TRUE(quillbox->waitForHandledChanges(handled + 1, 10000)) << quillbox->log().toStdString();
        }
        const QString next = QStringLiteral("the copy after an owner that %1").arg(QLatin1String(owner.name));
        copyText(next);
        captured << next;
        ASSERT_TRUE(waitForRecord(*quillbox, next, 8000)) << quillbox->log().toStdString();
        // An owner that took the clipboard again leaves it empty when it ends.
        session().stop(process);
        processUntil([] { return false; }, 300);
    }

    for (const QJsonValue &record : quillbox->history()) {
        const QString content = record.toObject().value(QLatin1String("content")).toString();
        EXPECT_TRUE(captured.contains(content)) << "not copied as a text: " << content.toStdString();
    }
    const QByteArray log = quillbox->log();
    EXPECT_FALSE(log.contains("hunter2"));
    EXPECT_GE(log.count("marked concealed: the owner did not answer"), 3) << log.toStdString();
    EXPECT_TRUE(log.contains("the transfer stalled")) << log.toStdString();
}

TEST_F(CaptureE2ETest, ALargeTextByIncrementalTransferIsCapturedWhole)
{
    const auto quillbox = startQuillbox();
    ASSERT_TRUE(quillbox && quillbox->isRunning());
    QByteArray text;
    text.reserve(50'000'000);
    for (int line = 0; text.size() < 50'000'000; ++line)
        text += "line " + QByteArray::number(line) + " of a long copied text\n";
    text.truncate(50'000'000);
    const QString path = dir.filePath(QStringLiteral("large.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
    file.close();

    QProcess *owner = startOwner({ "UTF8_STRING=@" + path.toUtf8() });
    ASSERT_TRUE(owner);
    ASSERT_TRUE(quillbox->waitForLog("quillbox.capture: captured", 20000)) << quillbox->log().toStdString();
    ASSERT_TRUE(quillbox->waitForHistorySize(1, 20000));
    EXPECT_EQ(quillbox->history().at(0).toObject().value(QLatin1String("content")).toString().toUtf8(), text);
    session().stop(owner);
}

// An application busy rendering a large selection answers seconds late: it is waited for as long
// as Qt's own clipboard would wait, and given up only after that.
TEST_F(CaptureE2ETest, ASlowOwnerIsWaitedForUntilItsPatienceRunsOut)
{
    const auto quillbox = startQuillbox();
    ASSERT_TRUE(quillbox && quillbox->isRunning());

    QProcess *slow = startOwner({ "--mode", "late", "--delay", "3000", "UTF8_STRING=rendered in 3 s" });
    ASSERT_TRUE(slow);
    ASSERT_TRUE(waitForRecord(*quillbox, QStringLiteral("rendered in 3 s"), 10000))
        << quillbox->log().toStdString();
    session().stop(slow);

    const int given = int(quillbox->log().count("the owner did not answer"));
    QProcess *tooSlow = startOwner({ "--mode", "late", "--delay", "6000", "UTF8_STRING=rendered in 6 s" });
    ASSERT_TRUE(tooSlow);
    ASSERT_TRUE(
        processUntil([&] { return quillbox->log().count("the owner did not answer") > given; }, 10000))
        << quillbox->log().toStdString();
    // Past the owner's answer, which nobody waits for any more; then the next copy.
    processUntil([] { return false; }, 1500);
    copyText(QStringLiteral("the copy after a slow owner"));
    ASSERT_TRUE(waitForRecord(*quillbox, QStringLiteral("the copy after a slow owner"), 8000))
        << quillbox->log().toStdString();
    EXPECT_TRUE(recordWithContent(quillbox->history(), QStringLiteral("rendered in 6 s")).isEmpty());
    EXPECT_EQ(quillbox->history().size(), 2);
    session().stop(tooSlow);
}

// Ctrl+C in the program's search field is a copy like any other and becomes a clip; a smart
// action's result, which the program marks as its own write, never does.
TEST_F(CaptureE2ETest, ACopyInTheSearchFieldIsCapturedASmartActionsResultIsNot)
{
    const auto quillbox = startQuillbox();
    ASSERT_TRUE(quillbox && quillbox->isRunning());
    const auto clipboardText = [] {
        return session().run(QStringLiteral("xclip"),
            { QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o") });
    };
    copyText(QStringLiteral("{\"b\":1,\"a\":2}"));
    ASSERT_TRUE(quillbox->waitForHistorySize(1)) << quillbox->log().toStdString();

    E2E::key(QStringLiteral("shift+super+v"));
    ASSERT_TRUE(processUntil([] { return E2E::visiblePanel() != 0; }, 5000));
    // "Minify JSON" through the command sheet.
    E2E::key(QStringLiteral("ctrl+k"));
    E2E::xdotool({ QStringLiteral("type"), QStringLiteral("min") });
    E2E::key(QStringLiteral("ctrl+1"));
    const QString minified = QStringLiteral("{\"a\":2,\"b\":1}");
    ASSERT_TRUE(processUntil([&] { return clipboardText() == minified; }, 3000))
        << clipboardText().toStdString();

    // The sheet has closed; the typing goes to the search field.
    E2E::xdotool({ QStringLiteral("type"), QStringLiteral("copied in the search field") });
    E2E::key(QStringLiteral("ctrl+a"));
    E2E::key(QStringLiteral("ctrl+c"));
    ASSERT_TRUE(waitForRecord(*quillbox, QStringLiteral("copied in the search field")))
        << quillbox->log().toStdString();
    EXPECT_EQ(clipboardText(), QStringLiteral("copied in the search field"));
    EXPECT_NE(E2E::visiblePanel(), 0U);

    // Past the save delay, the history holds the two copies and not the action's result.
    processUntil([] { return false; }, 1500);
    EXPECT_TRUE(recordWithContent(quillbox->history(), minified).isEmpty());
    EXPECT_EQ(quillbox->history().size(), 2);
    EXPECT_EQ(quillbox->log().count("quillbox.capture: captured"), 2) << quillbox->log().toStdString();
}
