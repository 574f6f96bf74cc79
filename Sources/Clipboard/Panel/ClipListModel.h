#pragma once

#include "ClipItem.h"

#include <QAbstractListModel>
#include <QList>
#include <functional>

// The panel's rows (the view model's visible clips) as a list model for QML. New lists are
// applied as removals, moves and insertions by clip id rather than a reset, so a list view keeps
// its scroll position and delegates while the user types or the history changes; only a change
// too large to diff cheaply resets the model.
class ClipListModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TypeRole,
        ContentRole,
        SourceAppRole,
        BundleIdRole,
        CreatedAtRole,
        PinnedRole,
        RowTitleRole,
        TypeTitleRole,
        TintRole,
        AccessibilityLabelRole,
    };
    Q_ENUM(Role)

    // `now` gives the current time in seconds since 2001, for the spoken label's age.
    explicit ClipListModel(std::function<double()> now, QObject *parent = nullptr);

    int count() const { return int(m_rows.size()); }
    const QList<ClipItem> &rows() const { return m_rows; }

    // Makes the model hold `rows`; returns whether anything changed (ids, order or any field).
    bool setRows(const QList<ClipItem> &rows);

    // The row of the clip whose id has this text form (lower case, no braces); -1 when not listed.
    Q_INVOKABLE int indexOfId(const QString &id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    std::function<double()> m_now;
    QList<ClipItem> m_rows;
};
