// The real program beside real applications of the desktop: a GTK editor whose copies it
// records, and terminals it pastes into.

#include "PasteXTestSupport.h"
#include "QtPrinters.h"
#include "QuillboxE2E.h"
#include "X11Windows.h"
#include "XStack.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

using namespace E2E;
using AppsE2ETest = QuillboxE2ETest;

// Starts an application of the desktop on this test's session bus and waits until its window of
// the given class is active.
QProcess *startApplication(const QProcessEnvironment &env, const QString &program,
    const QStringList &arguments, const QString &windowClass)
{
    // The process keeps running after the return; the caller ends it with session().stop().
    QProcess *process = session().start(program, arguments, env);
    if (!process)
        return nullptr;
    X11Windows windows;
    const bool active = processUntil(
        [&] {
            const auto window = windows.activeWindow();
            // No active window, or one without a class, counts as not ready yet, and the wait goes
            // on.
            const auto wmClass = window ? windows.wmClass(*window) : std::nullopt;
            return wmClass && wmClass->className == windowClass;
        },
        15000);
    // The ASSERT macros work only in functions returning void, so this records the failure and
    // returns null, on which the caller's ASSERT_TRUE stops the test.
    if (!active) {
        ADD_FAILURE() << program.toStdString()
                      << " shows no active window: " << process->readAllStandardError().toStdString();
        return nullptr;
    }
    return process;
}

} // namespace

TEST_F(AppsE2ETest, ACopyInAGtkEditorNamesItsDesktopEntry)
{
    // A fatal failure inside start() leaves only start() itself; this wrapper ends the test too.
    ASSERT_NO_FATAL_FAILURE(start());
    QProcess *editor
        = startApplication(environment(), QStringLiteral("mousepad"), {}, QStringLiteral("Mousepad"));
    ASSERT_TRUE(editor);

    xdotool({ QStringLiteral("type"), QStringLiteral("written in the editor") });
    key(QStringLiteral("ctrl+a"));
    key(QStringLiteral("ctrl+c"));
    // The copy passes through the clipboard to another process, so the log line is awaited before
    // the history is read.
    ASSERT_TRUE(waitForLog("quillbox.capture: captured", 1, 10000)) << m_log.toStdString();
    ASSERT_TRUE(waitForHistory({ { QStringLiteral("written in the editor"), false } }));
    const QJsonObject clip = history().at(0).toObject();
    // The id is that of the desktop entry and differs from the window class "Mousepad" used above
    // to find the window.
    EXPECT_EQ(clip.value(QLatin1String("bundleID")).toString(), QStringLiteral("org.xfce.mousepad"));
    EXPECT_EQ(clip.value(QLatin1String("sourceApp")).toString(), QStringLiteral("Mousepad"));
    session().stop(editor);
}

// Return in the panel pastes into the terminal in front, each with its own paste key.
TEST_F(AppsE2ETest, PastesIntoTerminals)
{
    struct Row
    {
        const char *name;
        QString program;
        QStringList arguments;
        QString windowClass;
    };
    // Both terminals write to this one file. With -icanon the text arrives without a Return, which
    // matters because the pasted line does not end in one.
    const QString out = m_dir.filePath(QStringLiteral("typed"));
    // The terminal's shell writes every character it receives to a file, at once.
    const QString shell = QStringLiteral("stty -icanon -echo; exec cat > '") + out + QLatin1Char('\'');
    const Row rows[] = {
        { "xterm, which pastes the primary selection", QStringLiteral("xterm"),
            { QStringLiteral("-fa"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("-e"),
                QStringLiteral("sh"), QStringLiteral("-c"), shell },
            QStringLiteral("XTerm") },
        { "a GTK terminal", QStringLiteral("xfce4-terminal"),
            { QStringLiteral("--disable-server"), QStringLiteral("-x"), QStringLiteral("sh"),
                QStringLiteral("-c"), shell },
            QStringLiteral("Xfce4-terminal") },
    };
    ASSERT_NO_FATAL_FAILURE(start());
    const QString text = QStringLiteral("echo pasted from the history");
    copy(text);
    ASSERT_TRUE(waitForLog("quillbox.capture: captured")) << m_log.toStdString();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Removes the previous terminal's output, so that the file's existence below proves the
        // new shell has started.
        QFile::remove(out);
        QProcess *terminal = startApplication(environment(), row.program, row.arguments, row.windowClass);
        ASSERT_TRUE(terminal);
        ASSERT_TRUE(processUntil([&] { return QFile::exists(out); }, 5000)) << "the shell runs";

        key(QStringLiteral("shift+super+v"));
        // Return must wait for the panel, or it would go to the terminal and end up in the file.
        ASSERT_TRUE(processUntil([] { return visiblePanel() != 0; }, 3000)) << m_log.toStdString();
        key(QStringLiteral("Return"));
        QFile typed(out);
        EXPECT_TRUE(processUntil(
            [&] {
                // Opened afresh on each try, as the file grows while the terminal receives the
                // text. Only the complete text counts, so a partial paste keeps the wait going.
                typed.open(QIODevice::ReadOnly);
                const bool done = typed.readAll() == text.toUtf8();
                typed.close();
                return done;
            },
            5000));
        // Read once more so that a failure shows what really arrived, not just that the wait ran
        // out.
        typed.open(QIODevice::ReadOnly);
        EXPECT_EQ(QString::fromUtf8(typed.readAll()), text);
        session().stop(terminal);
    }
}
