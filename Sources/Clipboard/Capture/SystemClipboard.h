#pragma once

#include "ClipboardOffer.h"
#include "ClipboardReader.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QClipboard;
class QMimeData;

// The program's one door to the desktop clipboard (the X11 CLIPBOARD selection; the primary
// selection is ignored). It counts the clipboard's changes, since X11 has no change count of its
// own, keeps the offer of the current change, gives its text to the program's text fields, and
// makes the program's writes.
//
// Other programs' changes are read by a ClipboardReader on a thread of its own; each arrives here
// complete, so nothing on the GUI thread ever waits for another program. Writes go through
// QClipboard, which serves other programs' requests without blocking. Every write replaces the
// whole clipboard with one representation and counts as a change at once, whose offer is the
// program's own; the caller then marks it as its own (PasteboardWatcher::markOwnChange()). A copy
// in one of the program's text fields goes to QClipboard without passing here: it counts as a
// change once the reader reports the program's ownership, with the text field's data as its
// offer, read in-process.
class SystemClipboard : public QObject
{
    Q_OBJECT

public:
    // Needs a QGuiApplication; on X11 it starts a reader that reads the formats `plan` names.
    explicit SystemClipboard(ClipboardReader::Plan plan, QObject *parent = nullptr);
    // With the watcher's plan.
    explicit SystemClipboard(QObject *parent = nullptr);
    ~SystemClipboard() override;

    // Advances by one on every change of the clipboard, the program's own writes included.
    quint64 changeCount() const { return m_changeCount; }
    // The current change's offer: what another program offers, or the program's own write
    // (ownedByProgram); an empty offer before the first change.
    const std::shared_ptr<const ClipboardOffer> &offer() const { return m_offer; }
    // Whether Qt holds the clipboard for the program now.
    bool isOwnedByProgram() const;
    // Whether a reader watches the clipboard (false off X11).
    bool isReading() const { return m_reader != nullptr; }

    // A change and its offer, as the reader reports it (tests stand in for the reader here). A
    // report of the program's own ownership counts only when the program's clipboard data is not
    // already counted (the writes here are counted when made, however late the report comes);
    // an offer of a change made before the program's last write is out of date and dropped.
    void receive(const std::shared_ptr<const ClipboardOffer> &offer);

    // The plain text of the current change, for pasting into the program's own text fields, and
    // never by asking another program: the text the reader read, or the program's own text while
    // the program owns the clipboard; empty when there is none.
    QString text() const;

    // A plain string: "text/plain" and the UTF-8 string targets.
    void writeText(const QString &text);
    // A file: "text/uri-list" and "x-special/gnome-copied-files" ("copy\n" + URI), so file
    // managers paste the file itself.
    void writeFile(const QString &path);
    // A picture: "image/png".
    void writePng(const QByteArray &png);
    // The plain text of the program's own clipboard contents, also on the primary selection,
    // which some terminals paste instead; false when the clipboard holds no text of the program's.
    bool copyTextToPrimary();

Q_SIGNALS:
    void changeCountChanged(quint64 changeCount);

private:
    // Puts `mime` on the clipboard as the program's write and counts the change at once.
    void write(QMimeData *mime);
    void count(std::shared_ptr<const ClipboardOffer> offer);
    // The program's own clipboard data; null whenever another program owns the clipboard.
    const QMimeData *ownData() const;
    // The same when it holds a plain text.
    const QMimeData *ownTextData() const;

    QClipboard *m_clipboard;
    const ClipboardReader::Plan m_plan;
    std::unique_ptr<ClipboardReader> m_reader;
    quint64 m_changeCount = 0;
    std::shared_ptr<const ClipboardOffer> m_offer;
    // The last write of the program: an offer of a change before it is out of date.
    std::chrono::steady_clock::time_point m_ownWriteAt {};
    // The program's clipboard data whose change is counted; null once Qt dropped it.
    QPointer<const QMimeData> m_countedData;
};
