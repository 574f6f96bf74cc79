#include "FocusKeyCodec.h"

namespace FocusKeyCodec {

QString itemActionName(ItemAction action)
{
    switch (action) {
    case ItemAction::Paste:
        return QStringLiteral("paste");
    case ItemAction::Copy:
        return QStringLiteral("copy");
    case ItemAction::Annotate:
        return QStringLiteral("annotate");
    case ItemAction::Pin:
        return QStringLiteral("pin");
    case ItemAction::Delete:
        return QStringLiteral("delete");
    }
    return {};
}

QString toString(const FocusKey &key)
{
    switch (key.kind()) {
    case FocusKey::Kind::Chip:
        return QStringLiteral("chip:") + (key.chipType() ? ClipTypes::rawValue(*key.chipType()) : QString());
    case FocusKey::Kind::Row:
        return QStringLiteral("row:") + key.rowId().toString(QUuid::WithoutBraces);
    case FocusKey::Kind::Button:
        return QStringLiteral("button:") + itemActionName(key.itemAction());
    case FocusKey::Kind::Action:
        return QStringLiteral("action:") + QString::number(key.actionIndex());
    }
    return {};
}

std::optional<FocusKey> fromString(QStringView text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::nullopt;
    const QStringView kind = text.first(colon);
    const QStringView payload = text.sliced(colon + 1);
    if (kind == QLatin1String("chip")) {
        if (payload.isEmpty())
            return FocusKey::chip(std::nullopt);
        if (const std::optional<ClipType> type = ClipTypes::fromRawValue(payload))
            return FocusKey::chip(*type);
        return std::nullopt;
    }
    if (kind == QLatin1String("row")) {
        // QUuid::fromString also takes braces; only the bare form round-trips.
        if (payload.size() != 36)
            return std::nullopt;
        const QUuid id = QUuid::fromString(payload);
        if (id.isNull())
            return std::nullopt;
        return FocusKey::row(id);
    }
    if (kind == QLatin1String("button")) {
        for (ItemAction action : FocusKeys::allItemActions) {
            if (payload == itemActionName(action))
                return FocusKey::button(action);
        }
        return std::nullopt;
    }
    if (kind == QLatin1String("action")) {
        // Digits only (toLongLong would also skip white space and take a "+").
        const QStringView digits = payload.startsWith(QLatin1Char('-')) ? payload.sliced(1) : payload;
        if (digits.isEmpty())
            return std::nullopt;
        for (QChar c : digits) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        }
        bool ok = false;
        const qint64 index = payload.toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        return FocusKey::action(index);
    }
    return std::nullopt;
}

}
