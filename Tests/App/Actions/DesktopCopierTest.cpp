/*
 * Checks how a file is copied into a Desktop folder: which name the copy gets, that files already
 * there keep their bytes, which permissions the copy carries, and that a failed copy leaves no
 * file. The tests work on real files in a temporary directory that the fixture owns and that is
 * deleted with it. Sources are written to one subfolder and copied to a sibling one, after which
 * the returned path and the bytes on disk are compared.
 */
#include "DesktopCopier.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

class DesktopCopierTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        desktop = m_dir.filePath(u"Desktop"_s);
        ASSERT_TRUE(QDir().mkpath(desktop));
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath(u"store"_s)));
    }

    QString write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QString source(const QString &name, const QByteArray &bytes = "picture")
    {
        return write(m_dir.filePath(u"store/"_s + name), bytes);
    }
    // A file that cannot be opened reads as empty, so a missing copy shows up as a failed
    // comparison with the expected bytes.
    QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Copies the file as the runner does, from the open source.
    static std::optional<QString> copy(
        const QString &source, const QString &folder, const DesktopCopier::Exists &exists = {})
    {
        QFile from(source);
        EXPECT_TRUE(from.open(QIODevice::ReadOnly));
        return DesktopCopier::copy(from, QFileInfo(source).fileName(), folder, exists);
    }
    // QDir::System makes dangling symbolic links count as well, which QDir::Files alone would
    // leave out.
    QStringList desktopFiles() const
    {
        return QDir(desktop).entryList(QDir::Files | QDir::System, QDir::Name);
    }

    QTemporaryDir m_dir;
    QString desktop;
};

TEST_F(DesktopCopierTest, TakenNamesAreNumberedBeforeTheLastExtension)
{
    struct Row
    {
        const char *name;
        QString file;
        QStringList taken;
        QString saved;
    };
    // Numbering starts at 2 and takes the first free number: with a.png and a 3.png taken, the
    // copy becomes a 2.png.
    const QList<Row> rows {
        { "Free", u"photo.png"_s, {}, u"photo.png"_s },
        { "TwoTaken", u"photo.png"_s, { u"photo.png"_s, u"photo 2.png"_s }, u"photo 3.png"_s },
        { "NoExtension", u"notes"_s, { u"notes"_s }, u"notes 2"_s },
        { "LastExtensionOnly", u"archive.tar.gz"_s, { u"archive.tar.gz"_s }, u"archive.tar 2.gz"_s },
        { "LeadingDotIsNoExtension", u".hidden"_s, { u".hidden"_s }, u".hidden 2"_s },
        { "GapIsNotFilled", u"a.png"_s, { u"a.png"_s, u"a 3.png"_s }, u"a 2.png"_s },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts with an empty Desktop, so only the names in its own taken list can push
        // the number up.
        QDir(desktop).removeRecursively();
        QDir().mkpath(desktop);
        for (const QString &taken : row.taken)
            write(desktop + u'/' + taken, "earlier");
        const std::optional<QString> saved = copy(source(row.file), desktop);
        ASSERT_TRUE(saved);
        EXPECT_EQ(*saved, desktop + u'/' + row.saved);
        EXPECT_EQ(read(*saved), QByteArray("picture"));
        for (const QString &taken : row.taken)
            EXPECT_EQ(read(desktop + u'/' + taken), QByteArray("earlier"));
    }
}

TEST_F(DesktopCopierTest, NameTakenBetweenTheCheckAndTheCopyIsKept)
{
    const QString file = source(u"photo.png"_s);
    write(desktop + u"/photo.png"_s, "appeared meanwhile");
    // A symbolic link to elsewhere is a taken name too; nothing is written through it.
    const QString outside = m_dir.filePath(u"outside"_s);
    // The link's target does not exist, so QFileInfo::exists would be false for this name even
    // though it is in use. With photo.png taken as well, 3 is the first number left.
    ASSERT_TRUE(QFile::link(outside, desktop + u"/photo 2.png"_s));
    // The check saw both names free.
    const std::optional<QString> saved = copy(file, desktop, [](const QString &) { return false; });
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, desktop + u"/photo 3.png"_s);
    EXPECT_EQ(read(desktop + u"/photo.png"_s), QByteArray("appeared meanwhile"));
    EXPECT_FALSE(QFileInfo::exists(outside));
}

TEST_F(DesktopCopierTest, CopyHasTheUsersFileModeNotTheStoresPrivateOne)
{
    const QString file = source(u"private.png"_s);
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // The umask belongs to the whole process, so it is fixed here for a predictable result (0666
    // less 022 is 0644) and put back before an assertion can leave the test early.
    const mode_t before = umask(022);
    const std::optional<QString> saved = copy(file, desktop);
    umask(before);
    ASSERT_TRUE(saved);
    struct stat info;
    ASSERT_EQ(stat(QFile::encodeName(*saved).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(DesktopCopierTest, FailuresLeaveNothingBehind)
{
    // No Desktop folder: it is not created.
    const QString missing = m_dir.filePath(u"NoDesktop"_s);
    EXPECT_FALSE(copy(source(u"a.png"_s), missing));
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_FALSE(copy(source(u"a.png"_s), QString()));
    // A source that fails to read: no partial file on the Desktop.
    QFile unopened(source(u"b.png"_s));
    // Calls the copier directly, because the copy helper would open the source first; reading from
    // a closed QFile fails.
    EXPECT_FALSE(DesktopCopier::copy(unopened, u"b.png"_s, desktop));
    EXPECT_EQ(desktopFiles(), QStringList());
}

}
