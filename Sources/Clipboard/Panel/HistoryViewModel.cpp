#include "HistoryViewModel.h"

#include "FocusKeyCodec.h"
#include "HistoryStore.h"
#include "SearchFold.h"
#include "SmartActionSymbols.h"
#include "TypeDisplay.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QThread>

namespace {

// The store re-dates, re-pins and re-attributes a clip under its id; type and content stay.
bool sameFields(const ClipItem &a, const ClipItem &b)
{
    return a.id == b.id && a.type == b.type && a.createdAt == b.createdAt && a.isPinned == b.isPinned
        && a.sourceApp == b.sourceApp && a.bundleID == b.bundleID;
}

qsizetype indexOfId(const QList<ClipItem> &clips, const QUuid &id)
{
    for (qsizetype i = 0; i < clips.size(); ++i) {
        if (clips.at(i).id == id)
            return i;
    }
    return -1;
}

// A decimal integer as the typed characters give it: an optional sign, then ASCII digits only.
std::optional<int> decimalNumber(const QString &text)
{
    QStringView digits(text);
    if (digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-')))
        digits = digits.sliced(1);
    if (digits.isEmpty() || digits.size() > 9)
        return std::nullopt;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    return text.toInt();
}

QStringList labelsOf(const QList<SmartAction> &actions)
{
    QStringList labels;
    for (const SmartAction &action : actions)
        labels.append(action.label);
    return labels;
}

QStringList symbolsOf(const QList<SmartAction> &actions)
{
    QStringList symbols;
    for (const SmartAction &action : actions)
        symbols.append(SmartActionSymbols::name(action));
    return symbols;
}

const QString fileNotFound = QStringLiteral("File not found");
const QString fileRemoved = QStringLiteral("File no longer exists \u2014 removed from history");

}

HistoryViewModel::HistoryViewModel(JSONHistoryStore &store, PanelServices services, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_services(std::move(services))
    , m_rows(new ClipListModel([this] { return nowSeconds(); }, this))
    , m_focusToken(QUuid::createUuid())
{
    refresh();
}

HistoryViewModel::~HistoryViewModel() = default;

// --- State

QVariantMap HistoryViewModel::countsMap() const
{
    QVariantMap map;
    for (const auto &[type, count] : m_counts)
        map.insert(ClipTypes::rawValue(type), count);
    return map;
}

void HistoryViewModel::setQuery(const QString &query)
{
    const bool changed = query != m_query;
    m_query = query;
    recomputeVisible();
    ensureSelection();
    setFocus(PanelFocusTarget::list());
    if (changed)
        Q_EMIT queryChanged();
    publishSelection();
}

void HistoryViewModel::setFilter(std::optional<ClipType> filter)
{
    const bool changed = filter != m_filter;
    m_filter = filter;
    recomputeVisible();
    ensureSelection();
    setFocus(PanelFocusTarget::list());
    if (changed)
        Q_EMIT filterChanged();
    publishSelection();
}

QString HistoryViewModel::filterName() const
{
    return m_filter ? ClipTypes::rawValue(*m_filter) : QString();
}

void HistoryViewModel::setFilterName(const QString &name)
{
    if (name.isEmpty()) {
        setFilter(std::nullopt);
        return;
    }
    if (const std::optional<ClipType> type = ClipTypes::fromRawValue(name))
        setFilter(*type);
}

void HistoryViewModel::setSelectedID(std::optional<QUuid> id)
{
    const bool changed = id != m_selectedID;
    m_selectedID = id;
    setQrPreview(QImage());
    setFocus(PanelFocusTarget::list());
    if (changed)
        Q_EMIT selectedIDChanged();
    publishSelection();
}

QString HistoryViewModel::selectedIdText() const
{
    return m_selectedID ? m_selectedID->toString(QUuid::WithoutBraces) : QString();
}

void HistoryViewModel::setSelectedIdText(const QString &id)
{
    if (id.isEmpty()) {
        setSelectedID(std::nullopt);
        return;
    }
    const QUuid uuid = QUuid::fromString(id);
    if (!uuid.isNull())
        setSelectedID(uuid);
}

std::optional<ClipItem> HistoryViewModel::selectedItem() const
{
    if (!m_selectedID)
        return std::nullopt;
    const qsizetype index = indexOfId(m_visible, *m_selectedID);
    if (index < 0)
        return std::nullopt;
    return m_visible.at(index);
}

QVariantMap HistoryViewModel::selectedItemMap() const
{
    const std::optional<ClipItem> clip = selectedItem();
    if (!clip)
        return {};
    const TypeDisplay::TypeMeta meta = TypeDisplay::meta(clip->type);
    return {
        { QStringLiteral("clipId"), clip->id.toString(QUuid::WithoutBraces) },
        { QStringLiteral("type"), ClipTypes::rawValue(clip->type) },
        // A text of several megabytes would cost the views a copy into their script engine at
        // every change of the selection; they show no more than the preview's cut anyway.
        { QStringLiteral("content"),
            clip->type == ClipType::Text || clip->type == ClipType::Code ? preview().shown : clip->content },
        { QStringLiteral("sourceApp"), clip->sourceApp ? QVariant(*clip->sourceApp) : QVariant() },
        { QStringLiteral("bundleID"), clip->bundleID ? QVariant(*clip->bundleID) : QVariant() },
        { QStringLiteral("createdAt"), clip->createdAt },
        { QStringLiteral("isPinned"), clip->isPinned },
        { QStringLiteral("rowTitle"), TypeDisplay::rowTitle(*clip) },
        { QStringLiteral("typeTitle"), meta.title },
        { QStringLiteral("tint"), meta.tint },
    };
}

void HistoryViewModel::setQrPreview(const QImage &picture)
{
    const bool changed = picture.cacheKey() != m_qrPreview.cacheKey();
    m_qrPreview = picture;
    if (changed)
        Q_EMIT qrPreviewChanged();
}

void HistoryViewModel::setFocusToken(const QUuid &token)
{
    const bool changed = token != m_focusToken;
    m_focusToken = token;
    if (changed)
        Q_EMIT focusTokenChanged();
}

void HistoryViewModel::setFocus(const PanelFocusTarget &focus)
{
    const bool changed = !(focus == m_focus);
    m_focus = focus;
    if (changed)
        Q_EMIT focusChanged();
}

QString HistoryViewModel::focusKeyText() const
{
    return m_focus.controlKey() ? FocusKeyCodec::toString(*m_focus.controlKey()) : QString();
}

void HistoryViewModel::setFocusKeyText(const QString &key)
{
    if (key.isEmpty()) {
        setFocus(PanelFocusTarget::list());
        return;
    }
    if (const std::optional<FocusKey> focusKey = FocusKeyCodec::fromString(key))
        setFocus(PanelFocusTarget::control(*focusKey));
}

void HistoryViewModel::setFrames(const FrameTable &frames)
{
    FrameTable table;
    table.reserve(frames.size());
    QHash<FocusKey, qsizetype> positions;
    for (const auto &[key, rect] : frames) {
        const auto found = positions.constFind(key);
        if (found != positions.cend()) {
            table[*found].second = rect;
            continue;
        }
        positions.insert(key, table.size());
        table.append({ key, rect });
    }
    m_frames = table;
}

void HistoryViewModel::setFrameList(const QVariantList &frames)
{
    FrameTable table;
    table.reserve(frames.size());
    for (const QVariant &entry : frames) {
        const QVariantMap map = entry.toMap();
        const std::optional<FocusKey> key
            = FocusKeyCodec::fromString(map.value(QStringLiteral("key")).toString());
        const QVariant rect = map.value(QStringLiteral("rect"));
        if (!key || !rect.canConvert<QRectF>())
            continue;
        table.append({ *key, rect.toRectF() });
    }
    setFrames(table);
}

std::optional<QRectF> HistoryViewModel::frameOf(const FocusKey &key) const
{
    for (const auto &[frameKey, rect] : m_frames) {
        if (frameKey == key)
            return rect;
    }
    return std::nullopt;
}

void HistoryViewModel::setCmdkOpen(bool open)
{
    if (open == m_cmdkOpen)
        return;
    m_cmdkOpen = open;
    Q_EMIT cmdkOpenChanged();
}

void HistoryViewModel::setCmdkIndex(int index)
{
    if (index == m_cmdkIndex)
        return;
    m_cmdkIndex = index;
    Q_EMIT cmdkIndexChanged();
}

void HistoryViewModel::setCmdkQuery(const QString &query)
{
    const bool changed = query != m_cmdkQuery;
    m_cmdkQuery = query;
    setCmdkIndex(0);
    if (changed) {
        Q_EMIT cmdkQueryChanged();
        Q_EMIT cmdkActionsChanged();
    }
}

QList<SmartAction> HistoryViewModel::smartActions() const
{
    const std::optional<ClipItem> clip = selectedItem();
    if (!clip)
        return {};
    if (m_actionsCache && m_actionsCache->first == clip->id)
        return m_actionsCache->second;
    QList<SmartAction> actions
        = m_services.smartActions ? m_services.smartActions(*clip) : QList<SmartAction>();
    m_actionsCache = std::make_pair(clip->id, actions);
    return actions;
}

QList<SmartAction> HistoryViewModel::cmdkActions() const
{
    const QList<SmartAction> actions = smartActions();
    if (m_cmdkQuery.isEmpty())
        return actions;
    const QString query = m_cmdkQuery.toLower();
    QList<SmartAction> matching;
    for (const SmartAction &action : actions) {
        if (action.label.toLower().contains(query))
            matching.append(action);
    }
    return matching;
}

QStringList HistoryViewModel::smartActionLabels() const
{
    return labelsOf(smartActions());
}

QStringList HistoryViewModel::cmdkActionLabels() const
{
    return labelsOf(cmdkActions());
}

QStringList HistoryViewModel::smartActionSymbols() const
{
    return symbolsOf(smartActions());
}

QStringList HistoryViewModel::cmdkActionSymbols() const
{
    return symbolsOf(cmdkActions());
}

PreviewDisplay::PreviewText HistoryViewModel::preview() const
{
    const std::optional<ClipItem> clip = selectedItem();
    if (!clip || (clip->type != ClipType::Text && clip->type != ClipType::Code))
        return {};
    if (!m_previewCache || m_previewCache->first != clip->id)
        m_previewCache = std::make_pair(clip->id, PreviewDisplay::previewText(clip->content));
    return m_previewCache->second;
}

void HistoryViewModel::publishSelection()
{
    const std::optional<ClipItem> current = selectedItem();
    const bool sameClip = current.has_value() == m_publishedSelection.has_value()
        && (!current || current->id == m_publishedSelection->id);
    const bool fieldsChanged = !sameClip || (current && !sameFields(*current, *m_publishedSelection));
    m_publishedSelection = current;
    if (fieldsChanged)
        Q_EMIT selectedItemChanged();
    if (!sameClip) {
        // The sheet lists the actions of the clip it was opened on: running one of them on the
        // clip that took its place (a new copy evicted the old one at the cap, say) would act on
        // a clip the user never looked at.
        setCmdkOpen(false);
        Q_EMIT smartActionsChanged();
        Q_EMIT cmdkActionsChanged();
    }
}

// --- Lists and selection

bool HistoryViewModel::matchesQuery(const ClipItem &clip, const QString &foldedQuery)
{
    auto found = m_folded.find(clip.id);
    if (found == m_folded.end()) {
        FoldedClip folded;
        folded.content = SearchFold::folded(clip.content);
        found = m_folded.insert(clip.id, folded);
    }
    // The source application can change under an id when the clip is copied again elsewhere.
    if (found->sourceApp != clip.sourceApp) {
        found->sourceApp = clip.sourceApp;
        found->foldedSourceApp = clip.sourceApp ? SearchFold::folded(*clip.sourceApp) : QString();
    }
    return SearchFold::contains(found->content, foldedQuery)
        || (clip.sourceApp && SearchFold::contains(found->foldedSourceApp, foldedQuery));
}

void HistoryViewModel::recomputeVisible()
{
    const QString query = m_query;
    const std::optional<ClipType> filter = m_filter;
    QList<ClipItem> result;
    if (query.isEmpty() && !filter) {
        result = m_items;
    } else {
        const QString foldedQuery = query.isEmpty() ? QString() : SearchFold::folded(query);
        for (const ClipItem &clip : std::as_const(m_items)) {
            if (filter && clip.type != *filter)
                continue;
            if (!query.isEmpty() && !matchesQuery(clip, foldedQuery))
                continue;
            result.append(clip);
        }
    }
    m_visible = result;
    if (m_rows->setRows(m_visible))
        Q_EMIT visibleChanged();
}

void HistoryViewModel::ensureSelection()
{
    if (m_visible.isEmpty()) {
        setSelectedID(std::nullopt);
        return;
    }
    if (m_selectedID && indexOfId(m_visible, *m_selectedID) >= 0)
        return;
    setSelectedID(m_visible.first().id);
}

void HistoryViewModel::refresh()
{
    Q_ASSERT(QThread::currentThread() == thread());
    const QList<ClipItem> &stored = m_store.items();
    const bool itemsMoved = !m_items.isSharedWith(stored);
    m_items = stored;

    std::map<ClipType, int> counts;
    for (const ClipItem &clip : std::as_const(m_items))
        ++counts[clip.type];
    const bool countsMoved = counts != m_counts;
    m_counts = counts;

    // Drop the folded texts of clips that left the history once they pile up.
    if (m_folded.size() > m_items.size() + 64) {
        QHash<QUuid, FoldedClip> kept;
        for (const ClipItem &clip : std::as_const(m_items)) {
            const auto found = m_folded.constFind(clip.id);
            if (found != m_folded.cend())
                kept.insert(clip.id, *found);
        }
        m_folded = kept;
    }

    recomputeVisible();
    ensureSelection();
    if (itemsMoved)
        Q_EMIT itemsChanged();
    if (countsMoved)
        Q_EMIT countsChanged();
    publishSelection();
}

void HistoryViewModel::panelWillShow(std::optional<QUuid> id)
{
    Q_ASSERT(QThread::currentThread() == thread());
    setFocus(PanelFocusTarget::list());
    setQuery(QString());
    setFilter(std::nullopt);
    setCmdkOpen(false);
    refresh();
    std::optional<QUuid> selection;
    if (id && indexOfId(m_visible, *id) >= 0)
        selection = id;
    else if (!m_visible.isEmpty())
        selection = m_visible.first().id;
    setSelectedID(selection);
    setFocusToken(QUuid::createUuid());
}

void HistoryViewModel::selectFirst()
{
    setSelectedID(m_visible.isEmpty() ? std::nullopt : std::optional<QUuid>(m_visible.first().id));
}

void HistoryViewModel::selectLast()
{
    setSelectedID(m_visible.isEmpty() ? std::nullopt : std::optional<QUuid>(m_visible.last().id));
}

// --- Item operations

double HistoryViewModel::nowSeconds() const
{
    return referenceSeconds(m_services.now ? m_services.now() : QDateTime::currentDateTimeUtc());
}

void HistoryViewModel::showToast(const QString &text)
{
    if (m_services.showToast)
        m_services.showToast(text);
}

bool HistoryViewModel::writeToPasteboard(const ClipItem &clip)
{
    switch (clip.type) {
    case ClipType::File:
        if (!m_services.fileExists || !m_services.fileExists(clip.content))
            return false;
        if (m_services.writeFile)
            m_services.writeFile(clip.content);
        break;
    case ClipType::Image: {
        const std::optional<QByteArray> bytes
            = m_services.readFile ? m_services.readFile(clip.content) : std::nullopt;
        if (!bytes)
            return false;
        if (m_services.writePng)
            m_services.writePng(*bytes);
        break;
    }
    case ClipType::Text:
    case ClipType::Link:
    case ClipType::Color:
    case ClipType::Code:
        if (m_services.writeText)
            m_services.writeText(clip.content);
        break;
    }
    if (markOwnChange)
        markOwnChange();
    return true;
}

void HistoryViewModel::bump(const ClipItem &clip)
{
    // The store merges this into the used clip, which keeps its own id and pin.
    const ClipItem used { QUuid::createUuid(), clip.type, clip.content, clip.sourceApp, clip.bundleID,
        nowSeconds(), false };
    const QList<ClipItem> evicted = m_store.add(used);
    if (m_services.releasePictures)
        m_services.releasePictures(evicted);
    m_store.saveAsync();
    refresh();
}

void HistoryViewModel::missingFile(ClipItem clip)
{
    if (clip.isPinned) {
        showToast(fileNotFound);
        return;
    }
    deleteClip(clip);
    showToast(fileRemoved);
}

void HistoryViewModel::paste(ClipItem clip)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (!writeToPasteboard(clip)) {
        missingFile(clip);
        return;
    }
    bump(clip);
    if (onRequestClose)
        onRequestClose();
    if (m_services.pasteAfterClose)
        m_services.pasteAfterClose(clip.snippet());
}

void HistoryViewModel::copy(ClipItem clip)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (!writeToPasteboard(clip)) {
        missingFile(clip);
        return;
    }
    bump(clip);
    showToast(QStringLiteral("Copied ") + clip.snippet());
}

void HistoryViewModel::deleteClip(ClipItem clip)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (m_selectedID == clip.id) {
        const qsizetype index = indexOfId(m_visible, clip.id);
        if (index >= 0) {
            if (index + 1 < m_visible.size())
                setSelectedID(m_visible.at(index + 1).id);
            else if (index > 0)
                setSelectedID(m_visible.at(index - 1).id);
            else
                setSelectedID(std::nullopt);
        }
    }
    if (const std::optional<ClipItem> removed = m_store.remove(clip.id)) {
        if (m_services.releasePictures)
            m_services.releasePictures({ *removed });
    }
    m_store.saveAsync();
    refresh();
}

void HistoryViewModel::annotate(ClipItem clip)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (clip.type != ClipType::Image)
        return;
    std::optional<QByteArray> bytes = m_services.readFile ? m_services.readFile(clip.content) : std::nullopt;
    if (!bytes) {
        missingFile(clip);
        return;
    }
    // The format comes from the bytes, not from the file's name.
    QBuffer buffer(&*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QImage picture = reader.canRead() ? reader.read() : QImage();
    if (picture.isNull()) {
        missingFile(clip);
        return;
    }
    if (onAnnotate)
        onAnnotate(clip, picture);
}

void HistoryViewModel::togglePin(ClipItem clip)
{
    Q_ASSERT(QThread::currentThread() == thread());
    m_store.togglePin(clip.id);
    m_store.saveAsync();
    refresh();
}

void HistoryViewModel::clearHistory()
{
    Q_ASSERT(QThread::currentThread() == thread());
    const QList<ClipItem> removed = m_store.removeAll(true);
    if (m_services.releasePictures)
        m_services.releasePictures(removed);
    m_store.saveAsync();
    refresh();
}

std::optional<QUuid> HistoryViewModel::addAnnotateResult(const QString &path, ClipItem from)
{
    Q_ASSERT(QThread::currentThread() == thread());
    const ClipItem result { QUuid::createUuid(), ClipType::Image, path, from.sourceApp, from.bundleID,
        nowSeconds(), false };
    const QList<ClipItem> evicted = m_store.add(result);
    if (m_services.releasePictures)
        m_services.releasePictures(evicted);
    m_store.saveAsync();
    refresh();
    for (const ClipItem &clip : std::as_const(m_items)) {
        if (clip.type == ClipType::Image && clip.content == path)
            return clip.id;
    }
    return std::nullopt;
}

void HistoryViewModel::pasteClip(const QString &id)
{
    const QUuid uuid = QUuid::fromString(id);
    const qsizetype index = uuid.isNull() ? -1 : indexOfId(m_visible, uuid);
    if (index >= 0)
        paste(m_visible.at(index));
}

// --- Focus and keys

void HistoryViewModel::activate(const FocusKey &key)
{
    switch (key.kind()) {
    case FocusKey::Kind::Chip:
        setFilter(key.chipType());
        return;
    case FocusKey::Kind::Row:
        setSelectedID(key.rowId());
        return;
    case FocusKey::Kind::Button: {
        const std::optional<ClipItem> clip = selectedItem();
        if (!clip)
            return;
        switch (key.itemAction()) {
        case ItemAction::Paste:
            paste(*clip);
            return;
        case ItemAction::Copy:
            copy(*clip);
            return;
        case ItemAction::Annotate:
            annotate(*clip);
            return;
        case ItemAction::Pin:
            togglePin(*clip);
            return;
        case ItemAction::Delete:
            deleteClip(*clip);
            return;
        }
        return;
    }
    case FocusKey::Kind::Action: {
        const QList<SmartAction> actions = smartActions();
        if (key.actionIndex() >= 0 && key.actionIndex() < actions.size())
            runSmartAction(actions.at(key.actionIndex()));
        return;
    }
    }
}

void HistoryViewModel::activate(const QString &key)
{
    if (const std::optional<FocusKey> focusKey = FocusKeyCodec::fromString(key))
        activate(*focusKey);
}

void HistoryViewModel::activateFocused()
{
    if (const std::optional<FocusKey> &key = m_focus.controlKey()) {
        activate(FocusKey(*key));
        return;
    }
    if (const std::optional<ClipItem> clip = selectedItem())
        paste(*clip);
}

void HistoryViewModel::routeArrow(FocusMove move)
{
    if (const std::optional<FocusKey> &key = m_focus.controlKey()) {
        spatialHop(move, FocusKey(*key));
        return;
    }
    switch (move) {
    case FocusMove::Up:
        // Up on the first row leaves the list upward (normally to the chips) instead of wrapping.
        if (m_visible.isEmpty() || (m_selectedID && m_visible.first().id == *m_selectedID))
            spatialHop(FocusMove::Up, std::nullopt);
        else
            moveSelection(-1);
        return;
    case FocusMove::Down:
        moveSelection(+1);
        return;
    case FocusMove::Left:
        spatialHop(FocusMove::Left, std::nullopt);
        return;
    case FocusMove::Right:
        if (frameOf(FocusKey::action(0)))
            setFocus(PanelFocusTarget::control(FocusKey::action(0)));
        else
            spatialHop(FocusMove::Right, std::nullopt);
        return;
    }
}

void HistoryViewModel::moveSelection(int step)
{
    if (m_visible.isEmpty())
        return;
    const qsizetype count = m_visible.size();
    const qsizetype found = m_selectedID ? indexOfId(m_visible, *m_selectedID) : -1;
    const qsizetype index = found < 0 ? 0 : found;
    const qsizetype next = ((index + step) % count + count) % count;
    setSelectedID(m_visible.at(next).id);
}

void HistoryViewModel::spatialHop(FocusMove move, std::optional<FocusKey> from)
{
    std::optional<FocusKey> origin = from;
    if (!origin && m_selectedID)
        origin = FocusKey::row(*m_selectedID);
    if (!origin)
        return;
    const std::optional<QRectF> originFrame = frameOf(*origin);
    if (!originFrame)
        return;

    QList<BandedCandidate<FocusKey, FocusBand>> candidates;
    candidates.reserve(m_frames.size());
    for (const auto &[key, rect] : m_frames) {
        if (!(key == *origin))
            candidates.append({ key, key.band(), rect });
    }
    const std::optional<FocusKey> target
        = SpatialNav::nearest(*originFrame, origin->band(), move, candidates);
    if (!target)
        return;
    if (target->kind() == FocusKey::Kind::Row) {
        // Landing on a row always gives focus back to the list.
        if (m_selectedID == target->rowId())
            setFocus(PanelFocusTarget::list());
        else
            setSelectedID(target->rowId());
        return;
    }
    setFocus(PanelFocusTarget::control(*target));
}

bool HistoryViewModel::searchCaretAllowsHop(FocusMove move, const PanelKey &key) const
{
    if (m_query.isEmpty() || !key.searchCaret)
        return true;
    const SearchCaret &caret = *key.searchCaret;
    const qsizetype start = std::min(caret.selectionStart, caret.selectionEnd);
    const qsizetype end = std::max(caret.selectionStart, caret.selectionEnd);
    if (end != start)
        return false;
    if (move == FocusMove::Left)
        return start == 0;
    if (move == FocusMove::Right)
        return start == caret.textLength;
    return true;
}

bool HistoryViewModel::handleKey(const PanelKey &key)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (m_cmdkOpen)
        return handleSheetKey(key) || handlePasteKey(key);

    using Code = PanelKey::Code;
    switch (key.code) {
    case Code::Down:
        if (key.command || key.option) {
            setFocus(PanelFocusTarget::list());
            selectLast();
        } else {
            routeArrow(FocusMove::Down);
        }
        return true;
    case Code::Up:
        if (key.command || key.option) {
            setFocus(PanelFocusTarget::list());
            selectFirst();
        } else {
            routeArrow(FocusMove::Up);
        }
        return true;
    case Code::F:
        if (!key.command)
            return false;
        setFocusToken(QUuid::createUuid());
        setFocus(PanelFocusTarget::list());
        return true;
    case Code::E:
        if (!key.command)
            return false;
        if (const std::optional<ClipItem> clip = selectedItem())
            annotate(*clip);
        return true;
    case Code::P:
        if (!key.command)
            return false;
        if (const std::optional<ClipItem> clip = selectedItem())
            togglePin(*clip);
        return true;
    case Code::Return:
        activateFocused();
        return true;
    case Code::K:
        if (!key.command)
            return false;
        openCmdk();
        return true;
    case Code::Delete:
        if (!key.command)
            return false;
        if (const std::optional<ClipItem> clip = selectedItem())
            deleteClip(*clip);
        return true;
    case Code::Escape:
        if (!m_focus.isList()) {
            setFocus(PanelFocusTarget::list());
            return true;
        }
        if (!m_query.isEmpty()) {
            setQuery(QString());
            return true;
        }
        // Left to the panel, which closes.
        return false;
    case Code::Home:
    case Code::PageUp:
        setFocus(PanelFocusTarget::list());
        selectFirst();
        return true;
    case Code::End:
    case Code::PageDown:
        setFocus(PanelFocusTarget::list());
        selectLast();
        return true;
    case Code::Left:
    case Code::Right: {
        const FocusMove move = key.code == Code::Left ? FocusMove::Left : FocusMove::Right;
        // The search field moves its caret instead.
        if (m_focus.isList() && !searchCaretAllowsHop(move, key))
            return false;
        routeArrow(move);
        return true;
    }
    default:
        return handlePasteKey(key);
    }
}

bool HistoryViewModel::handlePasteKey(const PanelKey &key)
{
    if (!key.paste)
        return false;
    // Never left to the text field, whose own paste asks the clipboard's owner and waits for it.
    if (key.searchCaret && m_services.clipboardText) {
        const QString text = m_services.clipboardText();
        if (!text.isEmpty())
            Q_EMIT fieldPasteRequested(text);
    }
    return true;
}

// --- The command sheet

bool HistoryViewModel::handleSheetKey(const PanelKey &key)
{
    using Code = PanelKey::Code;
    switch (key.code) {
    case Code::Up:
        moveCmdk(-1);
        return true;
    case Code::Down:
        moveCmdk(+1);
        return true;
    case Code::Return:
        runCmdkAt(m_cmdkIndex);
        return true;
    case Code::Escape:
        if (m_cmdkQuery.isEmpty()) {
            setCmdkOpen(false);
        } else {
            setCmdkQuery(QString());
            setCmdkIndex(0);
        }
        return true;
    default:
        break;
    }
    if (!key.command)
        return false;
    const std::optional<int> ordinal = decimalNumber(key.characters);
    if (!ordinal || *ordinal < 1 || *ordinal > 9)
        return false;
    runCmdkOrdinal(*ordinal);
    return true;
}

void HistoryViewModel::openCmdk()
{
    if (!selectedItem())
        return;
    setCmdkIndex(0);
    setCmdkQuery(QString());
    setCmdkOpen(true);
}

void HistoryViewModel::moveCmdk(int step)
{
    const qsizetype count = cmdkActions().size();
    if (count == 0)
        return;
    setCmdkIndex(int(((m_cmdkIndex + step) % count + count) % count));
}

void HistoryViewModel::runCmdkAt(int position)
{
    const QList<SmartAction> actions = cmdkActions();
    if (position >= 0 && position < actions.size())
        runSmartAction(actions.at(position));
    setCmdkOpen(false);
}

void HistoryViewModel::runCmdkOrdinal(int ordinal)
{
    const QList<SmartAction> actions = cmdkActions();
    const int index = ordinal - 1;
    if (index < 0 || index >= actions.size())
        return;
    runSmartAction(actions.at(index));
    setCmdkOpen(false);
}

void HistoryViewModel::runCmdkRow(int position)
{
    const QList<SmartAction> actions = cmdkActions();
    if (position < 0 || position >= actions.size())
        return;
    setCmdkIndex(position);
    runSmartAction(actions.at(position));
    setCmdkOpen(false);
}

void HistoryViewModel::runSmartAction(const SmartAction &action)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (!action.run)
        return;
    const SmartActionResult result = action.run();
    // The action's toast first: a toast of the runner's own replaces it and stays.
    showToast(result.toast);
    if (m_services.performEffect)
        m_services.performEffect(result.effect, *this);
}
