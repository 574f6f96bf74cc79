/*
 * Exercises the path from an application's identifier to its icon, and the lettered tile drawn
 * when there is none. The fixture writes real PNG files and hands the cache a lookup function that
 * counts its calls, so the tests can tell a remembered answer from a repeated question. Other
 * tests replace that function with one over desktop entries, or resolve entry values directly
 * against a private icon theme. Theme paths, theme name and environment belong to the whole
 * process, so the test that changes them puts them back at its end.
 */
#include "IconCache.h"
#include "AppIconView.h"
#include "DesktopEntries.h"
#include "QmlScene.h"
#include "QtPrinters.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Returns the path it was given, so that a call can stand directly where an entry's icon value is
// needed.
QString writeIcon(const QString &path, QColor color = Qt::green)
{
    // QImage::save creates no folders, so the nested theme paths have to exist first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(color);
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
    // returning void.
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

// Desktop-entry lookups answered from a table, counted.
class IconCacheTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // The lookup captures the fixture, so a cache made here must not outlive the test. An
    // identifier missing from the table yields an empty string.
    IconCache makeCache()
    {
        return IconCache([this](const QString &bundleID) {
            ++m_lookups[bundleID];
            return m_iconValues.value(bundleID);
        });
    }

    QTemporaryDir m_dir;
    // Identifier to icon value; here the values are file paths.
    QHash<QString, QString> m_iconValues;
    // An identifier that was never asked for has no key at all, which is how a test tells it
    // apart.
    QHash<QString, int> m_lookups;
};

TEST_F(IconCacheTest, LooksUpEachIdentifierOnceAndRemembersAMiss)
{
    m_iconValues[QStringLiteral("org.example.Editor")]
        = writeIcon(m_dir.filePath(QStringLiteral("editor.png")));
    // The lookup succeeds here but names a file that was never written, so the icon is null for
    // another reason than for an unknown identifier.
    m_iconValues[QStringLiteral("org.example.Gone")] = m_dir.filePath(QStringLiteral("gone.png"));
    IconCache cache = makeCache();

    EXPECT_FALSE(cache.icon(QStringLiteral("org.example.Editor")).isNull());
    EXPECT_FALSE(cache.icon(QStringLiteral("org.example.Editor")).isNull());
    EXPECT_TRUE(cache.icon(QStringLiteral("org.example.Gone")).isNull());
    EXPECT_TRUE(cache.icon(QStringLiteral("unknown")).isNull());
    EXPECT_TRUE(cache.icon(QStringLiteral("unknown")).isNull());
    EXPECT_TRUE(cache.icon(QString()).isNull());

    EXPECT_EQ(m_lookups.value(QStringLiteral("org.example.Editor")), 1);
    EXPECT_EQ(m_lookups.value(QStringLiteral("org.example.Gone")), 1);
    EXPECT_EQ(m_lookups.value(QStringLiteral("unknown")), 1);
    EXPECT_FALSE(m_lookups.contains(QString())) << "no identifier is never looked up";
}

TEST_F(IconCacheTest, ANewLookupOverDesktopEntriesReplacesTheOldAndWhatItFound)
{
    const QString applications = m_dir.filePath(QStringLiteral("applications"));
    QDir().mkpath(applications);
    // The file's base name is the identifier that the cache is asked for later.
    QFile entry(applications + QStringLiteral("/org.example.Editor.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Editor\nIcon="
        + writeIcon(m_dir.filePath(QStringLiteral("editor.png"))).toUtf8() + "\n");
    // Closing flushes the text to disk before the entries are built from the folder.
    entry.close();
    const DesktopEntries entries({ applications }, QStringLiteral("en_US"));

    IconCache cache = makeCache();
    const QString editor = QStringLiteral("org.example.Editor");
    EXPECT_TRUE(cache.icon(editor).isNull()) << "the table knows no editor";
    cache.setLookup(IconCache::lookupIn(entries));
    EXPECT_FALSE(cache.icon(editor).isNull()) << "the miss was forgotten";
    EXPECT_TRUE(cache.icon(QStringLiteral("org.example.Other")).isNull());
    // With an empty function nothing can be looked up, and the icon found a moment ago has to go
    // as well.
    cache.setLookup({});
    EXPECT_TRUE(cache.icon(editor).isNull());
    // Only the first request reached the table; the later ones went to the replacement lookups.
    EXPECT_EQ(m_lookups.value(editor), 1);
}

TEST_F(IconCacheTest, EntryValuesNameThemeIconsFilesOrPixmaps)
{
    // A hicolor theme and a pixmaps folder of the test's own.
    const QString icons = m_dir.filePath(QStringLiteral("icons"));
    QDir().mkpath(icons + QStringLiteral("/hicolor"));
    QFile index(icons + QStringLiteral("/hicolor/index.theme"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    // Qt takes a folder for a theme only if it has this index, and it searches just the
    // directories listed in it.
    index.write(
        "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nContext=Applications\n"
        "Type=Fixed\n");
    index.close();
    writeIcon(icons + QStringLiteral("/hicolor/48x48/apps/org.example.Themed.png"));
    writeIcon(m_dir.filePath(QStringLiteral("pixmaps/oldapp.png")));
    // Saved before the change because these settings outlast the test and would affect later ones
    // in the process.
    const QStringList previousPaths = QIcon::themeSearchPaths();
    const QString previousTheme = QIcon::themeName();
    const QByteArray previousData = qgetenv("XDG_DATA_HOME");
    QIcon::setThemeSearchPaths({ icons });
    QIcon::setThemeName(QStringLiteral("hicolor"));
    // Makes the test's folder the user's data folder, so that its pixmaps subfolder is the one
    // searched for oldapp, with or without the extension.
    qputenv("XDG_DATA_HOME", m_dir.path().toLocal8Bit());

    EXPECT_FALSE(IconCache::iconForEntryValue(QStringLiteral("org.example.Themed")).isNull());
    EXPECT_FALSE(IconCache::iconForEntryValue(QStringLiteral("oldapp")).isNull());
    EXPECT_FALSE(IconCache::iconForEntryValue(QStringLiteral("oldapp.png")).isNull());
    EXPECT_FALSE(IconCache::iconForEntryValue(m_dir.filePath(QStringLiteral("pixmaps/oldapp.png"))).isNull());
    EXPECT_TRUE(IconCache::iconForEntryValue(QStringLiteral("org.example.Nothing")).isNull());
    EXPECT_TRUE(IconCache::iconForEntryValue(m_dir.filePath(QStringLiteral("nothing.png"))).isNull());

    QIcon::setThemeSearchPaths(previousPaths);
    QIcon::setThemeName(previousTheme);
    qputenv("XDG_DATA_HOME", previousData);
}

TEST(Monogram, LetterAndColourFollowTheName)
{
    struct Row
    {
        const char *name;
        QVariant sourceApp;
        QString letter;
    };
    // An absent source gives a question mark, an empty one no letter. The letter is a whole
    // grapheme: the fox is two UTF-16 units, and the accented e is a base letter and a mark that
    // are upper-cased together.
    const Row rows[] = {
        { "name", QStringLiteral("Firefox"), QStringLiteral("F") },
        { "lower case", QStringLiteral("gedit"), QStringLiteral("G") },
        { "empty", QStringLiteral(""), QString() },
        { "emoji", QStringLiteral("🦊 Fox"), QStringLiteral("🦊") },
        { "combining mark", QStringLiteral("e\u0301clair"), QStringLiteral("E\u0301") },
        { "absent", QVariant(), QStringLiteral("?") },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(AppIconView::monogramLetter(AppIconView::monogramName(row.sourceApp)), row.letter);
    }
    const QColor color = AppIconView::monogramColor(QStringLiteral("Firefox"));
    // The same name has to give the same colour on each call; saturation and value are fixed,
    // which leaves the hue to vary.
    EXPECT_EQ(color, AppIconView::monogramColor(QStringLiteral("Firefox")));
    EXPECT_NEAR(color.hsvSaturationF(), 0.55, 0.01);
    EXPECT_NEAR(color.valueF(), 0.75, 0.01);
    EXPECT_EQ(color.alpha(), 255);
}

TEST(AppIconViewScene, DrawsTheMonogramWithoutAnIcon)
{
    QmlScene scene;
    ASSERT_TRUE(scene.load(R"(
        import QtQuick
        import Quillbox
        AppIconView { objectName: "icon"; width: 40; height: 40; sourceApp: "Writer" })"))
        << scene.errors().toStdString();
    EXPECT_FALSE(scene.item(QStringLiteral("icon"))->property("hasIcon").toBool());
    const QImage image = scene.grab();
    const QColor fill = AppIconView::monogramColor(QStringLiteral("Writer"));
    // Halfway down the left edge, clear of both the rounded corners and the letter in the middle.
    const QColor edge = image.pixelColor(1, 20);
    EXPECT_LT(std::abs(edge.red() - fill.red()) + std::abs(edge.green() - fill.green())
            + std::abs(edge.blue() - fill.blue()),
        8);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black)) << "rounded corner";
    // Text is antialiased and depends on the font, so nearly white pixels are counted in the
    // central 20 × 20 square instead of comparing exact ones.
    int white = 0;
    for (int y = 10; y < 30; ++y) {
        for (int x = 10; x < 30; ++x)
            white += qGray(image.pixel(x, y)) > 230;
    }
    EXPECT_GT(white, 10) << "the letter";
}

}
