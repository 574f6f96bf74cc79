// How the real program starts and refuses to start: the line it prints once it is ready, a
// second start on the same history that cannot reach the running copy over D-Bus, a start after
// the running copy was killed, and a start without an X display.

#include "PasteXTestSupport.h"
#include "QtPrinters.h"
#include "QuillboxE2E.h"
#include "XStack.h"

#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <gtest/gtest.h>

namespace {

using StartE2ETest = QuillboxE2ETest;

// Runs a start of the program to its end; false when it still runs after `timeoutMs`.
bool runToEnd(QProcess *process, int timeoutMs = 10000)
{
    return process && processUntil([&] { return process->state() == QProcess::NotRunning; }, timeoutMs);
}

QProcessEnvironment withoutBus(QProcessEnvironment env)
{
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return env;
}

TEST_F(StartE2ETest, SaysOnceWhenItIsReadyAndHowToOpenThePanel)
{
    ASSERT_NO_FATAL_FAILURE(start());
    QByteArray out;
    EXPECT_TRUE(processUntil(
        [&] {
            out += m_quillbox->readAllStandardOutput();
            return out.contains('\n');
        },
        5000));
    processUntil([] { return false; }, 300);
    out += m_quillbox->readAllStandardOutput();
    EXPECT_EQ(out, QByteArray("Quillbox is running: press Shift+Super+V\n"));
}

// Without a session bus, or with a bus of each desktop login, the second start cannot hand over to
// the first; it must not run beside it, or each would write its own history over the other's.
TEST_F(StartE2ETest, ASecondStartThatCannotReachTheRunningCopyEndsWithoutTouchingTheHistory)
{
    const QString historyFile = m_dir.filePath(QStringLiteral("data/Quillbox/history.json"));
    struct Case
    {
        const char *name;
        QProcessEnvironment first;
        QProcessEnvironment second;
    };
    QProcessEnvironment otherBus = environment();
    otherBus.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), session().startSessionBus());
    ASSERT_NE(otherBus.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")), m_bus);
    const Case cases[] = {
        { "no session bus", withoutBus(environment()), withoutBus(environment()) },
        { "a session bus each", environment(), otherBus },
        { "the first on a bus, the second without", environment(), withoutBus(environment()) },
    };
    int copies = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(startIn(c.first));
        const QString text = QStringLiteral("kept %1").arg(++copies);
        copy(text);
        ASSERT_TRUE(waitForLog("quillbox.capture: captured")) << m_log.toStdString();
        ASSERT_TRUE(processUntil([&] { return history().size() == copies; }, 5000));
        const QDateTime saved = QFileInfo(historyFile).lastModified();

        QProcess *second = session().start(QStringLiteral(QUILLBOX_PATH), {}, c.second);
        ASSERT_TRUE(runToEnd(second)) << "the second copy runs beside the first";
        EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
        EXPECT_NE(second->exitCode(), 0);
        const QString error = QString::fromLocal8Bit(second->readAllStandardError()).trimmed();
        EXPECT_TRUE(error.contains(QStringLiteral("Quillbox already runs for this history"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("process %1").arg(m_quillbox->processId()))) << error.toStdString();
        EXPECT_TRUE(error.contains(QSysInfo::machineHostName())) << error.toStdString();
        EXPECT_FALSE(error.contains(QLatin1Char('\n'))) << error.toStdString();

        EXPECT_EQ(m_quillbox->state(), QProcess::Running);
        EXPECT_EQ(QFileInfo(historyFile).lastModified(), saved);
        EXPECT_EQ(history().size(), copies);
        session().stop(m_quillbox);
        m_quillbox = nullptr;
    }
}

// A copy killed at once leaves its lock behind; the next start takes it over, and holds it.
TEST_F(StartE2ETest, AStartAfterTheRunningCopyWasKilledRunsAndHoldsTheHistory)
{
    ASSERT_NO_FATAL_FAILURE(start());
    copy(QStringLiteral("before the kill"));
    ASSERT_TRUE(waitForHistory({ { QStringLiteral("before the kill"), false } }));
    m_quillbox->kill();
    ASSERT_TRUE(runToEnd(m_quillbox));
    ASSERT_EQ(m_quillbox->exitStatus(), QProcess::CrashExit);

    ASSERT_NO_FATAL_FAILURE(startIn(withoutBus(environment())));
    QProcess *third = session().start(QStringLiteral(QUILLBOX_PATH), {}, withoutBus(environment()));
    ASSERT_TRUE(runToEnd(third)) << "the lock was not taken over";
    EXPECT_NE(third->exitCode(), 0);
    EXPECT_TRUE(third->readAllStandardError().contains("Quillbox already runs for this history"));
    EXPECT_TRUE(waitForHistory({ { QStringLiteral("before the kill"), false } }));
}

// Quillbox is an X11 program: without a display it says so in one line and ends with status 1.
TEST_F(StartE2ETest, WithoutAnXDisplayItSaysSoAndEnds)
{
    struct Case
    {
        const char *name;
        QString display;
        QString says;
    };
    const Case cases[] = {
        { "DISPLAY not set", QString(), QStringLiteral("DISPLAY is not set") },
        { "DISPLAY empty", QStringLiteral(""), QStringLiteral("DISPLAY is not set") },
        { "no server on it", QStringLiteral(":64999"), QStringLiteral("the display :64999 could not be opened") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment env = environment();
        env.remove(QStringLiteral("DISPLAY"));
        if (!c.display.isNull())
            env.insert(QStringLiteral("DISPLAY"), c.display);
        QProcess *start = session().start(QStringLiteral(QUILLBOX_PATH), {}, env);
        ASSERT_TRUE(runToEnd(start));
        EXPECT_EQ(start->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(start->exitCode(), 1);
        const QString error = QString::fromLocal8Bit(start->readAllStandardError()).trimmed();
        EXPECT_TRUE(error.startsWith(QStringLiteral("Quillbox needs an X11 session"))) << error.toStdString();
        EXPECT_TRUE(error.contains(c.says)) << error.toStdString();
        EXPECT_FALSE(error.contains(QLatin1Char('\n'))) << error.toStdString();
    }
}

} // namespace
