#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <optional>

namespace ClipTypes {
Q_NAMESPACE
enum class ClipType { Text, Link, Image, Color, Code, File };
Q_ENUM_NS(ClipType)
}
using ClipType = ClipTypes::ClipType;

namespace ClipTypes {
// Declaration order: the filter chips and the per-type counts follow it.
inline constexpr std::array<ClipType, 6> allCases { ClipType::Text, ClipType::Link, ClipType::Image,
                                                    ClipType::Color, ClipType::Code, ClipType::File };

// The raw value stored in the history file ("text", "link", …).
QString rawValue(ClipType type);
// Exact, case-sensitive inverse of rawValue().
std::optional<ClipType> fromRawValue(QStringView raw);
}
