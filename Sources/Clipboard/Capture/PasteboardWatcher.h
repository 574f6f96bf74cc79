#pragma once

#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

class FrontmostApp;
class JSONHistoryStore;
class SystemClipboard;
struct ClipItem;
struct ClipboardOffer;

// Captures and skipped changes, at debug level (off by default):
// QT_LOGGING_RULES="quillbox.capture.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcCapture)

// Turns each new clipboard change into a clip of the history: the first local file of a URI
// list, else a PNG or TIFF picture (stored through ImageBlobs off the main thread), else a text
// that is not blank, with the frontmost application as its source. Changes that a marker type
// excludes (or whose markers could not be read), the program's own writes and whatever was on
// the clipboard when the watcher was created are never captured; a copy in one of the program's
// text fields is captured like any other. Lives on the main thread and decides on complete offers
// only, so it never waits for another program.
class PasteboardWatcher : public QObject
{
    Q_OBJECT

public:
    // Takes the clipboard's current change as already seen.
    PasteboardWatcher(SystemClipboard &clipboard, JSONHistoryStore &store, const QString &imagesDir,
        const FrontmostApp &frontmostApp, QObject *parent = nullptr);

    // Polls once each time the clipboard's change count advances.
    void start();

    // Takes the clipboard's current change as seen; called right after each write of the
    // program, so that its own write is not captured.
    void markOwnChange();

    // The rules of a capture as the reader needs them: the next format whose data decides, given
    // what was read so far, and then the plain text, which the program's text fields paste; none
    // once the offer holds all that, or when the copy is concealed or the owner failed a read.
    // Safe on any thread.
    static std::optional<QString> nextRead(const ClipboardOffer &offer);

    quint64 lastChangeCount() const { return m_lastChangeCount; }
    QString imagesDir() const { return m_imagesDir; }

Q_SIGNALS:
    // After every clip the watcher added to the store.
    void changed();

private:
    void poll();
    // `changedAt`: when the reader learnt of the change, for the latency in the log.
    void capturePicture(
        const QByteArray &data, const ClipItem &clip, std::chrono::steady_clock::time_point changedAt);
    void commit(const ClipItem &clip, std::chrono::steady_clock::time_point changedAt);

    SystemClipboard &m_clipboard;
    JSONHistoryStore &m_store;
    const QString m_imagesDir;
    const FrontmostApp &m_frontmostApp;
    quint64 m_lastChangeCount;
};
