/*
 * Builds the program's parts in dependency order: the data folder, then the history store, then
 * the watcher, which is given the clipboard and that store. A received quit signal ends the event
 * loop, and the loop's end flushes the store.
 */
#include "ClipboardApp.h"

#include "HistoryStore.h"
#include "ImageBlobs.h"
#include "PasteboardWatcher.h"
#include "PrivateFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

using namespace std::chrono_literals;

namespace {
constexpr qsizetype historyCap = 500;
constexpr auto saveDelay = 1000ms;
}

QString ClipboardApp::supportFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : data + QStringLiteral("/Quillbox");
}

ClipboardApp::ClipboardApp(QObject *parent)
    : QObject(parent)
    , m_frontmostApp(X11Windows(), m_desktopEntries)
{
    const QDir support(supportFolder());
    // A failure here shows later as silently failing writes.
    PrivateFiles::makeFolder(support.path());
    const QString imagesDir = support.filePath(QStringLiteral("images"));

    m_store = std::make_unique<JSONHistoryStore>(
        support.filePath(QStringLiteral("history.json")), historyCap, saveDelay);
    m_watcher = std::make_unique<PasteboardWatcher>(m_clipboard, *m_store, imagesDir, m_frontmostApp);
    // After a history that could not be read, every picture file would look orphaned.
    if (!m_store->loadFailed())
        ImageBlobs::sweepOrphans(imagesDir, m_store->items());
    m_watcher->start();

    // The store is created with a save delay of 1000 ms, so a change made just before quitting
    // needs this flush.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { m_store->flush(); });
    connect(&m_quitSignals, &QuitSignals::received, QCoreApplication::instance(), &QCoreApplication::quit);
}

// Defined here because unique_ptr needs the complete types of the store and the watcher, which the
// header only declares. The watcher, declared last, is destroyed first, while the store it was
// given still exists.
ClipboardApp::~ClipboardApp() = default;
