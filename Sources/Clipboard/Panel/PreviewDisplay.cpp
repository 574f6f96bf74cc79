/*
 * Turns clip content into display strings with free functions that keep no state between calls.
 * Most are plain computations, but readFileFacts() touches the file system, so captionParts()
 * takes its result as an argument instead of calling it. A caption can thus be built before the
 * facts arrive and again afterwards. Numbers meant for reading go through QLocale, while colour
 * components stay plain integers.
 */
#include "PreviewDisplay.h"

#include "ColorMath.h"
#include "ImageDimensions.h"
#include "LinkHost.h"
#include "LinkUrl.h"
#include "PanelDisplay.h"
#include "TextUnits.h"
#include "Utf8Text.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>

using namespace Qt::StringLiterals;

namespace PreviewDisplay {

PreviewText previewText(QStringView content)
{
    const QStringView shown = TextUnits::leftCharacters(content, previewLimit);
    // The cut is a prefix of the content, so comparing UTF-16 lengths is enough to tell whether
    // anything was left out, without counting the content's characters.
    return { shown.toString(), shown.size() < content.size() };
}

QString truncationNote()
{
    return QCoreApplication::translate(
        "PreviewBody", "Preview shows the first %1 characters \u2014 Paste inserts the full text.")
        .arg(QLocale().toString(qint64(previewLimit)));
}

std::optional<ColorRows> colorRows(const QString &content)
{
    const std::optional<ColorMath::RGB> rgb = ColorMath::hexToRGB(content);
    if (!rgb)
        return std::nullopt;
    const ColorMath::HSL hsl = ColorMath::rgbToHSL(rgb->r, rgb->g, rgb->b);
    // Pure red gives "255, 0, 0" and "0°, 100%, 50%"; a percent sign with no digit after it is no
    // placeholder, so arg() leaves it in the text.
    return ColorRows {
        content.toUpper(),
        u"%1, %2, %3"_s.arg(rgb->r).arg(rgb->g).arg(rgb->b),
        u"%1\u00B0, %2%, %3%"_s.arg(hsl.h).arg(hsl.s).arg(hsl.l),
    };
}

LinkParts linkParts(const QString &content)
{
    LinkParts parts;
    parts.host = LinkHost::asWritten(content);
    const std::optional<QUrl> url = LinkUrl::parsed(content);
    const QString path = url ? url->path(QUrl::FullyDecoded) : QString();
    // The dash stands for an unparsable link as well as an empty path; a path of just "/" is shown
    // as it is.
    parts.path = path.isEmpty() ? u"\u2014"_s : path;
    parts.badge = TextUnits::leftCharacters(parts.host, 1).toString().toUpper();
    return parts;
}

FileFacts readFileFacts(const QString &path)
{
    FileFacts facts;
    const QFileInfo info(path);
    // stat() follows links: a dangling one counts as missing.
    if (!info.exists())
        return facts;
    facts.exists = true;
    facts.isFolder = info.isDir();
    facts.kind = QMimeDatabase().mimeTypeForFile(info).comment();
    // A folder's size stays unset, so the caption leaves it out instead of showing a number that
    // says nothing about the contents.
    if (!facts.isFolder)
        facts.size = info.size();
    return facts;
}

QString byteCount(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

QStringList captionParts(const ClipItem &item, double now, const std::optional<FileFacts> &file)
{
    QStringList parts { item.sourceApp.value_or(u"Unknown"_s), PanelDisplay::ageLabel(item.createdAt, now) };
    switch (item.type) {
    case ClipType::Text:
        // The size is taken first, so a huge text is never walked character by character.
        if (const qsizetype bytes = Utf8Text::byteCount(item.content); bytes > countLimit)
            parts.append(byteCount(bytes));
        else
            parts.append(
                QLocale().toString(qint64(TextUnits::characterCount(item.content))) + u" characters"_s);
        break;
    // Counting separators plus one makes empty code 1 line and "a\nb\n" 3 lines, as the trailing
    // feed opens another.
    case ClipType::Code:
        // Line feeds only: CR LF ends one line, a lone CR none.
        parts.append(QLocale().toString(qint64(QStringView(item.content).count(u'\n')) + 1) + u" lines"_s);
        break;
    case ClipType::Image:
        if (const std::optional<QString> dimensions = ImageDimensions::label(item.content))
            parts.append(*dimensions);
        break;
    case ClipType::File:
        if (file && file->exists) {
            if (!file->kind.isEmpty())
                parts.append(file->kind);
            if (file->size)
                parts.append(byteCount(*file->size));
        }
        break;
    case ClipType::Link:
    case ClipType::Color:
        break;
    }
    return parts;
}

QString commandCap(int index, bool highlighted)
{
    // Tested first, so a highlighted row among the first nine shows the Return sign and not its
    // number.
    if (highlighted)
        return u"\u23CE"_s;
    // Indexes count from 0: 0 gives "Ctrl 1", 8 gives "Ctrl 9", and 9 or a negative index gets no
    // cap.
    if (index >= 0 && index < 9)
        return u"Ctrl "_s + QString::number(index + 1);
    return {};
}

}
