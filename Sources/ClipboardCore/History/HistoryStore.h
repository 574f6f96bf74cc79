#pragma once

#include "ClipItem.h"
#include "SaveSchedule.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>
#include <QUuid>
#include <chrono>
#include <optional>

// The history in list order (pinned first, then newest first) and its file.
//
// Used from the GUI thread only. Background saves work on a copy of the list and run one at a
// time on the store's own single-thread pool; the debounce timer lives on the GUI thread, so a
// burst of changes costs one write, `saveDelay` after the last change, and no change waits more
// than `maxSaveWait` however busy the clipboard is. Every write is atomic (QSaveFile), replaces the
// old file only when every step of writing it succeeded, and leaves the file readable by the user
// alone.
class JSONHistoryStore final
{
public:
    // Loads `filePath` at once. A missing file gives an empty history; anything else that cannot
    // be read or decoded (a pipe, a device, a folder, a file over RegularFiles::historyLimit, even
    // one bad record) gives an empty history and loadFailed(). Of records sharing an id, the later
    // ones in the file get new ids.
    JSONHistoryStore(const QString &filePath, qsizetype cap, std::chrono::milliseconds saveDelay,
        std::chrono::milliseconds maxSaveWait = std::chrono::seconds(2));
    // Waits for a background write in progress; does not save (call flush() for that).
    ~JSONHistoryStore();

    Q_DISABLE_COPY_MOVE(JSONHistoryStore)

    const QList<ClipItem> &items() const { return m_items; }
    QString filePath() const { return m_filePath; }
    qsizetype cap() const { return m_cap; }
    std::chrono::milliseconds saveDelay() const { return m_saveDelay; }

    // True when the history file existed but could not be read or decoded. The unreadable file
    // is kept beside the history ("history.json.unreadable-yyyyMMdd-HHmmss", from its
    // modification time) before the first write replaces it. After such a load the picture
    // files are not orphans: do not sweep them.
    bool loadFailed() const { return m_loadFailed; }
    // The unreadable files kept aside beside the history, by this run or earlier ones.
    QStringList keptAsideFiles() const;

    // Adds `clip`, merging it into the first clip of the same type and canonically equal
    // content (which keeps its id and pin, takes the new date, and takes the new source
    // application and bundle id when the new clip names an application). Then evicts the
    // oldest unpinned clips while the list is longer than the cap and returns them, oldest
    // first; the caller deletes their picture files.
    QList<ClipItem> add(const ClipItem &clip);
    // Flips the pin of the clip with `id` and restores list order. Does not save.
    void togglePin(const QUuid &id);
    // Removes the first clip with `id` and returns it.
    std::optional<ClipItem> remove(const QUuid &id);
    // Removes every unpinned clip (or, with `keepingPinned` false, every clip) and returns the
    // removed clips in list order.
    QList<ClipItem> removeAll(bool keepingPinned);

    // Writes the current list now, on the calling thread; false with a reason on failure.
    bool save(QString *errorString = nullptr);
    // Schedules a background write of the list as it is now, `saveDelay` from now (but no later
    // than `maxSaveWait` after the first change not yet taken by a save), replacing any save
    // scheduled before that has not started yet. Failures are ignored: the old file stays and
    // the next save tries again.
    void saveAsync();
    // Cancels the scheduled save, waits for a background write in progress and, when any save
    // was scheduled since creation (or since the last flush), writes the current list
    // synchronously. Called at quit.
    void flush();
    // True from the first saveAsync() until flush().
    bool hasPendingSave() const { return m_hasPendingSave; }

private:
    void load();
    void insertSorted(const ClipItem &clip);
    QList<ClipItem> enforceCap();
    void startBackgroundWrite();
    bool preserveUnreadableFile();

    QList<ClipItem> m_items;
    QString m_filePath;
    qsizetype m_cap;
    std::chrono::milliseconds m_saveDelay;
    bool m_loadFailed = false;
    // The unreadable file still sits at m_filePath and must be kept aside before a write.
    bool m_unreadableFilePending = false;
    bool m_hasPendingSave = false;
    SaveSchedule m_schedule;
    // The list as it was at the last saveAsync(), written when the debounce timer fires.
    QList<ClipItem> m_pendingSnapshot;
    QTimer m_saveTimer;
    QThreadPool m_io;
};
