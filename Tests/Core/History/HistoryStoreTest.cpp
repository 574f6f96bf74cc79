/*
 * Drives a JSON-backed clip history through its public calls and checks the list it holds in
 * memory and the file it leaves on disk. The usual path builds clips with a helper, adds them to a
 * store over a temporary folder, saves, and then opens a second store on the same path to see what
 * a later run would load. Saving has two routes: save() writes at once and reports success, while
 * saveAsync() schedules a delayed write that flush() brings forward. Tests of the delayed route
 * depend on timing, so they run an event loop between calls instead of sleeping. Files that cannot
 * be decoded, or are not regular files, must survive under another name once the store first
 * writes.
 */
#include "HistoryStore.h"
#include "EventWait.h"
#include "PipeUnblocker.h"
#include "QtPrinters.h"
#include "RegularFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Every call draws a new random id, so two clips with equal content still differ. A test that
// needs the same record later has to keep the returned object. The two nullopt values are the
// source application and its bundle id, which tests set afterwards where they matter.
ClipItem clip(const QString &content, double date, bool pinned = false, ClipType type = ClipType::Text)
{
    return ClipItem { QUuid::createUuid(), type, content, std::nullopt, std::nullopt, date, pinned };
}

// Keeps the list's order, so one comparison with the result checks both which clips are there and
// how they are sorted.
QStringList contents(const QList<ClipItem> &items)
{
    QStringList list;
    for (const ClipItem &item : items)
        list.append(item.content);
    return list;
}

// Shorthand for expected contents. It splits at spaces, so a content that itself holds a space,
// such as "other pinned", needs a QStringList written out instead.
QStringList words(const char *spaceSeparated)
{
    return QString::fromLatin1(spaceSeparated).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// A missing file and an empty one both give an empty array. Tests that care about the difference
// ask QFileInfo::exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed ASSERT returns from this helper alone; the calling test is marked as failed but runs
// on. The bytes are on disk when it returns, since the QFile is closed on leaving the scope.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Keeps the permission bits together with setuid, setgid and sticky. A failed stat gives 0, which
// can never equal the expected 0600, so a missing file fails the comparison as well.
unsigned fileMode(const QString &path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

// Waits inside an event loop so that timers and queued calls of this thread are still delivered. A
// plain sleep would hold them back until after the check that follows.
void spin(std::chrono::milliseconds duration)
{
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

// A tmpfs of a few pages over `path`, in a mount namespace of this thread's own (threads it
// starts later, such as the store's, share it). Needs root.
class TinyDisk
{
public:
    // On success the mount hides whatever `path` held before; on failure error() holds the reason
    // and nothing is mounted. Construct it before the store under test, because a thread started
    // earlier would not share the new namespace.
    explicit TinyDisk(const QString &path)
        : m_path(QFile::encodeName(path))
    {
        // The order matters. unshare gives the thread its own copy of the mount table, and the
        // recursive MS_PRIVATE stops later mounts from spreading back to the rest of the system;
        // only then is the tmpfs mounted. The || stops at the first failure, so errno still
        // belongs to the call that failed. With 4096-byte pages, size=64k leaves room for 16
        // pages.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", m_path.constData(), "tmpfs", 0, "size=64k,mode=0700") != 0)
            m_error = std::strerror(errno);
    }
    ~TinyDisk()
    {
        // An error means that nothing was mounted, so there is nothing to undo. MNT_DETACH takes
        // the mount out of the tree even while a file on it is still open, which lets the
        // temporary folder around it be deleted afterwards.
        if (m_error.empty())
            ::umount2(m_path.constData(), MNT_DETACH);
    }
    // Empty exactly when the tmpfs is mounted; otherwise the system's text for the step that
    // failed.
    const std::string &error() const { return m_error; }

private:
    QByteArray m_path;
    std::string m_error;
};

// Writes to `path` until the disk is full.
void fillDisk(const QString &path)
{
    QFile file(path);
    // Unbuffered, so each write goes straight to the system and a full disk shows as a short or
    // failed write. With QFile's buffer the write could report success before the disk had been
    // asked.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray page(4096, 'x');
    while (file.write(page) == page.size()) { }
}

// googletest builds a new fixture object for each test, so each one starts with its own empty
// folder and no history file.
class HistoryStoreTest : public ::testing::Test
{
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("history.json")); }

    // Loads whatever the file holds at that moment. Several stores may be open on the same path at
    // once; they share nothing but the file, which is how a test looks at the result of another
    // store's save.
    std::unique_ptr<JSONHistoryStore> open(qsizetype cap = 500, std::chrono::milliseconds delay = 100ms) const
    {
        return std::make_unique<JSONHistoryStore>(path(), cap, delay);
    }

    // What a fresh load of the file gives.
    QList<ClipItem> onDisk() const { return open()->items(); }

    // QDir::Files leaves out folders and pipes, so the test that sets such things aside makes its
    // own listing with wider filters.
    QStringList asideFiles() const
    {
        return QDir(m_dir.path()).entryList({ QStringLiteral("history.json.unreadable-*") }, QDir::Files);
    }

    // Deletes the folder with its contents when the fixture is destroyed, after the stores local
    // to the test body are gone.
    QTemporaryDir m_dir;
};

// The clips arrive out of order on purpose. The pinned clips dated 15 and 5 come before the
// unpinned one dated 30, so pinning outranks the date and the date decides only within a group.
TEST_F(HistoryStoreTest, KeepsPinnedFirstThenNewestFirst)
{
    auto store = open();
    store->add(clip(QStringLiteral("old"), 10));
    store->add(clip(QStringLiteral("pinnedOld"), 5, true));
    store->add(clip(QStringLiteral("new"), 30));
    store->add(clip(QStringLiteral("middle"), 20));
    store->add(clip(QStringLiteral("pinnedNew"), 15, true));
    EXPECT_EQ(contents(store->items()), words("pinnedNew pinnedOld new middle old"));
}

// Among equal dates a new clip goes in front, giving "second first". A reload must not apply that
// rule record by record, or the order would flip at every start; it keeps the file's order for
// ties.
TEST_F(HistoryStoreTest, EqualDatesKeepFileOrderAndNewcomerGoesFirst)
{
    {
        auto store = open();
        store->add(clip(QStringLiteral("first"), 7));
        store->add(clip(QStringLiteral("second"), 7));
        ASSERT_EQ(contents(store->items()), words("second first"));
        ASSERT_TRUE(store->save());
    }
    auto store = open();
    EXPECT_EQ(contents(store->items()), words("second first"));
    store->add(clip(QStringLiteral("third"), 7));
    EXPECT_EQ(contents(store->items()), words("third second first"));
}

TEST_F(HistoryStoreTest, LoadSortsIntoListOrderStably)
{
    // Enough records for std::sort to leave insertion sort; few distinct keys, many ties.
    QJsonArray array;
    // i % 3 gives the date and odd i gives the pin, so the 60 records share six keys with ten
    // records each. The file itself mixes all the groups.
    for (int i = 0; i < 60; ++i)
        array.append(clip(QStringLiteral("r%1").arg(i), i % 3, i % 2 == 1).toJson());
    writeFile(path(), QJsonDocument(array).toJson());
    auto store = open();
    EXPECT_FALSE(store->loadFailed());

    // Walks the keys in list order and, within one key, in file order. Pinned with date 2 comes
    // first and gives r5, r11, r17 and so on. A sort that is not stable would disturb the order
    // inside such a run.
    QStringList expected;
    for (const bool pinned : { true, false }) {
        for (int date = 2; date >= 0; --date) {
            for (int i = 0; i < 60; ++i) {
                if (i % 3 == date && (i % 2 == 1) == pinned)
                    expected.append(QStringLiteral("r%1").arg(i));
            }
        }
    }
    EXPECT_EQ(contents(store->items()), expected);
}

// The pinned "hello" dated 10 starts behind "other pinned" dated 20. Copying it again at 40 must
// update that record in place of adding one, and move it to the front of the pinned group.
TEST_F(HistoryStoreTest, MergeKeepsIdAndPinAndTakesDateAndSource)
{
    auto store = open();
    ClipItem original = clip(QStringLiteral("hello"), 10, true);
    original.sourceApp = QStringLiteral("Editor");
    original.bundleID = QStringLiteral("org.example.Editor");
    store->add(original);
    store->add(clip(QStringLiteral("other pinned"), 20, true));
    store->add(clip(QStringLiteral("unpinned"), 50));

    // From a named application without a bundle id: both fields are taken.
    ClipItem again = clip(QStringLiteral("hello"), 40);
    again.sourceApp = QStringLiteral("Terminal");
    // add() returns the clips pushed out by the cap. A merge does not lengthen the list, so
    // nothing is evicted here.
    EXPECT_TRUE(store->add(again).isEmpty());
    ASSERT_EQ(store->items().size(), 3);
    // The new copy was unpinned and had its own id, yet the pin and id of the earlier clip win.
    // The id must last because callers use it to name the clip in remove() and togglePin().
    const ClipItem &merged = store->items().first();
    EXPECT_EQ(merged.id, original.id);
    EXPECT_TRUE(merged.isPinned);
    EXPECT_EQ(merged.createdAt, 40);
    EXPECT_EQ(merged.sourceApp, QStringLiteral("Terminal"));
    // The source application and bundle id are replaced as a pair. Keeping the old bundle id would
    // leave "Terminal" joined to the editor's identifier.
    EXPECT_EQ(merged.bundleID, std::nullopt);

    // Without a source application the earlier one stays.
    store->add(clip(QStringLiteral("hello"), 45));
    EXPECT_EQ(store->items().first().sourceApp, QStringLiteral("Terminal"));
    EXPECT_EQ(store->items().first().createdAt, 45);
    EXPECT_EQ(contents(store->items()),
        (QStringList {
            QStringLiteral("hello"), QStringLiteral("other pinned"), QStringLiteral("unpinned") }));
}

TEST_F(HistoryStoreTest, MergeNeedsSameTypeAndCanonicallyEqualContent)
{
    auto store = open();
    // The same path as a file and as text stays two clips, since the type is part of what makes a
    // duplicate.
    store->add(clip(QStringLiteral("/tmp/report.pdf"), 1, false, ClipType::File));
    store->add(clip(QStringLiteral("/tmp/report.pdf"), 2, false, ClipType::Text));
    EXPECT_EQ(store->items().size(), 2);

    // One word in two spellings: a single code point for the accented letter, then a plain "e"
    // with a combining accent. They merge, so the count goes from 2 to 3 and not to 4.
    store->add(clip(QStringLiteral("caf\u00e9"), 3));
    store->add(clip(QStringLiteral("cafe\u0301"), 4));
    EXPECT_EQ(store->items().size(), 3);
    // QString's == compares code units, so this shows that the earlier spelling is kept while the
    // date moves on to 4.
    EXPECT_EQ(store->items().first().content, QStringLiteral("caf\u00e9"));
    EXPECT_EQ(store->items().first().createdAt, 4);
}

// Plain ASCII text can be canonically equal to text that is not ASCII. A lookup that compares raw
// code units, or skips normalization for ASCII input, would miss these pairs. Both orders of the
// Kelvin pair are tried because the stored clip and the new one may take different paths.
TEST_F(HistoryStoreTest, MergeFindsCanonicallyEqualTextWhateverItsCodePoints)
{
    // U+212A KELVIN SIGN decomposes to a plain "K", U+037E to ";", U+1FEF to "`".
    const struct
    {
        const char *name;
        QString first;
        QString second;
        bool merged;
    } rows[] = {
        { "KelvinThenK", QStringLiteral("5 \u212A"), QStringLiteral("5 K"), true },
        { "KThenKelvin", QStringLiteral("5 K"), QStringLiteral("5 \u212A"), true },
        { "GreekQuestionMark", QStringLiteral("a;"), QStringLiteral("a\u037E"), true },
        { "GraveSingleton", QStringLiteral("\u1FEF x"), QStringLiteral("` x"), true },
        { "PlainTexts", QStringLiteral("5 K"), QStringLiteral("5 k"), false },
        { "AccentIsNotPlain", QStringLiteral("e"), QStringLiteral("\u00e9"), false },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row has a path of its own, so no row sees another's clips. Nothing is written
        // either, as add() by itself schedules no save.
        JSONHistoryStore store(m_dir.filePath(QString::fromLatin1(row.name)), 500, 1s);
        store.add(clip(row.first, 1));
        store.add(clip(row.second, 2));
        EXPECT_EQ(store.items().size(), row.merged ? 1 : 2);
    }
}

// The cap of 500 counts pinned and unpinned clips together, but only unpinned ones may go. With 10
// pinned and 490 unpinned, a new clip makes 501 and the oldest unpinned one leaves. With 501
// pinned, the new clip is the only candidate and is evicted by its own add(), leaving 501.
TEST_F(HistoryStoreTest, CapEvictsOldestUnpinnedOnly)
{
    const struct
    {
        const char *name;
        int pinned;
        int unpinned;
        bool addCopyOfExisting;
        int expectedEvicted;
        qsizetype expectedSize;
    } rows[] = {
        { "FullUnpinnedNewClip", 0, 500, false, 1, 500 },
        { "FullUnpinnedCopyOfExisting", 0, 500, true, 0, 500 },
        { "MixedNewClip", 10, 490, false, 1, 500 },
        { "OverfullPinnedNewClipEvictedAtOnce", 501, 0, false, 1, 501 },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        JSONHistoryStore store(m_dir.filePath(QString::fromLatin1(row.name)), 500, 1s);
        // Pinned clips are the oldest, so a wrong eviction would pick one of them.
        for (int i = 0; i < row.pinned; ++i)
            store.add(clip(QStringLiteral("p%1").arg(i), i, true));
        // Dates run from 1000 upwards, above the highest pinned date of 500 and below the 5000 of
        // the clip added last. That makes u0 the oldest unpinned clip.
        for (int i = 0; i < row.unpinned; ++i)
            store.add(clip(QStringLiteral("u%1").arg(i), 1000 + i));
        // The copy of u0 merges into the existing clip, so the list stays at 500 and nothing has
        // to leave. Evicting before looking for a duplicate would lose a clip for no reason.
        const ClipItem added
            = row.addCopyOfExisting ? clip(QStringLiteral("u0"), 5000) : clip(QStringLiteral("new"), 5000);
        const QList<ClipItem> evicted = store.add(added);
        ASSERT_EQ(evicted.size(), row.expectedEvicted);
        EXPECT_EQ(store.items().size(), row.expectedSize);
        // value(0) gives a default clip when the eviction list is empty, where first() would not
        // be allowed.
        for (const ClipItem &item : store.items())
            EXPECT_TRUE(item.isPinned || item.content != evicted.value(0).content);
        if (row.expectedEvicted == 1) {
            EXPECT_FALSE(evicted.first().isPinned);
            EXPECT_EQ(
                evicted.first().content, row.unpinned > 0 ? QStringLiteral("u0") : QStringLiteral("new"));
        }
    }
}

// Loading never trims; the cap is applied by the next add(). The 600 loaded clips plus one make
// 601, so 101 must go to reach 500. They come back oldest first, c0 to c100.
TEST_F(HistoryStoreTest, OverlongFileLoadsWholeAndNextAddTrims)
{
    QJsonArray array;
    for (int i = 0; i < 600; ++i)
        array.append(clip(QStringLiteral("c%1").arg(i), i).toJson());
    writeFile(path(), QJsonDocument(array).toJson(QJsonDocument::Compact));

    auto store = open();
    EXPECT_EQ(store->items().size(), 600);
    const QList<ClipItem> evicted = store->add(clip(QStringLiteral("new"), 1000));
    ASSERT_EQ(evicted.size(), 101);
    EXPECT_EQ(evicted.first().content, QStringLiteral("c0"));
    EXPECT_EQ(evicted.last().content, QStringLiteral("c100"));
    EXPECT_EQ(store->items().size(), 500);

    // Pinned clips beyond the cap all stay.
    QJsonArray pinned;
    for (int i = 0; i < 502; ++i)
        pinned.append(clip(QStringLiteral("p%1").arg(i), i, true).toJson());
    // Replaces the file beneath the store that is still open. That store has no save scheduled, so
    // it does not overwrite the new content.
    writeFile(path(), QJsonDocument(pinned).toJson());
    EXPECT_EQ(open()->items().size(), 502);
}

// Toggling keeps the clip's date and changes only its group. Unpinned, the clip dated 40 lands
// between u50 and u30; pinned, u10 goes to the front although it is the oldest. An unknown id
// changes nothing.
TEST_F(HistoryStoreTest, TogglePinMovesIntoOtherGroupByDate)
{
    auto store = open();
    const ClipItem newestPinned = clip(QStringLiteral("pinned"), 40, true);
    store->add(newestPinned);
    store->add(clip(QStringLiteral("u50"), 50));
    store->add(clip(QStringLiteral("u30"), 30));
    const ClipItem old = clip(QStringLiteral("u10"), 10);
    store->add(old);

    store->togglePin(newestPinned.id);
    EXPECT_EQ(contents(store->items()), words("u50 pinned u30 u10"));
    store->togglePin(old.id);
    EXPECT_EQ(contents(store->items()), words("u10 u50 pinned u30"));
    store->togglePin(QUuid::createUuid());
    EXPECT_EQ(contents(store->items()), words("u10 u50 pinned u30"));
}

TEST_F(HistoryStoreTest, RemoveAndRemoveAll)
{
    auto store = open();
    const ClipItem a = clip(QStringLiteral("a"), 1);
    store->add(a);
    store->add(clip(QStringLiteral("b"), 2, true));
    store->add(clip(QStringLiteral("c"), 3));
    store->add(clip(QStringLiteral("d"), 4, true));
    store->add(clip(QStringLiteral("e"), 5));

    // An unknown id gives nullopt and leaves the list alone.
    EXPECT_EQ(store->remove(QUuid::createUuid()), std::nullopt);
    const std::optional<ClipItem> removed = store->remove(a.id);
    ASSERT_TRUE(removed);
    EXPECT_EQ(*removed, a);

    // true spares the pinned clips and false takes them as well. Both calls return what they
    // removed, in list order.
    EXPECT_EQ(contents(store->removeAll(true)), words("e c"));
    EXPECT_EQ(contents(store->items()), words("d b"));
    EXPECT_EQ(contents(store->removeAll(false)), words("d b"));
    EXPECT_TRUE(store->items().isEmpty());
}

// The dates cover forms that number formatting tends to damage: many significant digits, a
// fraction without an exact binary form, a small negative value with an exponent and a large whole
// number. The text mixes a character beyond 16 bits with quotes and a backslash.
TEST_F(HistoryStoreTest, SavedFileRoundTrips)
{
    auto store = open();
    ClipItem first
        = clip(QStringLiteral("/home/user/images/ab.png"), 787654321.123456789, false, ClipType::Image);
    first.sourceApp = QStringLiteral("Viewer");
    first.bundleID = QStringLiteral("org.example.Viewer");
    store->add(first);
    store->add(clip(QStringLiteral("tiny"), 0.1, true));
    store->add(clip(QStringLiteral("unicode \u00e9\U0001F600 \"quoted\" \\"), -1.0e-7));
    store->add(clip(QStringLiteral("whole"), 1.0e15));
    ASSERT_TRUE(store->save());

    const QList<ClipItem> loaded = onDisk();
    EXPECT_EQ(loaded, store->items());
    // Index 2 is the image clip: the pinned "tiny" comes first, then "whole" with the largest
    // date. The exact comparison is intended, as a rounded date could change the order after a
    // reload.
    EXPECT_EQ(loaded.value(2).createdAt, 787654321.123456789);
}

// Pins the file format byte by byte: keys in alphabetical order, no spaces between tokens, slashes
// escaped, the id in upper case without braces, a whole date without a decimal point, and absent
// source fields left out instead of written as null.
TEST_F(HistoryStoreTest, FileIsCompactWithEscapedSlashes)
{
    auto store = open();
    const ClipItem file = clip(QStringLiteral("/home/user/a b/c.txt"), 1, false, ClipType::File);
    store->add(file);
    ASSERT_TRUE(store->save());
    const QByteArray expected = R"([{"content":"\/home\/user\/a b\/c.txt","createdAt":1,"id":")"
        + file.id.toString(QUuid::WithoutBraces).toUpper().toLatin1()
        + R"(","isPinned":false,"type":"file"}])";
    EXPECT_EQ(readFile(path()), expected);
}

TEST_F(HistoryStoreTest, FileIsReadableByUserAlone)
{
    // An existing file readable by others is tightened by the next write too.
    writeFile(path(), "[]");
    ASSERT_TRUE(QFile::setPermissions(
        path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    auto store = open();
    store->add(clip(QStringLiteral("secret-ish"), 1));
    ASSERT_TRUE(store->save());
    EXPECT_EQ(fileMode(path()), 0600u);

    // With the file gone, the scheduled route has to create it from nothing, so the mode cannot
    // simply carry over from the write before.
    QFile::remove(path());
    store->saveAsync();
    store->flush();
    EXPECT_EQ(fileMode(path()), 0600u);
}

// No file is the normal state of a first run and does not count as a failed load. A file that
// exists but has zero bytes does, as the "Empty" row of the next test shows.
TEST_F(HistoryStoreTest, MissingFileLoadsEmpty)
{
    auto store = open();
    EXPECT_TRUE(store->items().isEmpty());
    EXPECT_FALSE(store->loadFailed());
}

// One bad record makes the whole file undecodable, even after a good one. Loading just the good
// part would let the next save erase the rest for good.
TEST_F(HistoryStoreTest, UndecodableFileLoadsEmptyAndIsKeptAside)
{
    // Each variant breaks a single rule: the pin must be a real boolean and not 1, it must be
    // present, and type names are case-sensitive, so "Text" is not "text".
    QJsonObject badPin = clip(QStringLiteral("bad"), 2).toJson();
    badPin.insert(QLatin1String("isPinned"), 1);
    QJsonObject noPin = clip(QStringLiteral("bad"), 2).toJson();
    noPin.remove(QLatin1String("isPinned"));
    QJsonObject badType = clip(QStringLiteral("bad"), 2).toJson();
    badType.insert(QLatin1String("type"), QStringLiteral("Text"));
    const auto withRecord = [&](const QJsonObject &record) {
        return QJsonDocument(QJsonArray { clip(QStringLiteral("ok"), 1).toJson(), record }).toJson();
    };
    const struct
    {
        const char *name;
        QByteArray bytes;
    } rows[] = {
        { "NotJson", "[{\"id\":" },
        { "NotAnArray", "{\"items\":[]}" },
        { "Empty", "" },
        { "NumberForIsPinned", withRecord(badPin) },
        { "MissingIsPinned", withRecord(noPin) },
        { "UnknownType", withRecord(badType) },
        { "NotAnObject", QJsonDocument(QJsonArray { clip(QStringLiteral("ok"), 1).toJson(), 42 }).toJson() },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The name set aside has a resolution of one second, so files left by an earlier row could
        // clash with this row's or spoil the count.
        for (const QString &name : asideFiles())
            QFile::remove(m_dir.filePath(name));
        writeFile(path(), row.bytes);
        // Worked out before the store writes, because the name carries the modification time of
        // the unreadable file, which can no longer be read from this path once the history is
        // replaced.
        const QString expectedAside = QStringLiteral("history.json.unreadable-")
            + QFileInfo(path()).lastModified().toString(QStringLiteral("yyyyMMdd-HHmmss"));

        auto store = open();
        EXPECT_TRUE(store->items().isEmpty());
        EXPECT_TRUE(store->loadFailed());
        // Untouched until the first write.
        EXPECT_EQ(readFile(path()), row.bytes);
        EXPECT_TRUE(asideFiles().isEmpty());

        store->add(clip(QStringLiteral("fresh"), 3));
        ASSERT_TRUE(store->save());
        EXPECT_EQ(asideFiles(), QStringList { expectedAside });
        EXPECT_EQ(readFile(m_dir.filePath(expectedAside)), row.bytes);
        EXPECT_EQ(contents(onDisk()), QStringList { QStringLiteral("fresh") });

        // Kept aside once; later writes just replace the history.
        ASSERT_TRUE(store->save());
        EXPECT_EQ(asideFiles().size(), 1);
    }
}

// The load reads records faster than through QJsonObject; whatever a record holds, it must
// decode exactly as ClipItem::fromJson decodes the QJsonDocument parse.
TEST_F(HistoryStoreTest, LoadDecodesRecordsAsClipItemDoes)
{
    // A valid id and a valid remainder, so that most rows vary one field and keep the others
    // correct.
    const QByteArray id = "\"id\":\"6F9619FF-8B86-D011-B42D-00C04FC964FF\"";
    const QByteArray rest = "\"type\":\"text\",\"content\":\"x\",\"createdAt\":1.5,\"isPinned\":false";
    const struct
    {
        const char *name;
        QByteArray record;
    } rows[] = {
        { "Plain", "{" + id + "," + rest + "}" },
        { "LowerCaseId", "{\"id\":\"6f9619ff-8b86-d011-b42d-00c04fc964ff\"," + rest + "}" },
        { "BracedId", "{\"id\":\"{6F9619FF-8B86-D011-B42D-00C04FC964FF}\"," + rest + "}" },
        { "NilId", "{\"id\":\"00000000-0000-0000-0000-000000000000\"," + rest + "}" },
        { "BadId", "{\"id\":\"6F9619FF-8B86-D011-B42D-00C04FC964FG\"," + rest + "}" },
        { "NumberId", "{\"id\":7," + rest + "}" },
        { "SourceAndBundle", "{" + id + "," + rest + ",\"sourceApp\":\"Ed\",\"bundleID\":\"org.ed\"}" },
        { "NullSource", "{" + id + "," + rest + ",\"sourceApp\":null}" },
        { "NumberSource", "{" + id + "," + rest + ",\"bundleID\":3}" },
        { "ExtraKeys", "{" + id + "," + rest + ",\"extra\":[1,{\"a\":null}]}" },
        { "RepeatedKeyLastCounts", "{" + id + "," + rest + ",\"content\":\"second\"}" },
        { "IntegerDate",
            "{" + id + ",\"type\":\"code\",\"content\":\"x\",\"createdAt\":12,\"isPinned\":true}" },
        { "StringDate",
            "{" + id + ",\"type\":\"code\",\"content\":\"x\",\"createdAt\":\"12\",\"isPinned\":true}" },
        { "NullContent",
            "{" + id + ",\"type\":\"code\",\"content\":null,\"createdAt\":1,\"isPinned\":true}" },
        { "MissingType", "{" + id + ",\"content\":\"x\",\"createdAt\":1,\"isPinned\":true}" },
        { "EscapesInContent",
            "{" + id
                + ",\"type\":\"text\",\"content\":\"a\\n\\t\\u00e9\\ud83d\\ude00\\/"
                  "\\u0000\",\"createdAt\":1,\"isPinned\":false}" },
        { "LoneSurrogateEscape",
            "{" + id + ",\"type\":\"text\",\"content\":\"a\\ud800b\",\"createdAt\":1,\"isPinned\":false}" },
        { "RawTabInContent",
            "{" + id + ",\"type\":\"text\",\"content\":\"a\tb\",\"createdAt\":1,\"isPinned\":false}" },
        { "InvalidUtf8",
            "{" + id + ",\"type\":\"text\",\"content\":\"a\xff\",\"createdAt\":1,\"isPinned\":false}" },
        { "NotAnObject", "[]" },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The record is wrapped in an array because that is the outer form of a history file.
        const QByteArray file = "[" + row.record + "]";
        writeFile(path(), file);

        // The expected result comes from the reference decoder at run time and is not written into
        // the table. It stays empty if the text does not parse, the element is no object or
        // fromJson refuses it, and the load must then fail too.
        std::optional<ClipItem> expected;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(file, &error);
        if (error.error == QJsonParseError::NoError && document.array().first().isObject())
            expected = ClipItem::fromJson(document.array().first().toObject());

        auto store = open();
        EXPECT_EQ(store->loadFailed(), !expected);
        if (expected) {
            ASSERT_EQ(store->items().size(), 1);
            EXPECT_EQ(store->items().first(), *expected);
            // Compares the exact code units of the text, so a difference in normalization shows
            // even if comparing whole clips would accept it.
            EXPECT_EQ(store->items().first().content, expected->content);
        }
    }
}

// A lone surrogate has no valid UTF-8 form. Encoding it directly would put a replacement character
// in its place, and the reloaded clip would differ from the one in memory.
TEST_F(HistoryStoreTest, LoneSurrogateRoundTrips)
{
    auto store = open();
    store->add(clip(QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"), 1));
    ASSERT_TRUE(store->save());
    auto loaded = open();
    EXPECT_FALSE(loaded->loadFailed());
    EXPECT_EQ(loaded->items(), store->items());
}

// save() is covered above; these are the routes through the delayed write. Each must move the
// unreadable file away before putting the new history in its place.
TEST_F(HistoryStoreTest, UnreadableFileIsKeptAsideByEveryWritePath)
{
    const struct
    {
        const char *name;
        std::function<void(JSONHistoryStore &)> write;
    } rows[] = {
        { "BackgroundSave", [](JSONHistoryStore &store) { store.saveAsync(); } },
        { "Flush",
            [](JSONHistoryStore &store) {
                store.saveAsync();
                store.flush();
            } },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        for (const QString &name : asideFiles())
            QFile::remove(m_dir.filePath(name));
        writeFile(path(), "garbage");
        auto store = open();
        ASSERT_TRUE(store->loadFailed());
        store->add(clip(QStringLiteral("fresh"), 3));
        row.write(*store);
        // saveAsync() returns before anything is written, so the background row has to wait here.
        // After flush() the condition already holds.
        ASSERT_TRUE(processUntil([&] { return readFile(path()) != "garbage"; }, 5000));
        ASSERT_EQ(asideFiles().size(), 1);
        EXPECT_EQ(readFile(m_dir.filePath(asideFiles().first())), "garbage");
        EXPECT_EQ(contents(onDisk()), QStringList { QStringLiteral("fresh") });
    }
}

// Opening and closing alone must not touch the file. Without a change there is no scheduled save,
// so flush() has nothing to do and the next start reports the same failure again.
TEST_F(HistoryStoreTest, UnreadableFileSurvivesARunWithoutChanges)
{
    writeFile(path(), "garbage");
    {
        auto store = open();
        store->flush();
    }
    EXPECT_EQ(readFile(path()), "garbage");
    EXPECT_TRUE(asideFiles().isEmpty());
    EXPECT_TRUE(open()->loadFailed());
}

// Each saveAsync() call restarts the delay and takes a new snapshot. The third call comes about
// 240 ms after the first, past the 200 ms delay, so a file at that point would mean that an
// earlier save had not been replaced.
TEST_F(HistoryStoreTest, SaveAsyncWritesOnceAfterTheLastCall)
{
    auto store = open(500, 200ms);
    store->add(clip(QStringLiteral("a"), 1));
    store->saveAsync();
    spin(120ms);
    store->add(clip(QStringLiteral("b"), 2));
    store->saveAsync();
    spin(120ms);
    store->add(clip(QStringLiteral("c"), 3));
    store->saveAsync();
    // More than one delay after the first call: only a save that was not replaced could have run.
    EXPECT_FALSE(QFileInfo::exists(path()));
    // Changed after the last call: not part of the snapshot.
    store->add(clip(QStringLiteral("d"), 4));

    ASSERT_TRUE(processUntil([&] { return QFileInfo::exists(path()); }, 5000));
    EXPECT_EQ(contents(onDisk()), words("c b a"));
    // Still true although the scheduled write has reached the disk: the clip "d" came after the
    // snapshot and is not saved yet.
    EXPECT_TRUE(store->hasPendingSave());
}

TEST_F(HistoryStoreTest, FlushWritesAtOnceAndCancelsTheScheduledSave)
{
    auto store = open(500, 100ms);
    store->add(clip(QStringLiteral("a"), 1));
    store->saveAsync();
    store->add(clip(QStringLiteral("b"), 2));
    // flush() writes the list as it is now, not the snapshot taken by saveAsync(), so "b" is
    // included.
    store->flush();
    EXPECT_FALSE(store->hasPendingSave());
    EXPECT_EQ(contents(onDisk()), words("b a"));

    // The cancelled save (which held only "a") never runs.
    QFile::remove(path());
    // Three times the delay, with the file removed first. A save that had not been cancelled would
    // create it again.
    spin(300ms);
    EXPECT_FALSE(QFileInfo::exists(path()));
}

TEST_F(HistoryStoreTest, FlushWritesWhenTheScheduledSaveAlreadyRan)
{
    auto store = open(500, 50ms);
    store->add(clip(QStringLiteral("a"), 1));
    store->saveAsync();
    ASSERT_TRUE(processUntil([&] { return QFileInfo::exists(path()); }, 5000));
    store->add(clip(QStringLiteral("b"), 2));
    // No saveAsync() followed the adding of "b". The write still happens, so a background save
    // that has finished does not turn a later flush() into a no-op.
    store->flush();
    EXPECT_EQ(contents(onDisk()), words("b a"));
}

// Changing the list does not schedule a save by itself. A caller that wants a change on disk has
// to call saveAsync() or save().
TEST_F(HistoryStoreTest, FlushWithoutScheduledSaveWritesNothing)
{
    auto store = open();
    store->add(clip(QStringLiteral("a"), 1));
    store->flush();
    EXPECT_FALSE(QFileInfo::exists(path()));
}

TEST_F(HistoryStoreTest, SteadyChangesDoNotPutTheSaveOffForEver)
{
    // The fourth argument limits how long repeated calls may postpone a save. A change every 120
    // ms keeps restarting the 200 ms delay, so only the 500 ms limit can bring about a write.
    // Twelve rounds last about 1.4 s, which leaves ample room.
    auto store = std::make_unique<JSONHistoryStore>(path(), 500, 200ms, 500ms);
    // Each change comes before the delay since the one before has passed.
    for (int i = 0; i < 12 && !QFileInfo::exists(path()); ++i) {
        store->add(clip(QStringLiteral("copy %1").arg(i), i));
        store->saveAsync();
        spin(120ms);
    }
    EXPECT_TRUE(QFileInfo::exists(path())) << "no save while the changes went on";
    EXPECT_FALSE(onDisk().isEmpty());
}

TEST_F(HistoryStoreTest, FullDiskKeepsTheOldFileAndTheNextSaveWritesEverything)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a tiny tmpfs needs root (the tests run as root on CI)";
    const QString disk = m_dir.filePath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    // Declared before the store, so the store's threads start inside the new namespace and the
    // store is destroyed before the disk is unmounted.
    const TinyDisk tinyDisk(disk);
    if (!tinyDisk.error().empty())
        GTEST_SKIP() << "cannot mount a tmpfs here: " << tinyDisk.error();
    const QString file = disk + QStringLiteral("/history.json");
    const QString filler = disk + QStringLiteral("/filler");

    auto store = std::make_unique<JSONHistoryStore>(file, 500, 50ms);
    store->add(clip(QStringLiteral("first"), 1));
    store->add(clip(QStringLiteral("second"), 2));
    ASSERT_TRUE(store->save());
    const QByteArray before = readFile(file);
    // Takes up all the remaining space after the first good save, so a new version of the file has
    // nowhere to go.
    fillDisk(filler);
    store->add(clip(QStringLiteral("third"), 3));

    // Only save() returns a result. For the other two routes the failure shows solely in the
    // unchanged file, which is checked after each row.
    const struct
    {
        const char *name;
        std::function<void()> save;
    } rows[] = {
        { "Save", [&] { EXPECT_FALSE(store->save()); } },
        { "BackgroundSave",
            [&] {
                store->saveAsync();
                // Six times the 50 ms delay, so the background attempt has run and failed before
                // the file is compared.
                spin(300ms);
            } },
        { "FinalWrite",
            [&] {
                store->saveAsync();
                store->flush();
            } },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        row.save();
        EXPECT_EQ(readFile(file), before);
        // No temporary file is left to fill the disk further.
        EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden),
            (QStringList { QStringLiteral("filler"), QStringLiteral("history.json") }));
    }

    // With space again, one ordinary save must bring the file up to date. "third" was part of
    // three failed attempts and must not have been dropped or marked as saved.
    ASSERT_TRUE(QFile::remove(filler));
    store->saveAsync();
    store->flush();
    EXPECT_EQ(contents(JSONHistoryStore(file, 500, 1s).items()), words("third second first"));
}

// Only a regular file is read; a pipe, a device, a folder or a file beyond any real history is
// unreadable: the history starts empty and the thing is kept aside (moved, not copied) at the
// first write.
TEST_F(HistoryStoreTest, AnythingButARegularFileIsUnreadableAndKeptAside)
{
    // isDir() follows links, so a link is checked for separately and removed as a link, never by
    // emptying the folder it points to. A missing path is harmless, since the result is ignored.
    const auto removeAll = [](const QString &p) {
        const QFileInfo info(p);
        info.isDir() && !info.isSymLink() ? QDir(p).removeRecursively() : QFile::remove(p);
    };
    // Each kind breaks a simple read in its own way: opening a pipe for reading blocks until a
    // writer comes, /dev/zero never ends, a folder has no bytes to read, and the last file is one
    // byte over the limit.
    const struct
    {
        const char *name;
        std::function<bool(const QString &)> make;
        // What the file kept aside is (not following links).
        std::function<bool(const struct stat &)> keptAsideIs;
    } rows[] = {
        { "NamedPipe", [](const QString &p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; },
            [](const struct stat &info) { return S_ISFIFO(info.st_mode); } },
        { "LinkToADevice", [](const QString &p) { return QFile::link(QStringLiteral("/dev/zero"), p); },
            [](const struct stat &info) { return S_ISLNK(info.st_mode); } },
        { "Folder", [](const QString &p) { return QDir().mkdir(p); },
            [](const struct stat &info) { return S_ISDIR(info.st_mode); } },
        { "BeyondTheSizeBound",
            [](const QString &p) {
                // Sparse: takes no space.
                QFile file(p);
                return file.open(QIODevice::WriteOnly) && file.resize(RegularFiles::historyLimit + 1);
            },
            [](const struct stat &info) { return info.st_size == RegularFiles::historyLimit + 1; } },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        for (const QString &name : asideFiles())
            removeAll(m_dir.filePath(name));
        removeAll(path());
        ASSERT_TRUE(row.make(path()));

        // Set up before the load, because a store that opened the pipe in the ordinary way would
        // hang the test. If finish() returns true, the load did wait, and the row fails with that
        // message.
        PipeUnblocker unblocker(path());
        auto store = open();
        EXPECT_FALSE(unblocker.finish()) << "the load waited for a writer";
        EXPECT_TRUE(store->loadFailed());
        EXPECT_TRUE(store->items().isEmpty());

        store->add(clip(QStringLiteral("fresh"), 3));
        ASSERT_TRUE(store->save());
        // Asks for more than asideFiles() does: QDir::System is needed to list a pipe, and
        // AllEntries to list a folder.
        const QStringList aside = QDir(m_dir.path())
                                      .entryList({ QStringLiteral("history.json.unreadable-*") },
                                          QDir::AllEntries | QDir::System | QDir::Hidden);
        ASSERT_EQ(aside.size(), 1);
        struct stat info = {};
        // lstat looks at the link itself. stat would follow it to the device and could not show
        // that the link was moved.
        ASSERT_EQ(::lstat(QFile::encodeName(m_dir.filePath(aside.first())).constData(), &info), 0);
        EXPECT_TRUE(row.keptAsideIs(info));
        EXPECT_EQ(contents(onDisk()), QStringList { QStringLiteral("fresh") });
        // Removed here because asideFiles(), used at the start of the next row, lists neither
        // folders nor pipes.
        removeAll(m_dir.filePath(aside.first()));
    }
}

// Ids must be unique, or remove() and togglePin() could hit the wrong clip. The first record in
// the file with a given id keeps it and later ones get new ids, so all the content survives.
TEST_F(HistoryStoreTest, ARepeatedIdIsReplacedAtLoadAndNoRecordIsDropped)
{
    const ClipItem first = clip(QStringLiteral("first"), 3);
    ClipItem second = clip(QStringLiteral("second"), 2);
    ClipItem third = clip(QStringLiteral("third"), 1);
    second.id = third.id = first.id;
    const ClipItem other = clip(QStringLiteral("other"), 4);
    // The file's order, not the list's, decides which record keeps the id.
    writeFile(path(),
        QJsonDocument(QJsonArray { third.toJson(), other.toJson(), first.toJson(), second.toJson() })
            .toJson());

    auto store = open();
    ASSERT_FALSE(store->loadFailed());
    EXPECT_EQ(contents(store->items()), words("other first second third"));
    QSet<QUuid> ids;
    for (const ClipItem &item : store->items())
        ids.insert(item.id);
    EXPECT_EQ(ids.size(), 4);
    // "third" stands first in the file and so keeps the shared id, although its date of 1 puts it
    // last in the list. "other" had no clash and keeps its own id.
    EXPECT_EQ(store->items().at(3).id, first.id);
    EXPECT_EQ(store->items().at(0).id, other.id);

    // Looking up the shared id now finds exactly one clip, and "first" and "second" remain under
    // their new ids.
    EXPECT_EQ(store->remove(first.id)->content, QStringLiteral("third"));
    EXPECT_EQ(contents(store->items()), words("other first second"));
}

TEST_F(HistoryStoreTest, SaveReportsFailure)
{
    // The parent folder does not exist and save() does not create it, so the write fails and the
    // reason is put into `error`.
    JSONHistoryStore missingFolder(m_dir.filePath(QStringLiteral("missing/history.json")), 500, 1s);
    missingFolder.add(clip(QStringLiteral("a"), 1));
    QString error;
    EXPECT_FALSE(missingFolder.save(&error));
    EXPECT_FALSE(error.isEmpty());

    // A date QJsonDocument cannot write would make the whole file unloadable.
    auto store = open();
    // add() accepts the value, so the refusal has to come from save(). It must happen before any
    // file is created, as the last check shows.
    store->add(clip(QStringLiteral("a"), std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(store->save(&error));
    EXPECT_FALSE(QFileInfo::exists(path()));
}

}
