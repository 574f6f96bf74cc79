#include "ClipListModel.h"

#include "TypeDisplay.h"

#include <QSet>

namespace {

// Element moves and id comparisons a diff may cost before a reset is cheaper for model and views.
constexpr qsizetype diffBudget = 300000;

// Type and content never change under an id; the store re-dates, re-pins and re-attributes.
bool sameFields(const ClipItem &a, const ClipItem &b)
{
    return a.type == b.type && a.createdAt == b.createdAt && a.isPinned == b.isPinned
        && a.sourceApp == b.sourceApp && a.bundleID == b.bundleID;
}

}

ClipListModel::ClipListModel(std::function<double()> now, QObject *parent)
    : QAbstractListModel(parent)
    , m_now(std::move(now))
{ }

bool ClipListModel::setRows(const QList<ClipItem> &next)
{
    const qsizetype oldCount = m_rows.size();
    bool changed = false;

    auto updateFields = [&](qsizetype row, const ClipItem &clip) {
        if (sameFields(m_rows.at(row), clip))
            return;
        m_rows[row] = clip;
        const QModelIndex at = index(int(row));
        Q_EMIT dataChanged(at, at);
        changed = true;
    };
    auto reset = [&] {
        beginResetModel();
        m_rows = next;
        endResetModel();
        changed = true;
    };

    bool sameOrder = m_rows.size() == next.size();
    for (qsizetype i = 0; sameOrder && i < next.size(); ++i)
        sameOrder = m_rows.at(i).id == next.at(i).id;
    if (sameOrder) {
        for (qsizetype i = 0; i < next.size(); ++i)
            updateFields(i, next.at(i));
        return changed;
    }

    QSet<QUuid> nextIds;
    nextIds.reserve(next.size());
    for (const ClipItem &clip : next)
        nextIds.insert(clip.id);

    // Removals, in runs from the back; each run shifts the rows kept behind it.
    qsizetype removalCost = 0;
    qsizetype keptBehind = 0;
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        if (nextIds.contains(m_rows.at(i).id))
            ++keptBehind;
        else if (i == 0 || nextIds.contains(m_rows.at(i - 1).id))
            removalCost += keptBehind + 1;
    }
    if (removalCost > diffBudget) {
        reset();
        Q_EMIT countChanged();
        return true;
    }
    for (qsizetype end = m_rows.size(); end > 0;) {
        if (nextIds.contains(m_rows.at(end - 1).id)) {
            --end;
            continue;
        }
        qsizetype start = end - 1;
        while (start > 0 && !nextIds.contains(m_rows.at(start - 1).id))
            --start;
        beginRemoveRows({}, int(start), int(end - 1));
        m_rows.remove(start, end - start);
        endRemoveRows();
        changed = true;
        end = start;
    }

    // The rows left are all in `next`; walk it, moving rows up and inserting new ones in runs.
    QSet<QUuid> present;
    present.reserve(m_rows.size());
    for (const ClipItem &clip : std::as_const(m_rows))
        present.insert(clip.id);
    // Each run of insertions shifts the rows behind it; many runs (a query deleted) reset at once.
    qsizetype insertionRuns = 0;
    for (qsizetype i = 0; i < next.size(); ++i) {
        if (!present.contains(next.at(i).id) && (i == 0 || present.contains(next.at(i - 1).id)))
            ++insertionRuns;
    }
    if (insertionRuns * next.size() > diffBudget) {
        reset();
        Q_EMIT countChanged();
        return true;
    }
    qsizetype cost = 0;
    for (qsizetype i = 0; i < next.size();) {
        const ClipItem &clip = next.at(i);
        if (i < m_rows.size() && m_rows.at(i).id == clip.id) {
            updateFields(i, clip);
            ++i;
            continue;
        }
        if (present.contains(clip.id)) {
            qsizetype from = i + 1;
            while (m_rows.at(from).id != clip.id)
                ++from;
            cost += 2 * (from - i);
            if (cost > diffBudget) {
                reset();
                break;
            }
            beginMoveRows({}, int(from), int(from), {}, int(i));
            m_rows.move(from, i);
            endMoveRows();
            changed = true;
            updateFields(i, clip);
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < next.size() && !present.contains(next.at(end).id))
            ++end;
        cost += m_rows.size() - i + (end - i);
        if (cost > diffBudget) {
            reset();
            break;
        }
        beginInsertRows({}, int(i), int(end - 1));
        m_rows.insert(i, end - i, ClipItem());
        for (qsizetype k = i; k < end; ++k)
            m_rows[k] = next.at(k);
        endInsertRows();
        changed = true;
        i = end;
    }

    if (m_rows.size() != oldCount)
        Q_EMIT countChanged();
    return changed;
}

int ClipListModel::indexOfId(const QString &id) const
{
    const QUuid uuid = QUuid::fromString(id);
    if (uuid.isNull())
        return -1;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).id == uuid)
            return int(i);
    }
    return -1;
}

int ClipListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ClipListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ClipItem &clip = m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return clip.id.toString(QUuid::WithoutBraces);
    case TypeRole:
        return ClipTypes::rawValue(clip.type);
    case ContentRole:
        return clip.content;
    case SourceAppRole:
        return clip.sourceApp ? QVariant(*clip.sourceApp) : QVariant();
    case BundleIdRole:
        return clip.bundleID ? QVariant(*clip.bundleID) : QVariant();
    case CreatedAtRole:
        return clip.createdAt;
    case PinnedRole:
        return clip.isPinned;
    case RowTitleRole:
        return TypeDisplay::rowTitle(clip);
    case TypeTitleRole:
        return TypeDisplay::meta(clip.type).title;
    case TintRole:
        return TypeDisplay::meta(clip.type).tint;
    case AccessibilityLabelRole:
        return TypeDisplay::accessibilityLabel(clip, m_now ? m_now() : clip.createdAt);
    default:
        return {};
    }
}

QHash<int, QByteArray> ClipListModel::roleNames() const
{
    return {
        { IdRole, "clipId" },
        { TypeRole, "type" },
        { ContentRole, "content" },
        { SourceAppRole, "sourceApp" },
        { BundleIdRole, "bundleID" },
        { CreatedAtRole, "createdAt" },
        { PinnedRole, "isPinned" },
        { RowTitleRole, "rowTitle" },
        { TypeTitleRole, "typeTitle" },
        { TintRole, "tint" },
        { AccessibilityLabelRole, "accessibilityLabel" },
    };
}
