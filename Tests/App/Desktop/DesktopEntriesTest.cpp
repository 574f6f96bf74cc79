/*
 * Checks how a desktop entry is found for a window or by id, using a small tree of data folders
 * written anew for each test. The fixture points the XDG variables at that tree and writes the
 * entries before a test constructs DesktopEntries, so folders and files are in place by then. The
 * tree has three levels of precedence: home, then local, then system. One test passes a folder
 * list and a locale to the constructor instead of relying on the environment.
 */
#include "DesktopEntries.h"
#include "FrontmostApp.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class DesktopEntriesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The environment belongs to the whole process, so the values are kept for TearDown() to
        // put back before other tests run.
        m_savedDataHome = qgetenv("XDG_DATA_HOME");
        m_savedDataDirs = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("home")).toLocal8Bit());
        // Order in this colon-separated list is precedence: local has to come before system for
        // the hidden "removed" entry to mask the system one.
        qputenv("XDG_DATA_DIRS",
            (root.filePath(QStringLiteral("local")) + u':' + root.filePath(QStringLiteral("system")))
                .toLocal8Bit());

        // The same id exists in home and in system with a different name and icon, so a lookup
        // shows which folder won.
        write("home", "org.example.Editor.desktop",
            "Name=Editor (mine)\nStartupWMClass=editor-main\nIcon=mine\n");
        write(
            "system", "org.example.Editor.desktop", "Name=Editor\nStartupWMClass=editor-main\nIcon=editor\n");
        write("system", "Terminal.desktop",
            "Name=Terminal\nName[de]=Konsole\nName[de_AT]=Konsole AT\nIcon=term\n");
        // "Viewer" fits two entries: this one through StartupWMClass and viewer.desktop through
        // its file name. The pair exists to test which match is preferred.
        write("system", "notes.desktop", "Name=Notes\nStartupWMClass=Viewer\n");
        write("system", "viewer.desktop", "Name=Viewer by name\n");
        write("local", "removed.desktop", "Name=Removed\nHidden=true\n");
        write("system", "removed.desktop", "Name=Removed system\n");
        // A subfolder becomes part of the id with a dash for the slash: vendor/tool.desktop is
        // found as "vendor-tool".
        write("system", "vendor/tool.desktop", "Name=Vendor Tool\n");
        write("system", "website.desktop", "Name=Website\n", "Link");
        // The file itself holds \s, the desktop entry escape for a space, so the name has to be
        // read as "Two Words".
        write("system", "escaped.desktop", "Name=Two\\sWords\nIcon=/opt/escaped/icon.png\n");
        write("system", "org.example.Pad.desktop", "Name=Pad\n");
        // Its last component is also "Terminal", which makes it a rival of Terminal.desktop when a
        // window's class is matched without regard to case.
        write("system", "org.other.Terminal.desktop", "Name=Other terminal\n");
        // The second StartupWMClass stands in an action's group, so a window of class "ignored"
        // must not find this entry.
        write("system", "actions.desktop",
            "Name=With Actions\n\n[Desktop Action new]\nName=New Window\nStartupWMClass=ignored\n");
    }

    void TearDown() override
    {
        qputenv("XDG_DATA_HOME", m_savedDataHome);
        qputenv("XDG_DATA_DIRS", m_savedDataDirs);
    }

    // Must return void, because ASSERT_TRUE leaves the function with a plain return.
    void write(
        const char *dataDir, const char *relativePath, const char *body, const char *type = "Application")
    {
        const QString path = root.filePath(QString::fromLatin1(dataDir) + QStringLiteral("/applications/")
            + QString::fromLatin1(relativePath));
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The body follows straight after the group header and Type, so its keys belong to
        // [Desktop Entry] until it opens a group of its own. The leading comment makes the parser
        // cope with lines before the first group.
        file.write("# comment\n[Desktop Entry]\nType=");
        file.write(type);
        file.write("\n");
        file.write(body);
    }

    QTemporaryDir root;
    QByteArray m_savedDataHome;
    QByteArray m_savedDataDirs;
};

} // namespace

// The rows pin the order of the attempts: the application id, StartupWMClass against class or
// instance, the file name in any letter case, and last the final component of a reverse-DNS name.
// For example, class "editor-main" finds org.example.Editor, but with application id "Terminal"
// the same class yields Terminal. An unknown application id does not end the search.
TEST_F(DesktopEntriesTest, FindsTheEntryOfAWindowAsTheShellsDo)
{
    struct Row
    {
        const char *name;
        QString applicationId;
        QString instance;
        QString className;
        std::optional<QString> id;
    };
    const Row rows[] = {
        { "application id", QStringLiteral("org.example.Pad"), QStringLiteral("x"), QStringLiteral("Other"),
            QStringLiteral("org.example.Pad") },
        { "application id wins over StartupWMClass", QStringLiteral("Terminal"), QStringLiteral("x"),
            QStringLiteral("editor-main"), QStringLiteral("Terminal") },
        { "unknown application id", QStringLiteral("org.unknown.App"), QStringLiteral("x"),
            QStringLiteral("editor-main"), QStringLiteral("org.example.Editor") },
        { "StartupWMClass matches the class", {}, QStringLiteral("x"), QStringLiteral("editor-main"),
            QStringLiteral("org.example.Editor") },
        { "StartupWMClass matches the instance", {}, QStringLiteral("editor-main"), QStringLiteral("Other"),
            QStringLiteral("org.example.Editor") },
        { "StartupWMClass wins over a file name", {}, QStringLiteral("viewer"), QStringLiteral("Viewer"),
            QStringLiteral("notes") },
        { "file name in another letter case, before a reverse-DNS one", {}, QStringLiteral("terminal"),
            QStringLiteral("TERMINAL"), QStringLiteral("Terminal") },
        { "file name matches the instance", {}, QStringLiteral("notes"), QStringLiteral("Unknown"),
            QStringLiteral("notes") },
        { "last component of a reverse-DNS file name", {}, QStringLiteral("pad"), QStringLiteral("Pad"),
            QStringLiteral("org.example.Pad") },
        { "last component matches the instance", {}, QStringLiteral("PAD"), QStringLiteral("Unknown"),
            QStringLiteral("org.example.Pad") },
        { "entry in a subfolder", {}, QStringLiteral("x"), QStringLiteral("vendor-tool"),
            QStringLiteral("vendor-tool") },
        { "hidden entry hides the system one", {}, QStringLiteral("removed"), QStringLiteral("Removed"),
            std::nullopt },
        { "links are no applications", {}, QStringLiteral("website"), QStringLiteral("Website"),
            std::nullopt },
        { "actions' keys are not the entry's", {}, QStringLiteral("x"), QStringLiteral("ignored"),
            std::nullopt },
        { "unknown class", {}, QStringLiteral("nothing"), QStringLiteral("Nothing"), std::nullopt },
    };
    const DesktopEntries entries;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto entry = entries.forWindow(row.applicationId, row.instance, row.className);
        // Reduces the entry to its optional id, so that a wrong match, a missing match and an
        // unexpected match all show up in one comparison.
        EXPECT_EQ(entry ? std::optional<QString>(entry->id) : std::nullopt, row.id);
    }
}

TEST_F(DesktopEntriesTest, EarlierDataDirsWinAndValuesAreUnescaped)
{
    const DesktopEntries entries;
    const auto editor = entries.forId(QStringLiteral("org.example.Editor"));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->name, QStringLiteral("Editor (mine)"));
    EXPECT_EQ(editor->icon, QStringLiteral("mine"));
    const auto escaped = entries.forId(QStringLiteral("escaped"));
    ASSERT_TRUE(escaped);
    EXPECT_EQ(escaped->name, QStringLiteral("Two Words"));
    EXPECT_EQ(escaped->icon, QStringLiteral("/opt/escaped/icon.png"));
    EXPECT_FALSE(entries.forId(QStringLiteral("removed")));
    // Unlike the window lookup, which finds Terminal for the instance "terminal", an id in another
    // letter case finds nothing.
    EXPECT_FALSE(entries.forId(QStringLiteral("terminal"))) << "ids are matched exactly";
}

// A name is picked from the most specific translation to the least: de_DE has no Name of its own
// and takes Name[de], de_AT matches exactly despite its encoding and modifier, and fr_FR and C end
// at the plain Name.
TEST_F(DesktopEntriesTest, NamesFollowTheLocale)
{
    struct Row
    {
        const char *locale;
        QString name;
    };
    const Row rows[] = {
        { "de_DE.UTF-8", QStringLiteral("Konsole") },
        { "de_AT.UTF-8@euro", QStringLiteral("Konsole AT") },
        { "fr_FR.UTF-8", QStringLiteral("Terminal") },
        { "C", QStringLiteral("Terminal") },
    };
    // These are the applications folders themselves, whereas the XDG variables name their parents.
    const QStringList dirs { root.filePath(QStringLiteral("system/applications")) };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.locale);
        const DesktopEntries entries(dirs, QString::fromLatin1(row.locale));
        const auto entry = entries.forId(QStringLiteral("Terminal"));
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->name, row.name);
    }
}

// The window's class list holds the instance first and the class second. A matching entry supplies
// the display name and the id; without one, the class serves as both.
TEST_F(DesktopEntriesTest, SourceOfAWindowFallsBackToItsClass)
{
    const DesktopEntries entries;
    const auto known
        = FrontmostApp::forWindow({}, { QStringLiteral("editor"), QStringLiteral("editor-main") }, entries);
    EXPECT_EQ(known.sourceApp, QStringLiteral("Editor (mine)"));
    EXPECT_EQ(known.bundleID, QStringLiteral("org.example.Editor"));

    const auto unknown
        = FrontmostApp::forWindow({}, { QStringLiteral("calc"), QStringLiteral("Calc") }, entries);
    EXPECT_EQ(unknown.sourceApp, QStringLiteral("Calc"));
    EXPECT_EQ(unknown.bundleID, QStringLiteral("Calc"));

    // With an empty class the instance is the last resort, so the id is still not empty.
    const auto instanceOnly = FrontmostApp::forWindow({}, { QStringLiteral("calc"), QString() }, entries);
    EXPECT_EQ(instanceOnly.bundleID, QStringLiteral("calc"));
}
