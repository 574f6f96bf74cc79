#pragma once

#include "ClipType.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <optional>

// Seconds between 1970-01-01 and 2001-01-01 00:00:00 UTC, the epoch of `createdAt`.
inline constexpr double referenceDateOffset = 978307200.0;

inline double referenceSeconds(const QDateTime &dateTime)
{
    return double(dateTime.toMSecsSinceEpoch()) / 1000.0 - referenceDateOffset;
}

inline QDateTime dateTimeFromReference(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(qint64((seconds + referenceDateOffset) * 1000.0), Qt::UTC);
}

// One history entry. `id`, `type` and `content` never change; the store moves `createdAt`
// forward, updates the source application and toggles the pin.
struct ClipItem {
    QUuid id;
    ClipType type = ClipType::Text;
    // Text as copied (never trimmed), a link, a colour's hex text, a file path, or the absolute
    // path of a picture's PNG file.
    QString content;
    std::optional<QString> sourceApp;
    std::optional<QString> bundleID;
    // Seconds since 2001-01-01 00:00:00 UTC.
    double createdAt = 0;
    bool isPinned = false;

    // The quoted short label used in toasts, e.g. “example.com”.
    QString snippet() const;

    // The element of the history file's array.
    QJsonObject toJson() const;
    // Fails on a missing or mistyped required key, a bad UUID or an unknown type.
    static std::optional<ClipItem> fromJson(const QJsonObject &object);

    // All seven fields; the strings by Unicode canonical equivalence.
    friend bool operator==(const ClipItem &a, const ClipItem &b);
};

// Compares two texts by Unicode canonical equivalence.
bool canonicallyEqual(const QString &a, const QString &b);
