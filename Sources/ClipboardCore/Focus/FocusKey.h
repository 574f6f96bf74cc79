#pragma once

#include "ClipType.h"

#include <QObject>
#include <QUuid>
#include <QtGlobal>
#include <array>
#include <cstddef>
#include <functional>
#include <optional>

namespace FocusKeys {
Q_NAMESPACE

// The horizontal band of the panel a focusable control lies in; spatial navigation tries the
// focused control's own band before the others.
enum class FocusBand { Header, List, Preview };
Q_ENUM_NS(FocusBand)

// The preview pane's item buttons; declaration order is their left-to-right order.
enum class ItemAction { Paste, Copy, Annotate, Pin, Delete };
Q_ENUM_NS(ItemAction)

inline constexpr std::array<ItemAction, 5> allItemActions { ItemAction::Paste, ItemAction::Copy,
    ItemAction::Annotate, ItemAction::Pin, ItemAction::Delete };
}
using FocusBand = FocusKeys::FocusBand;
using ItemAction = FocusKeys::ItemAction;

// Names one focusable control of the panel: a filter chip (no type for "All"), a history row, an
// item button of the preview, or the smart-action chip at a 0-based position. A tagged value rather
// than a std::variant so that QML-facing code and tests can read the payload without visitors;
// the payload fields a kind does not use stay at their defaults, so memberwise equality is exact.
class FocusKey
{
public:
    enum class Kind { Chip, Row, Button, Action };

    static FocusKey chip(std::optional<ClipType> type)
    {
        FocusKey key(Kind::Chip);
        key.m_chipType = type;
        return key;
    }
    static FocusKey row(const QUuid &id)
    {
        FocusKey key(Kind::Row);
        key.m_rowId = id;
        return key;
    }
    static FocusKey button(ItemAction action)
    {
        FocusKey key(Kind::Button);
        key.m_itemAction = action;
        return key;
    }
    // The position is only meaningful against the smart-action list it was taken from.
    static FocusKey action(qint64 index)
    {
        FocusKey key(Kind::Action);
        key.m_actionIndex = index;
        return key;
    }

    Kind kind() const { return m_kind; }
    // Meaningful for Chip only; nullopt is the "All" chip.
    std::optional<ClipType> chipType() const { return m_chipType; }
    // Meaningful for Row only.
    QUuid rowId() const { return m_rowId; }
    // Meaningful for Button only.
    ItemAction itemAction() const { return m_itemAction; }
    // Meaningful for Action only.
    qint64 actionIndex() const { return m_actionIndex; }

    FocusBand band() const;

    friend bool operator==(const FocusKey &, const FocusKey &) = default;

private:
    explicit FocusKey(Kind kind)
        : m_kind(kind)
    { }

    Kind m_kind;
    std::optional<ClipType> m_chipType;
    QUuid m_rowId;
    ItemAction m_itemAction = ItemAction::Paste;
    qint64 m_actionIndex = 0;
};

size_t qHash(const FocusKey &key, size_t seed = 0) noexcept;

template <> struct std::hash<FocusKey>
{
    size_t operator()(const FocusKey &key) const noexcept { return qHash(key); }
};
