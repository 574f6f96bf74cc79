#pragma once

#include "DesktopEntries.h"
#include "FrontmostApp.h"
#include "QuitSignals.h"
#include "SystemClipboard.h"

#include <QObject>
#include <QString>
#include <memory>

class JSONHistoryStore;
class PasteboardWatcher;

// The composition root: creates the program's long-lived parts in order and connects them.
// It owns every part and makes no decisions of its own. Create it after the QApplication.
class ClipboardApp : public QObject
{
    Q_OBJECT

public:
    // The folder of the history and its pictures ("Quillbox" in the user's data folder, normally
    // ~/.local/share/Quillbox); empty when the system names no data folder.
    static QString supportFolder();

    explicit ClipboardApp(QObject *parent = nullptr);
    ~ClipboardApp() override;

private:
    QuitSignals m_quitSignals;
    DesktopEntries m_desktopEntries;
    FrontmostApp m_frontmostApp;
    SystemClipboard m_clipboard;
    std::unique_ptr<JSONHistoryStore> m_store;
    std::unique_ptr<PasteboardWatcher> m_watcher;
};
