/*
 * Exercises the autostart entry behind LoginItem in a temporary configuration folder, and the
 * quoting of its Exec line. The fixture redirects XDG_CONFIG_HOME and collects Qt warnings, so a
 * test can check both the file that toggle() leaves behind and what it logged. The value toggle()
 * returns is the state afterwards, not whether it succeeded. The quoting test works on plain
 * strings and needs no fixture.
 */
#include "LoginItem.h"
#include "QtPrinters.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Global because a Qt message handler is a plain function without a context argument; SetUp()
// empties it so that warnings don't carry over between tests.
QStringList g_warnings;

// Messages of other types are dropped while this handler is installed, as nothing is passed on to
// the previous one.
void recordWarning(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        g_warnings << message;
}

// A login item under a configuration folder of its own.
class LoginItemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_config.isValid());
        m_previousConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
        g_warnings.clear();
        m_previousHandler = qInstallMessageHandler(recordWarning);
    }

    void TearDown() override
    {
        qInstallMessageHandler(m_previousHandler);
        qputenv("XDG_CONFIG_HOME", m_previousConfig);
    }

    QString entryPath() const { return m_config.filePath(QStringLiteral("autostart/quillbox.desktop")); }

    QString entry() const
    {
        QFile file(entryPath());
        // A missing entry and an empty one both read as an empty string.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    void writeEntry(const QByteArray &text) const
    {
        QDir().mkpath(m_config.filePath(QStringLiteral("autostart")));
        QFile file(entryPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir m_config;
    QByteArray m_previousConfig;
    QtMessageHandler m_previousHandler = nullptr;
};

TEST_F(LoginItemTest, EnablingWritesTheEntryAndDisablingRemovesIt)
{
    // Comparing the paths first shows that the redirected folder is in use before toggle() writes
    // or removes anything.
    EXPECT_EQ(LoginItem::entryPath(), entryPath());
    EXPECT_FALSE(LoginItem::isEnabled());

    EXPECT_TRUE(LoginItem::toggle());
    EXPECT_TRUE(LoginItem::isEnabled());
    const QStringList lines = entry().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.value(0), QStringLiteral("[Desktop Entry]"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Name=Quillbox")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Icon=org.quillbox.Quillbox")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Type=Application")));
    EXPECT_TRUE(lines.contains(
        QLatin1String("Exec=\"") + QCoreApplication::applicationFilePath() + QLatin1Char('"')));

    EXPECT_FALSE(LoginItem::toggle());
    EXPECT_FALSE(QFile::exists(entryPath()));
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join(QLatin1Char('\n')).toStdString();
}

TEST_F(LoginItemTest, AHiddenEntryCountsAsDisabledAndEnablingReplacesIt)
{
    // The entry file exists but Hidden=true makes it count as off, so toggle() enables. It has to
    // replace the whole text: neither the Hidden key nor the old Exec path may survive.
    writeEntry("[Desktop Entry]\nType=Application\nName=Quillbox\nExec=/old/quillbox\nHidden=true\n");
    EXPECT_FALSE(LoginItem::isEnabled());
    EXPECT_TRUE(LoginItem::toggle());
    EXPECT_FALSE(entry().contains(QLatin1String("Hidden")));
    EXPECT_FALSE(entry().contains(QLatin1String("/old/quillbox")));

    writeEntry("[Desktop Entry]\nHidden=false\n");
    EXPECT_TRUE(LoginItem::isEnabled());
    // Hidden= of another group does not count.
    writeEntry("[Desktop Entry]\nName=Quillbox\n[Desktop Action x]\nHidden=true\n");
    EXPECT_TRUE(LoginItem::isEnabled());
}

TEST_F(LoginItemTest, AFailedToggleIsLoggedAndReportsTheRealState)
{
    // "autostart" is a file, so the folder cannot be made.
    QFile blocker(m_config.filePath(QStringLiteral("autostart")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // False is also what a successful switching off returns, so the single warning is what tells
    // this failure apart.
    EXPECT_FALSE(LoginItem::toggle());
    ASSERT_EQ(g_warnings.size(), 1);
    EXPECT_TRUE(g_warnings.first().startsWith(QLatin1String("LoginItem toggle failed: ")))
        << g_warnings.first().toStdString();
}

// Two layers of escaping apply. Inside the quotes, a quote, backtick, dollar or backslash gets a
// backslash, and then the entry's string format doubles each of those backslashes: $ becomes \$
// and then \\$, while one backslash ends up as four. A percent sign is doubled because it would
// otherwise start a field code, and a line break turns into \n so that the value stays on one
// line.
TEST(LoginItemExec, QuotesAndEscapesThePath)
{
    struct Row
    {
        const char *name;
        QString path;
        QString exec;
    };
    const Row rows[] = {
        { "plain", QStringLiteral("/usr/bin/quillbox"), QStringLiteral("\"/usr/bin/quillbox\"") },
        { "space", QStringLiteral("/opt/My Apps/quillbox"), QStringLiteral("\"/opt/My Apps/quillbox\"") },
        { "quote and dollar", QStringLiteral("/a\"b/$HOME/q"), QStringLiteral("\"/a\\\\\"b/\\\\$HOME/q\"") },
        { "backtick", QStringLiteral("/a`id`/q"), QStringLiteral("\"/a\\\\`id\\\\`/q\"") },
        { "backslash", QStringLiteral("/a\\b/q"), QStringLiteral("\"/a\\\\\\\\b/q\"") },
        { "percent", QStringLiteral("/a%f/q"), QStringLiteral("\"/a%%f/q\"") },
        { "newline", QStringLiteral("/a\nb/q"), QStringLiteral("\"/a\\nb/q\"") },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(LoginItem::quotedExec(row.path), row.exec);
    }
}

}
