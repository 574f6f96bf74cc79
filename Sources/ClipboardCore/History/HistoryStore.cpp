#include "HistoryStore.h"

#include "RegularFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <rapidjson/document.h>
#include <string_view>
#include <unistd.h>

namespace {

// A precedes B: pinned before unpinned, then the later date first.
bool precedes(const ClipItem &a, const ClipItem &b)
{
    if (a.isPinned != b.isPinned)
        return a.isPinned;
    return a.createdAt > b.createdAt;
}

void sortIntoListOrder(QList<ClipItem> &items)
{
    std::stable_sort(items.begin(), items.end(), precedes);
}

// ASCII text is its own canonical decomposition (as is anything below U+00C0), so two ASCII
// texts are canonically equal exactly when they are identical. Written as one reduction, which
// the compiler vectorises: the merge search runs it over every clip of the type.
bool isAscii(const QString &text)
{
    const char16_t *units = reinterpret_cast<const char16_t *>(text.constData());
    char16_t all = 0;
    for (qsizetype i = 0, n = text.size(); i < n; ++i)
        all |= units[i];
    return all < 0x80;
}

bool sameContent(const QString &content, bool contentIsAscii, const QString &other)
{
    if (contentIsAscii) {
        // A text canonically equal to ASCII text decomposes to ASCII, which only ASCII and three
        // singletons (U+037E, U+1FEF, U+212A, one unit each) do: it has the same length.
        if (other.size() != content.size())
            return false;
        if (isAscii(other))
            return content == other;
    }
    return canonicallyEqual(content, other);
}

// The record rules of ClipItem::fromJson, on a RapidJSON value.
std::optional<ClipItem> decodeRecord(const rapidjson::Value &value)
{
    if (!value.IsObject())
        return std::nullopt;
    const rapidjson::Value *id = nullptr;
    const rapidjson::Value *type = nullptr;
    const rapidjson::Value *content = nullptr;
    const rapidjson::Value *sourceApp = nullptr;
    const rapidjson::Value *bundleID = nullptr;
    const rapidjson::Value *createdAt = nullptr;
    const rapidjson::Value *isPinned = nullptr;
    // Of repeated keys the last counts, as in QJsonDocument.
    for (auto member = value.MemberBegin(); member != value.MemberEnd(); ++member) {
        const std::string_view name(member->name.GetString(), member->name.GetStringLength());
        const rapidjson::Value *field = &member->value;
        if (name == "id")
            id = field;
        else if (name == "type")
            type = field;
        else if (name == "content")
            content = field;
        else if (name == "sourceApp")
            sourceApp = field;
        else if (name == "bundleID")
            bundleID = field;
        else if (name == "createdAt")
            createdAt = field;
        else if (name == "isPinned")
            isPinned = field;
    }
    if (!id || !id->IsString() || !type || !type->IsString() || !content || !content->IsString() || !createdAt
        || !createdAt->IsNumber() || !isPinned || !isPinned->IsBool())
        return std::nullopt;

    const auto string
        = [](const rapidjson::Value &v) { return QString::fromUtf8(v.GetString(), v.GetStringLength()); };
    const QString idText = string(*id);
    if (idText.size() != 36)
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(idText);
    if (uuid.isNull() && idText != QLatin1String("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    const std::optional<ClipType> clipType = ClipTypes::fromRawValue(string(*type));
    if (!clipType)
        return std::nullopt;
    std::optional<QString> optionals[2];
    const rapidjson::Value *optionalValues[2] = { sourceApp, bundleID };
    for (int i = 0; i < 2; ++i) {
        const rapidjson::Value *v = optionalValues[i];
        if (!v || v->IsNull())
            continue;
        if (!v->IsString())
            return std::nullopt;
        optionals[i] = string(*v);
    }
    return ClipItem { uuid, *clipType, string(*content), optionals[0], optionals[1], createdAt->GetDouble(),
        isPinned->GetBool() };
}

// QJsonDocument takes a slow path through every string with an escape, which makes it several
// times slower than RapidJSON on a history of code and paragraphs. RapidJSON rejects some
// documents that QJsonDocument accepts (a lone surrogate escape, which QJsonDocument itself
// writes; a tab in a string) and none that it accepts otherwise, so when this fails the caller
// asks QJsonDocument, which decides.
std::optional<QList<ClipItem>> decodeFast(QByteArray bytes)
{
    // In-situ parsing stops at the first NUL.
    if (bytes.contains('\0'))
        return std::nullopt;
    rapidjson::Document document;
    document.ParseInsitu<rapidjson::kParseValidateEncodingFlag | rapidjson::kParseFullPrecisionFlag
        | rapidjson::kParseIterativeFlag>(bytes.data());
    if (document.HasParseError() || !document.IsArray())
        return std::nullopt;
    QList<ClipItem> items;
    items.reserve(document.Size());
    for (const rapidjson::Value &value : document.GetArray()) {
        std::optional<ClipItem> item = decodeRecord(value);
        if (!item)
            return std::nullopt;
        items.append(std::move(*item));
    }
    return items;
}

std::optional<QList<ClipItem>> decodeWithQt(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray array = document.array();
    QList<ClipItem> items;
    items.reserve(array.size());
    for (const QJsonValue &value : array) {
        if (!value.isObject())
            return std::nullopt;
        std::optional<ClipItem> item = ClipItem::fromJson(value.toObject());
        if (!item)
            return std::nullopt;
        items.append(std::move(*item));
    }
    return items;
}

const QLatin1String keptAsideInfix(".unreadable-");

const QFileDevice::Permissions userOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Compact JSON with every "/" escaped. Outside strings the compact output holds no "/", so a
// plain replacement only touches string contents.
std::optional<QByteArray> encodeHistory(const QList<ClipItem> &items, QString *errorString)
{
    QJsonArray array;
    for (const ClipItem &item : items) {
        // QJsonDocument would write a non-finite number as null, which no later load accepts.
        if (!std::isfinite(item.createdAt)) {
            if (errorString)
                *errorString = QStringLiteral("Clip %1 has no valid date")
                                   .arg(item.id.toString(QUuid::WithoutBraces).toUpper());
            return std::nullopt;
        }
        array.append(item.toJson());
    }
    QByteArray json = QJsonDocument(array).toJson(QJsonDocument::Compact);
    json.replace('/', QByteArrayLiteral("\\/"));
    return json;
}

// Safe to call from any thread: works only on its arguments.
bool writeHistoryFile(const QString &filePath, const QList<ClipItem> &items, QString *errorString)
{
    const std::optional<QByteArray> json = encodeHistory(items, errorString);
    if (!json)
        return false;
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        if (errorString)
            *errorString = file.errorString();
        return false;
    }
    // Set on the temporary file before it replaces the old one, so the history is never
    // readable by others, not even for a moment.
    file.setPermissions(userOnly);
    // QSaveFile alone renames the temporary file even when flushing its buffer failed (a full
    // disk), and it ignores a failed sync: each step is checked here, and the old file stays
    // unless all of them succeeded.
    QString failure;
    if (file.write(*json) != json->size() || !file.flush())
        failure = file.errorString();
    else if (::fsync(file.handle()) != 0)
        failure = QString::fromLocal8Bit(std::strerror(errno));
    if (!failure.isEmpty()) {
        if (errorString)
            *errorString = failure;
        // The temporary file goes with `file`.
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (errorString)
            *errorString = file.errorString();
        return false;
    }
    return true;
}

}

JSONHistoryStore::JSONHistoryStore(const QString &filePath, qsizetype cap,
    std::chrono::milliseconds saveDelay, std::chrono::milliseconds maxSaveWait)
    : m_filePath(filePath)
    , m_cap(cap)
    , m_saveDelay(saveDelay)
    , m_schedule(saveDelay, maxSaveWait)
{
    m_io.setObjectName(QStringLiteral("org.quillbox.Quillbox.history-io"));
    m_io.setMaxThreadCount(1);
    m_io.setThreadPriority(QThread::LowPriority);
    m_saveTimer.setSingleShot(true);
    QObject::connect(&m_saveTimer, &QTimer::timeout, &m_saveTimer, [this] { startBackgroundWrite(); });
    load();
}

JSONHistoryStore::~JSONHistoryStore()
{
    m_saveTimer.stop();
    m_io.waitForDone();
}

void JSONHistoryStore::load()
{
    const RegularFiles::Contents file = RegularFiles::read(m_filePath, RegularFiles::historyLimit);
    if (file.status == RegularFiles::Status::Missing)
        return;
    std::optional<QList<ClipItem>> items;
    if (file.status == RegularFiles::Status::Read) {
        items = decodeFast(file.bytes);
        if (!items)
            items = decodeWithQt(file.bytes);
    }
    if (!items) {
        m_loadFailed = true;
        m_unreadableFilePending = true;
        return;
    }
    m_items = std::move(*items);
    // Every operation finds a clip by its id: one id must name one clip (a hand-edited or merged
    // file may repeat one).
    QSet<QUuid> seen;
    seen.reserve(m_items.size());
    for (ClipItem &item : m_items) {
        while (seen.contains(item.id))
            item.id = QUuid::createUuid();
        seen.insert(item.id);
    }
    // Not capped here: an over-long file is trimmed by the next add().
    sortIntoListOrder(m_items);
}

QList<ClipItem> JSONHistoryStore::add(const ClipItem &clip)
{
    const bool ascii = isAscii(clip.content);
    const auto equal = std::find_if(m_items.cbegin(), m_items.cend(), [&clip, ascii](const ClipItem &item) {
        return item.type == clip.type && sameContent(clip.content, ascii, item.content);
    });
    if (equal == m_items.cend()) {
        insertSorted(clip);
    } else {
        ClipItem merged = *equal;
        m_items.erase(equal);
        merged.createdAt = clip.createdAt;
        if (clip.sourceApp) {
            merged.sourceApp = clip.sourceApp;
            merged.bundleID = clip.bundleID;
        }
        insertSorted(merged);
    }
    return enforceCap();
}

void JSONHistoryStore::insertSorted(const ClipItem &clip)
{
    // Before every clip that does not precede it, so first among clips of equal date.
    const auto position = std::partition_point(
        m_items.begin(), m_items.end(), [&clip](const ClipItem &item) { return precedes(item, clip); });
    m_items.insert(position, clip);
}

QList<ClipItem> JSONHistoryStore::enforceCap()
{
    QList<ClipItem> evicted;
    while (m_items.size() > m_cap) {
        const auto oldestUnpinned = std::find_if(
            m_items.crbegin(), m_items.crend(), [](const ClipItem &item) { return !item.isPinned; });
        if (oldestUnpinned == m_items.crend())
            break;
        const auto position = std::prev(oldestUnpinned.base());
        evicted.append(*position);
        m_items.erase(position);
    }
    return evicted;
}

void JSONHistoryStore::togglePin(const QUuid &id)
{
    const auto it
        = std::find_if(m_items.begin(), m_items.end(), [&id](const ClipItem &item) { return item.id == id; });
    if (it == m_items.end())
        return;
    it->isPinned = !it->isPinned;
    sortIntoListOrder(m_items);
}

std::optional<ClipItem> JSONHistoryStore::remove(const QUuid &id)
{
    const auto it = std::find_if(
        m_items.cbegin(), m_items.cend(), [&id](const ClipItem &item) { return item.id == id; });
    if (it == m_items.cend())
        return std::nullopt;
    ClipItem removed = *it;
    m_items.erase(it);
    return removed;
}

QList<ClipItem> JSONHistoryStore::removeAll(bool keepingPinned)
{
    if (!keepingPinned)
        return std::exchange(m_items, {});
    QList<ClipItem> removed;
    QList<ClipItem> kept;
    for (const ClipItem &item : std::as_const(m_items))
        (item.isPinned ? kept : removed).append(item);
    m_items = kept;
    return removed;
}

bool JSONHistoryStore::save(QString *errorString)
{
    if (!preserveUnreadableFile()) {
        if (errorString)
            *errorString = QStringLiteral("Could not keep the unreadable history file aside");
        return false;
    }
    return writeHistoryFile(m_filePath, m_items, errorString);
}

void JSONHistoryStore::saveAsync()
{
    m_pendingSnapshot = m_items;
    m_hasPendingSave = true;
    const SaveSchedule::Clock::time_point now = SaveSchedule::Clock::now();
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(m_schedule.changed(now) - now);
    m_saveTimer.start(std::max(wait, std::chrono::milliseconds(0)));
}

void JSONHistoryStore::startBackgroundWrite()
{
    // Writing over an unreadable file that could not be kept aside would lose it.
    if (!preserveUnreadableFile())
        return;
    m_schedule.saved();
    m_io.start([filePath = m_filePath, snapshot = std::exchange(m_pendingSnapshot, {})] {
        writeHistoryFile(filePath, snapshot, nullptr);
    });
}

void JSONHistoryStore::flush()
{
    const bool wasScheduled = m_hasPendingSave;
    m_saveTimer.stop();
    m_pendingSnapshot.clear();
    m_hasPendingSave = false;
    m_schedule.saved();
    m_io.waitForDone();
    if (wasScheduled && preserveUnreadableFile())
        writeHistoryFile(m_filePath, m_items, nullptr);
}

bool JSONHistoryStore::preserveUnreadableFile()
{
    if (!m_unreadableFilePending)
        return true;
    const QFileInfo info(m_filePath);
    if (!info.exists()) {
        m_unreadableFilePending = false;
        return true;
    }
    const QString base
        = m_filePath + keptAsideInfix + info.lastModified().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    // A copy leaves the history file in place until the atomic write replaces it. A file we may
    // not read can still be moved, and so is anything but a regular file of readable size: a
    // copy would wait on a pipe or never end on a device.
    const bool copyable = info.isFile() && info.size() <= RegularFiles::historyLimit;
    if (!(copyable && QFile::copy(m_filePath, target)) && !QFile::rename(m_filePath, target))
        return false;
    if (QFileInfo(target).isFile())
        QFile::setPermissions(target, userOnly);
    m_unreadableFilePending = false;
    return true;
}

QStringList JSONHistoryStore::keptAsideFiles() const
{
    const QFileInfo history(m_filePath);
    const QDir folder = history.dir();
    QStringList paths;
    const QStringList names = folder.entryList(
        { history.fileName() + keptAsideInfix + QLatin1Char('*') }, QDir::Files | QDir::Hidden);
    for (const QString &name : names)
        paths.append(folder.filePath(name));
    return paths;
}
