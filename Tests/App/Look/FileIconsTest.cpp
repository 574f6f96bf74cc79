// File icons through the desktop's icon theme, by the type a file's name gives, and none where the
// theme has none (the views then draw their own glyph).
#include "FileIcons.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(FileIcons, FromTheThemeByTheNamesTypeElseNone)
{
    QTemporaryDir themes;
    ASSERT_TRUE(themes.isValid());
    const QDir theme(themes.filePath(u"plain"_s));
    ASSERT_TRUE(theme.mkpath(u"48x48/mimetypes"_s));
    ASSERT_TRUE(theme.mkpath(u"48x48/places"_s));
    QFile index(theme.filePath(u"index.theme"_s));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=plain\nDirectories=48x48/mimetypes,48x48/places\n\n"
                "[48x48/mimetypes]\nSize=48\nContext=MimeTypes\n\n[48x48/places]\nSize=48\nContext=Places\n");
    index.close();
    QImage icon(48, 48, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    // The PDF type has an icon of its own; a folder has only the generic one.
    ASSERT_TRUE(icon.save(theme.filePath(u"48x48/mimetypes/application-pdf.png"_s)));
    ASSERT_TRUE(icon.save(theme.filePath(u"48x48/places/folder.png"_s)));
    // The test's private data folders hold no MIME database; the system's is read for this test.
    const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString themeName = QIcon::themeName();
    QIcon::setThemeSearchPaths({ themes.path() });
    QIcon::setThemeName(u"plain"_s);

    EXPECT_EQ(FileIcons::iconNames(u"/nowhere/Report.PDF"_s, false).first(), u"application-pdf"_s);
    EXPECT_FALSE(FileIcons::icon(u"/nowhere/Report.PDF"_s, false).isNull()) << "no file is read";
    EXPECT_EQ(FileIcons::iconNames(u"/home/sam/Photos"_s, true),
        QStringList({ u"inode-directory"_s, u"folder"_s }));
    EXPECT_FALSE(FileIcons::icon(u"/home/sam/Photos"_s, true).isNull());
    EXPECT_TRUE(FileIcons::icon(u"/home/sam/notes.txt"_s, false).isNull());

    QIcon::setThemeSearchPaths(searchPaths);
    QIcon::setThemeName(themeName);
    qputenv("XDG_DATA_DIRS", dataDirs);
}
