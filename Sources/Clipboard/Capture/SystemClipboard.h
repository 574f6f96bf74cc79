#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class QClipboard;

// The program's one door to the desktop clipboard (the X11 CLIPBOARD selection; the primary
// selection is ignored). It counts the clipboard's changes, since X11 has no change count of its
// own, reads what the change offers and makes the program's writes.
//
// Every write replaces the whole clipboard with one representation. Qt announces the program's
// own write at once, so the count advances inside the write; the caller then marks the change as
// its own (PasteboardWatcher::markOwnChange()). While the program owns the clipboard,
// isOwnedByProgram() is true, so a change announced later is still recognised as its own.
class SystemClipboard : public QObject
{
    Q_OBJECT

public:
    // Needs a QGuiApplication.
    explicit SystemClipboard(QObject *parent = nullptr);

    // Advances by one on every change of the clipboard, the program's own writes included.
    quint64 changeCount() const { return m_changeCount; }
    bool isOwnedByProgram() const;

    // The formats (X11 target names) of the current contents, without the protocol targets
    // TARGETS, MULTIPLE, TIMESTAMP and SAVE_TARGETS. Empty when nobody owns the clipboard.
    QStringList formats() const;
    // The data of one format (one request to the owner, which may take a while when it hangs).
    QByteArray data(const QString &format) const;
    // The plain text as the owner offers it (UTF-8 or a legacy string target); none when it
    // offers no text.
    std::optional<QString> text() const;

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
    QClipboard *m_clipboard;
    quint64 m_changeCount = 0;
};
