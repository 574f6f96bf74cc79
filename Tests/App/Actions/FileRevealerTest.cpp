// The file manager's D-Bus interface on a private session bus of the test's own.

#include "FileRevealer.h"
#include "EventWait.h"
#include "PrivateBus.h"
#include "QtPrinters.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// What a file manager offers on the bus; records the calls it receives.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QList<std::pair<QStringList, QString>> calls;

public Q_SLOTS:
    // The slot's name and parameter types become the D-Bus method, so they must match the call the
    // client makes: a string list, then a string.
    void ShowItems(const QStringList &uris, const QString &startupId) { calls.append({ uris, startupId }); }
};

class FileRevealerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_bus.start());
        // Held by pointer because QDBusConnection has no default constructor and the connection
        // can be made only after the bus has started.
        client = std::make_unique<QDBusConnection>(m_bus.connect(u"revealer-client"_s));
        ASSERT_TRUE(client->isConnected());
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath(u"My Folder"_s)));
        // The space and the # make the URI encoding matter: unescaped, the # would begin a
        // fragment and cut the name to "a b". Encoded, the name is a%20b%231.png.
        file = m_dir.filePath(u"My Folder/a b#1.png"_s);
    }

    void TearDown() override
    {
        m_bus.stop();
    }

    // The fake file manager on the bus, under the freedesktop name.
    void offerFileManager()
    {
        QDBusConnection manager = m_bus.connect(u"revealer-manager"_s);
        // The object is registered before the service name, so whoever sees the name can already
        // reach it. ExportAllSlots is needed because ShowItems is not marked scriptable.
        ASSERT_TRUE(manager.registerObject(
            u"/org/freedesktop/FileManager1"_s, &fileManager, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(manager.registerService(u"org.freedesktop.FileManager1"_s));
    }

    FakeFileManager fileManager;
    std::unique_ptr<QDBusConnection> client;
    QList<QUrl> openedFolders;
    QString file;

    FileRevealer::OpenFolder recordFolders()
    {
        return [this](const QUrl &folder) { openedFolders.append(folder); };
    }
    QString folderPath() const { return m_dir.filePath(u"My Folder"_s); }

private:
    QTemporaryDir m_dir;
    PrivateBus m_bus;
};

TEST_F(FileRevealerTest, FileManagerShowsTheFileByItsUri)
{
    // A failed ASSERT inside the helper returns only from the helper; this wrapper ends the test
    // too.
    ASSERT_NO_FATAL_FAILURE(offerFileManager());
    FileRevealer revealer(*client, recordFolders());
    revealer.reveal(file);
    ASSERT_TRUE(processUntil([&] { return !fileManager.calls.isEmpty(); }, 5000));
    EXPECT_EQ(fileManager.calls.first().first,
        QStringList { QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) });
    EXPECT_EQ(fileManager.calls.first().second, QString());
    // The condition never holds, so events keep being handled for the whole 100 ms, giving a
    // mistaken folder opening time to show up.
    processUntil([] { return false; }, 100);
    EXPECT_TRUE(openedFolders.isEmpty());
}

TEST_F(FileRevealerTest, WithoutAFileManagerTheFolderOpensNeverTheFile)
{
    FileRevealer revealer(*client, recordFolders());
    revealer.reveal(file);
    EXPECT_TRUE(openedFolders.isEmpty()) << "the call is asynchronous";
    ASSERT_TRUE(processUntil([&] { return !openedFolders.isEmpty(); }, 5000));
    EXPECT_EQ(openedFolders, QList<QUrl> { QUrl::fromLocalFile(folderPath()) });

    // No bus at all: the folder at once.
    openedFolders.clear();
    // A name under which no connection was registered gives a disconnected QDBusConnection, so
    // there is no reply to wait for and the folder is expected before any events are processed.
    FileRevealer offline(QDBusConnection(u"not-connected"_s), recordFolders());
    offline.reveal(file);
    EXPECT_EQ(openedFolders, QList<QUrl> { QUrl::fromLocalFile(folderPath()) });

    // A "folder" that is a file is not opened.
    openedFolders.clear();
    offline.reveal(file + u"/inside"_s);
    EXPECT_TRUE(openedFolders.isEmpty());
}

}

#include "FileRevealerTest.moc"
