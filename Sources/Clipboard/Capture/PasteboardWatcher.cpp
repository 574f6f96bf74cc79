#include "PasteboardWatcher.h"

#include "CaptureExclusion.h"
#include "ClipItem.h"
#include "FrontmostApp.h"
#include "HistoryStore.h"
#include "ImageBlobs.h"
#include "SystemClipboard.h"
#include "TextUnits.h"
#include "TypeDetector.h"
#include "UriList.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>
#include <chrono>

Q_LOGGING_CATEGORY(lcCapture, "quillbox.capture", QtInfoMsg)

using namespace std::chrono_literals;

namespace {

constexpr auto pollInterval = 300ms;

const QString uriListFormat = QStringLiteral("text/uri-list");
const QString pngFormat = QStringLiteral("image/png");
const QString tiffFormat = QStringLiteral("image/tiff");

// Finer than QDateTime's milliseconds, so that copies in quick succession keep their order.
double now()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count() - referenceDateOffset;
}

QString describe(const ClipItem &clip)
{
    const QString size = clip.type == ClipType::Image || clip.type == ClipType::File
        ? QString()
        : QStringLiteral(" (%1 characters)").arg(TextUnits::characterCount(clip.content));
    return ClipTypes::rawValue(clip.type) + size + QStringLiteral(" from ")
        + clip.bundleID.value_or(QStringLiteral("no application"));
}

} // namespace

PasteboardWatcher::PasteboardWatcher(SystemClipboard &clipboard, JSONHistoryStore &store,
    const QString &imagesDir, const FrontmostApp &frontmostApp, QObject *parent)
    : QObject(parent)
    , m_clipboard(clipboard)
    , m_store(store)
    , m_imagesDir(imagesDir)
    , m_frontmostApp(frontmostApp)
    , m_lastChangeCount(clipboard.changeCount())
{
    m_timer.setInterval(pollInterval);
    connect(&m_timer, &QTimer::timeout, this, &PasteboardWatcher::poll);
    m_sinceChange.start();
}

void PasteboardWatcher::start()
{
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    // Qt announces another program's copy within milliseconds; polling at once captures it
    // without waiting for the next tick. Queued, so that a write of the program can mark its
    // change as its own before the poll runs.
    connect(&m_clipboard, &SystemClipboard::changeCountChanged, this, [this] {
        m_sinceChange.restart();
        QMetaObject::invokeMethod(this, &PasteboardWatcher::poll, Qt::QueuedConnection);
    });
    m_timer.start();
    qCDebug(lcCapture) << "watching the clipboard from change" << m_lastChangeCount;
}

void PasteboardWatcher::markOwnChange()
{
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    m_lastChangeCount = m_clipboard.changeCount();
    qCDebug(lcCapture) << "change" << m_lastChangeCount << "is the program's own";
}

void PasteboardWatcher::poll()
{
    const quint64 count = m_clipboard.changeCount();
    if (count == m_lastChangeCount)
        return;
    m_lastChangeCount = count;

    // Whatever is on the clipboard while the program owns it was written by the program, also
    // when Qt announces that write after it was marked as the program's own.
    if (m_clipboard.isOwnedByProgram()) {
        qCDebug(lcCapture) << "skipped change" << count << "- the program's own write";
        return;
    }
    const QStringList formats = m_clipboard.formats();
    if (formats.isEmpty()) {
        qCDebug(lcCapture) << "skipped change" << count << "- nothing on the clipboard";
        return;
    }
    const auto readFormat = [this](const QString &format) { return m_clipboard.data(format); };
    if (CaptureExclusion::excludes(formats, readFormat)) {
        qCDebug(lcCapture) << "skipped change" << count << "- marked concealed, transient or generated";
        return;
    }

    const FrontmostApp::Source source = m_frontmostApp.current();
    ClipItem clip;
    clip.id = QUuid::createUuid();
    clip.sourceApp = source.sourceApp;
    clip.bundleID = source.bundleID;
    clip.isPinned = false;

    if (formats.contains(uriListFormat)) {
        if (const auto path = UriList::firstLocalFile(m_clipboard.data(uriListFormat))) {
            clip.type = ClipType::File;
            clip.content = *path;
            clip.createdAt = now();
            commit(clip);
            return;
        }
    }
    for (const QString &format : { pngFormat, tiffFormat }) {
        if (!formats.contains(format))
            continue;
        const QByteArray data = m_clipboard.data(format);
        if (data.isEmpty())
            continue;
        clip.type = ClipType::Image;
        clip.createdAt = now();
        capturePicture(data, clip);
        return;
    }
    const std::optional<QString> text = m_clipboard.text();
    if (!text || TextUnits::isBlank(*text)) {
        qCDebug(lcCapture) << "skipped change" << count
                           << (text ? "- blank text" : "- no file, picture or text");
        return;
    }
    clip.type = TypeDetector::classify(*text);
    clip.content = *text;
    clip.createdAt = now();
    commit(clip);
}

void PasteboardWatcher::capturePicture(const QByteArray &data, const ClipItem &clip)
{
    // The continuation runs on the main thread, and not at all once the watcher is gone.
    const QString folder = m_imagesDir;
    QtConcurrent::run(QThreadPool::globalInstance(), [data, folder] {
        return ImageBlobs::write(data, folder);
    }).then(this, [this, clip](const std::optional<QString> &path) {
        if (!path) {
            qCDebug(lcCapture) << "skipped picture - it could not be decoded or stored";
            return;
        }
        ClipItem stored = clip;
        stored.content = *path;
        commit(stored);
    });
}

void PasteboardWatcher::commit(const ClipItem &clip)
{
    const QList<ClipItem> evicted = m_store.add(clip);
    ImageBlobs::release(evicted);
    m_store.saveAsync();
    qCDebug(lcCapture).noquote() << "captured" << describe(clip) << "in" << m_sinceChange.elapsed()
                                 << "ms after the change";
    Q_EMIT changed();
}
