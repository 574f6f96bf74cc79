#include "TypeDisplay.h"

#include "ImageDimensions.h"
#include "RelativeTime.h"
#include "TextUnits.h"

#include <QStringList>

namespace {

constexpr qsizetype titleCharacters = 200;

// The name after the last slash, trailing slashes ignored, as ClipItem's snippet takes it.
QString lastPathComponent(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path == QLatin1String("/"))
        return path;
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The characters before the first one that is a lone line feed, at most `limit` of them. A CR LF
// pair is one character and not a line feed, so it does not end the line.
QString firstLine(const QString &text, qsizetype limit)
{
    if (text.isEmpty())
        return text;
    qsizetype start = 0;
    qsizetype count = 0;
    TextUnits::forEachCharacter(text, [&](QStringView character) {
        if (count == limit)
            return false;
        if (character == u"\n")
            return false;
        start += character.size();
        ++count;
        return true;
    });
    return text.first(start);
}

}

namespace TypeDisplay {

TypeMeta meta(ClipType type)
{
    switch (type) {
    case ClipType::Text:
        return { QStringLiteral("Text"), QColor::fromRgbF(0.557f, 0.608f, 0.710f) };
    case ClipType::Link:
        return { QStringLiteral("Links"), QColor::fromRgbF(0.239f, 0.545f, 1.0f) };
    case ClipType::Image:
        return { QStringLiteral("Images"), QColor::fromRgbF(0.690f, 0.424f, 1.0f) };
    case ClipType::Color:
        return { QStringLiteral("Colors"), QColor::fromRgbF(1.0f, 0.624f, 0.263f) };
    case ClipType::Code:
        return { QStringLiteral("Code"), QColor::fromRgbF(0.204f, 0.827f, 0.600f) };
    case ClipType::File:
        return { QStringLiteral("Files"), QColor::fromRgbF(0.176f, 0.831f, 0.749f) };
    }
    return {};
}

QString rowTitle(const ClipItem &item)
{
    switch (item.type) {
    case ClipType::Text: {
        // Cut first, then flatten: a CR LF pair counts as one character and becomes one space.
        QString title = TextUnits::leftCharacters(item.content, titleCharacters).toString();
        title.replace(QLatin1String("\r\n"), QLatin1String(" "));
        title.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return title;
    }
    case ClipType::Link:
        return item.content;
    case ClipType::Image:
        return ImageDimensions::label(item.content).value_or(QStringLiteral("Image"));
    case ClipType::Color:
        return item.content.toUpper();
    case ClipType::Code:
        return firstLine(item.content, titleCharacters);
    case ClipType::File:
        return lastPathComponent(item.content);
    }
    return item.content;
}

QString accessibilityLabel(const ClipItem &item, double now)
{
    QStringList parts { meta(item.type).title, rowTitle(item) };
    if (item.sourceApp)
        parts.append(QStringLiteral("from ") + *item.sourceApp);
    parts.append(QStringLiteral("copied ") + RelativeTime::label(item.createdAt, now));
    if (item.isPinned)
        parts.append(QStringLiteral("pinned"));
    return parts.join(QLatin1String(", "));
}

}
