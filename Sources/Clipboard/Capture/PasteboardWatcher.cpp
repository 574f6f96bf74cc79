#include "PasteboardWatcher.h"

#include "CaptureExclusion.h"
#include "ClipItem.h"
#include "ClipboardOffer.h"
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

const QString uriListFormat = QStringLiteral("text/uri-list");
const QString pngFormat = QStringLiteral("image/png");
const QString tiffFormat = QStringLiteral("image/tiff");

// Finer than QDateTime's milliseconds, so that copies in quick succession keep their order.
double now()
{
    using namespace std::chrono;
    // Wall-clock seconds as a fraction: a double near 1.7 billion still resolves steps of about
    // 0.24 µs. The order of clips holds only while the system clock is not set back.
    return duration<double>(system_clock::now().time_since_epoch()).count() - referenceDateOffset;
}

QString describe(const ClipItem &clip)
{
    // The log gets the length of a text, not the text itself. Pictures and files hold a path in
    // `content`, whose length would say nothing.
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
{ }

void PasteboardWatcher::start()
{
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    // The count advances only with a change the clipboard announces (another program's, through
    // the reader's selection notices, or the program's own write), so one poll per advance sees
    // every change and nothing wakes the program while the clipboard stays as it is. Queued, so
    // that a write of the program can mark its change as its own before the poll runs.
    connect(&m_clipboard, &SystemClipboard::changeCountChanged, this,
        [this] { QMetaObject::invokeMethod(this, &PasteboardWatcher::poll, Qt::QueuedConnection); });
    qCDebug(lcCapture) << "watching the clipboard from change" << m_lastChangeCount;
}

void PasteboardWatcher::markOwnChange()
{
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    // Must follow the write: if the count goes from 7 to 8, storing 8 here makes the poll queued
    // by that change find 8 == 8 and return.
    m_lastChangeCount = m_clipboard.changeCount();
    qCDebug(lcCapture) << "change" << m_lastChangeCount << "is the program's own";
}

std::optional<QString> PasteboardWatcher::nextRead(const ClipboardOffer &offer)
{
    // The order of poll(): what decides on exclusion first, then the first kind that yields a clip.
    if (CaptureExclusion::excludes(offer.formats))
        return std::nullopt;
    const QString hint = CaptureExclusion::passwordManagerHint;
    if (offer.has(hint)) {
        const ClipboardOffer::Read *read = offer.read(hint);
        // The hint is asked for before any content, so a concealed copy is recognised without its
        // data being fetched.
        if (!read)
            return hint;
        if (read->failure || read->data == QByteArrayLiteral("secret"))
            return std::nullopt;
    }
    std::optional<QString> wanted[] = { uriListFormat, pngFormat, tiffFormat, offer.textFormat() };
    // Example: an offer of a URI list, a PNG and text first gives the URI list; if that names no
    // local file, the PNG; once the PNG has bytes the loop ends and the text is asked for; with
    // the text read too, the result is none.
    for (const std::optional<QString> &format : wanted) {
        if (!format || !offer.has(*format))
            continue;
        const ClipboardOffer::Read *read = offer.read(*format);
        if (!read)
            return format;
        // A format that yields nothing leads to the next; a misbehaving owner ends the reads.
        if (read->failure && *read->failure != ReadFailure::Refused)
            return std::nullopt;
        // A URI list of web links alone counts as yielding nothing, so the loop goes on to the
        // pictures. For the other formats a single byte is enough; nothing is decoded here.
        if (!read->failure
            && (*format == uriListFormat ? UriList::firstLocalFile(read->data).has_value()
                                         : !read->data.isEmpty()))
            break;
    }
    // A file or picture copy's text as well, for pasting into the program's own text fields.
    const std::optional<QString> text = offer.textFormat();
    // The loop may have read the text already as its last candidate; a recorded read, even a
    // failed one, is not asked for again.
    if (text && !offer.read(*text))
        return text;
    return std::nullopt;
}

void PasteboardWatcher::poll()
{
    const quint64 count = m_clipboard.changeCount();
    if (count == m_lastChangeCount)
        return;
    // Stored before any of the checks below, so a skipped change is not judged and logged again at
    // each tick.
    m_lastChangeCount = count;

    const std::shared_ptr<const ClipboardOffer> offer = m_clipboard.offer();
    const auto skip = [count](const QString &reason) {
        qCDebug(lcCapture).noquote() << "skipped change" << count << "-" << reason;
    };
    // Whatever the program wrote itself, also when it was not marked as the program's own.
    if (offer->ownedByProgram)
        return skip(QStringLiteral("the program's own write"));
    // Without its formats nobody can tell whether the copy was concealed.
    if (offer->formatsFailure)
        return skip(
            QStringLiteral("marked concealed: %1").arg(ClipboardOffer::describe(*offer->formatsFailure)));
    if (offer->formats.isEmpty())
        return skip(QStringLiteral("nothing on the clipboard"));
    const ClipboardOffer::Read *hint = offer->read(CaptureExclusion::passwordManagerHint);
    // The unread value could have been "secret", so every failure counts as concealed here, even a
    // refusal, which for a content format only leads to the next one.
    if (hint && hint->failure)
        return skip(QStringLiteral("marked concealed: %1").arg(ClipboardOffer::describe(*hint->failure)));
    const auto readFormat = [&offer](const QString &format) -> std::optional<QByteArray> {
        const ClipboardOffer::Read *read = offer->read(format);
        if (!read || read->failure)
            return std::nullopt;
        return read->data;
    };
    if (CaptureExclusion::excludes(offer->formats, readFormat))
        return skip(QStringLiteral("marked concealed, transient or generated"));

    // The read of a format that the rules reached; a failure ends the capture with its reason.
    const auto readOf = [&](const QString &format) -> std::optional<QByteArray> {
        const ClipboardOffer::Read *read = offer->read(format);
        // Two kinds of nothing: an empty array means the format gave no data and the next may be
        // tried; none means the owner failed, the reason is logged and the caller just returns.
        if (!read || read->failure == ReadFailure::Refused)
            return QByteArray();
        if (read->failure) {
            skip(ClipboardOffer::describe(*read->failure));
            return std::nullopt;
        }
        return read->data;
    };

    // Asked for now rather than after a picture is stored, so switching windows during the
    // encoding does not change the clip's source.
    const FrontmostApp::Source source = m_frontmostApp.current();
    ClipItem clip;
    clip.id = QUuid::createUuid();
    clip.sourceApp = source.sourceApp;
    clip.bundleID = source.bundleID;
    clip.isPinned = false;

    if (offer->has(uriListFormat)) {
        const std::optional<QByteArray> uriList = readOf(uriListFormat);
        if (!uriList)
            return;
        if (const auto path = UriList::firstLocalFile(*uriList)) {
            clip.type = ClipType::File;
            clip.content = *path;
            clip.createdAt = now();
            commit(clip, offer->changedAt);
            return;
        }
    }
    for (const QString &format : { pngFormat, tiffFormat }) {
        if (!offer->has(format))
            continue;
        const std::optional<QByteArray> data = readOf(format);
        if (!data)
            return;
        if (data->isEmpty())
            continue;
        clip.type = ClipType::Image;
        clip.createdAt = now();
        // Data that is not empty settles the kind: if it turns out not to decode, the change is
        // dropped without trying TIFF or text.
        capturePicture(*data, clip, offer->changedAt);
        return;
    }
    const std::optional<QString> textFormat = offer->textFormat();
    // Called only to end on a failed read and log its reason; the text itself comes from text()
    // below.
    if (textFormat && !readOf(*textFormat))
        return;
    const std::optional<QString> text = offer->text();
    if (!text || TextUnits::isBlank(*text))
        return skip(text ? QStringLiteral("blank text") : QStringLiteral("no file, picture or text"));
    clip.type = TypeDetector::classify(*text);
    clip.content = *text;
    clip.createdAt = now();
    commit(clip, offer->changedAt);
}

void PasteboardWatcher::capturePicture(
    const QByteArray &data, const ClipItem &clip, std::chrono::steady_clock::time_point changedAt)
{
    // The continuation runs on the main thread, and not at all once the watcher is gone.
    const QString folder = m_imagesDir;
    // The worker gets its own copies of the data and folder and touches no member, as the watcher
    // may be destroyed while it runs. A text copied meanwhile can be committed first; the picture
    // keeps its earlier createdAt.
    QtConcurrent::run(QThreadPool::globalInstance(), [data, folder] {
        return ImageBlobs::write(data, folder);
    }).then(this, [this, clip, changedAt](const std::optional<QString> &path) {
        if (!path) {
            qCDebug(lcCapture) << "skipped picture - it could not be decoded or stored";
            return;
        }
        ClipItem stored = clip;
        stored.content = *path;
        commit(stored, changedAt);
    });
}

void PasteboardWatcher::commit(const ClipItem &clip, std::chrono::steady_clock::time_point changedAt)
{
    const QList<ClipItem> evicted = m_store.add(clip);
    ImageBlobs::release(evicted);
    // Saving comes after add(), so that the new clip is part of what is saved.
    m_store.saveAsync();
    const auto latency
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - changedAt);
    qCDebug(lcCapture).noquote() << "captured" << describe(clip) << "in" << latency.count()
                                 << "ms after the change";
    Q_EMIT changed();
}
