/*
 * Compares clips, builds their quoted labels and converts them to and from JSON records. toJson()
 * leaves out unset optional strings, and fromJson() reads a missing or null one back as unset; any
 * other mismatch rejects the whole record, so callers never get a half-filled clip.
 */
#include "ClipItem.h"

#include "LinkHost.h"
#include "TextUnits.h"

#include <QJsonValue>

bool canonicallyEqual(const QString &a, const QString &b)
{
    // Identical strings skip the two normalizations. Otherwise é as U+00E9 equals e followed by
    // U+0301, since both decompose to the latter.
    if (a == b)
        return true;
    return a.normalized(QString::NormalizationForm_D) == b.normalized(QString::NormalizationForm_D);
}

static bool optionalEqual(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    // Both are set or both unset by now, so testing one is enough before dereferencing the two.
    return !a || canonicallyEqual(*a, *b);
}

bool operator==(const ClipItem &a, const ClipItem &b)
{
    // The dates are compared as exact doubles, with no tolerance.
    return a.id == b.id && a.type == b.type && canonicallyEqual(a.content, b.content)
        && optionalEqual(a.sourceApp, b.sourceApp) && optionalEqual(a.bundleID, b.bundleID)
        && a.createdAt == b.createdAt && a.isPinned == b.isPinned;
}

static QString lastPathComponent(QString path)
{
    // Trailing slashes go first, so "/a/b/" gives "b" rather than an empty name. Stopping at one
    // character keeps "/" for the root.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path == QLatin1String("/"))
        return path;
    // Without a slash lastIndexOf() is -1, so mid(0) returns the whole text.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString ClipItem::snippet() const
{
    QString base;
    switch (type) {
    case ClipType::Text:
        // A CR LF pair is one character and becomes one space, like a lone line feed.
        base = TextUnits::leftCharacters(content, 64).toString();
        // The pair must be replaced before the lone line feed, or its carriage return would stay
        // behind in the label.
        base.replace(QLatin1String("\r\n"), QLatin1String(" "));
        base.replace(QLatin1Char('\n'), QLatin1Char(' '));
        break;
    case ClipType::Link:
        base = LinkHost::asWritten(content);
        break;
    case ClipType::Image:
        base = QStringLiteral("image");
        break;
    case ClipType::Color:
        base = content.toUpper();
        break;
    case ClipType::Code:
        base = QStringLiteral("code snippet");
        break;
    case ClipType::File:
        base = lastPathComponent(content);
        break;
    }
    return QChar(0x201C) + TextUnits::truncated(base, 32) + QChar(0x201D);
}

QJsonObject ClipItem::toJson() const
{
    QJsonObject object;
    // Without braces the text has the 36 characters that fromJson() insists on.
    object.insert(QLatin1String("id"), id.toString(QUuid::WithoutBraces).toUpper());
    object.insert(QLatin1String("type"), ClipTypes::rawValue(type));
    object.insert(QLatin1String("content"), content);
    if (sourceApp)
        object.insert(QLatin1String("sourceApp"), *sourceApp);
    if (bundleID)
        object.insert(QLatin1String("bundleID"), *bundleID);
    object.insert(QLatin1String("createdAt"), createdAt);
    object.insert(QLatin1String("isPinned"), isPinned);
    return object;
}

// The outer optional tells whether the value is acceptable, the inner one whether there is a
// string: missing or null gives a set outer with an empty inner, a number gives an empty outer.
static std::optional<std::optional<QString>> optionalString(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::optional<QString>();
    if (!value.isString())
        return std::nullopt;
    return std::optional<QString>(value.toString());
}

std::optional<ClipItem> ClipItem::fromJson(const QJsonObject &object)
{
    const QJsonValue id = object.value(QLatin1String("id"));
    const QJsonValue type = object.value(QLatin1String("type"));
    const QJsonValue content = object.value(QLatin1String("content"));
    const QJsonValue createdAt = object.value(QLatin1String("createdAt"));
    const QJsonValue isPinned = object.value(QLatin1String("isPinned"));
    if (!id.isString() || !type.isString() || !content.isString() || !createdAt.isDouble() || !isPinned.isBool())
        return std::nullopt;

    const QString idText = id.toString();
    // fromString() also takes the braced form, which has 38 characters; the length check rules it
    // out.
    if (idText.size() != 36)
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(idText);
    // fromString() returns a null UUID for malformed text too, so a null result counts only when
    // the text spells it out.
    if (uuid.isNull() && idText != QLatin1String("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    const std::optional<ClipType> clipType = ClipTypes::fromRawValue(type.toString());
    if (!clipType)
        return std::nullopt;
    const auto sourceApp = optionalString(object, QLatin1String("sourceApp"));
    const auto bundleID = optionalString(object, QLatin1String("bundleID"));
    // Tests the outer optionals only: an absent name passes, a mistyped one fails the record.
    if (!sourceApp || !bundleID)
        return std::nullopt;

    ClipItem item;
    item.id = uuid;
    item.type = *clipType;
    item.content = content.toString();
    item.sourceApp = *sourceApp;
    item.bundleID = *bundleID;
    item.createdAt = createdAt.toDouble();
    item.isPinned = isPinned.toBool();
    return item;
}
