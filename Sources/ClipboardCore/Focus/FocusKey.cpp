/*
 * Maps a focus key to its panel band and hashes it by its kind and the one payload field that kind
 * uses.
 */
#include "FocusKey.h"

#include <QHashFunctions>

FocusBand FocusKey::band() const
{
    switch (m_kind) {
    case Kind::Chip:
        return FocusBand::Header;
    case Kind::Row:
        return FocusBand::List;
    case Kind::Button:
    case Kind::Action:
        return FocusBand::Preview;
    }
    return FocusBand::Preview;
}

size_t qHash(const FocusKey &key, size_t seed) noexcept
{
    // The kind is mixed in so that, say, action(0) and button(paste) hash apart.
    const int kind = int(key.kind());
    switch (key.kind()) {
    case FocusKey::Kind::Chip:
        // The "All" chip hashes as 0 and a typed chip as its enum value plus 1, so "All" stays
        // apart from the first type, whose value is 0.
        return qHashMulti(seed, kind, key.chipType() ? int(*key.chipType()) + 1 : 0);
    case FocusKey::Kind::Row:
        return qHashMulti(seed, kind, key.rowId());
    case FocusKey::Kind::Button:
        return qHashMulti(seed, kind, int(key.itemAction()));
    case FocusKey::Kind::Action:
        return qHashMulti(seed, kind, key.actionIndex());
    }
    return seed;
}
