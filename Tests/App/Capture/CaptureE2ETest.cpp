// The real program on a private X session: copies made by other programs end up in
// history.json, and what must not be captured is not.

#include "QtPrinters.h"
#include "XSession.h"
#include "XStack.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <csignal>
#include <gtest/gtest.h>

namespace {

const QString quillboxPath = QStringLiteral(QUILLBOX_PATH);
const QString concealedCopyPath = QStringLiteral(CONCEALED_COPY_PATH);

// The running program, its temporary data folder and its capture log.
class Quillbox
{
public:
    explicit Quillbox(const QString &dataHome)
        : m_dataHome(dataHome)
    {
        QProcessEnvironment env = session().environment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("quillbox.capture.debug=true"));
        m_process = session().start(quillboxPath, {}, env);
    }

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
    QProcess *m_process = nullptr;
    QByteArray m_log;
};

class CaptureE2ETest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Another program's copy: xclip owns the clipboard with one target until the next copy.
    void xclipCopy(const QString &target, const QByteArray &data)
    {
        QProcess *xclip = session().start(QStringLiteral("xclip"),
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
    std::unique_ptr<Quillbox> startQuillbox()
    {
        auto quillbox = std::make_unique<Quillbox>(dataHome());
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

TEST_F(CaptureE2ETest, ACopyJustBeforeATerminationSignalIsSaved)
{
    for (const int signalNumber : { SIGTERM, SIGINT }) {
        SCOPED_TRACE(signalNumber);
        const auto quillbox = startQuillbox();
        ASSERT_TRUE(quillbox && quillbox->isRunning());
        const QString text = QStringLiteral("last words before signal %1").arg(signalNumber);
        const int handled = quillbox->handledChanges();
        copyText(text);
        ASSERT_TRUE(quillbox->waitForHandledChanges(handled + 1)) << quillbox->log().toStdString();

        // Well within the save delay.
        ::kill(pid_t(quillbox->process()->processId()), signalNumber);
        ASSERT_TRUE(quillbox->process()->waitForFinished(5000));
        EXPECT_EQ(quillbox->process()->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(quillbox->process()->exitCode(), 0);
        EXPECT_EQ(recordWithContent(quillbox->history(), text).value(QLatin1String("type")).toString(),
            QStringLiteral("text"));
    }
}
