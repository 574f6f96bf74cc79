#pragma once

#include "ClipItem.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

// The texts of the preview pane and the command sheet that are worth a test of their own: the cut
// of a long text, a colour's rows, a link's parts, the caption's facts and the sheet's key caps.
namespace PreviewDisplay {

// Text and code previews lay out at most this many user-perceived characters.
inline constexpr qsizetype previewLimit = 20000;
// The caption counts a text's characters only up to this many UTF-8 bytes; beyond, it gives the size.
inline constexpr qsizetype countLimit = 262144;

struct PreviewText
{
    QString shown;
    bool truncated = false;
};
// The first previewLimit characters of `content`; its cost follows the limit, not the content's length.
PreviewText previewText(QStringView content);
// "Preview shows the first 20,000 characters — Paste inserts the full text." (current locale)
QString truncationNote();

struct ColorRows
{
    QString hex;
    QString rgb;
    QString hsl;
};
// HEX (the content upper-cased, as stored), RGB and HSL in plain integers; none when the content is
// not a hexadecimal colour.
std::optional<ColorRows> colorRows(const QString &content);

// Of the content read as the type detector reads it (LinkUrl).
struct LinkParts
{
    // As written; the whole content when it does not parse as a URL or has no host.
    QString host;
    // Percent-decoded; "—" when there is none.
    QString path;
    // The host's first character in upper case.
    QString badge;
};
LinkParts linkParts(const QString &content);

// What the file system says about a file clip's path.
struct FileFacts
{
    bool exists = false;
    bool isFolder = false;
    // The file type's description ("PDF document"); empty when unknown.
    QString kind;
    // None for a folder.
    std::optional<qint64> size;

    friend bool operator==(const FileFacts &, const FileFacts &) = default;
};
// Reads the file's attributes and sniffs its type; may block on a slow file system, so it runs off
// the GUI thread. Any thread.
FileFacts readFileFacts(const QString &path);

// The caption's parts after the application icon: the source ("Unknown"), the age at `now`
// (seconds since 2001), then a text's character count or size, code's line count, a picture's
// dimensions, or a file's kind and size from `file` (none yet, or a missing file: no part).
// A picture's dimensions are read from its header, once per path.
QStringList captionParts(const ClipItem &item, double now, const std::optional<FileFacts> &file);

// A byte count in decimal units ("262.1 kB"), for the current locale.
QString byteCount(qint64 bytes);

// The key cap of the command sheet's row at `index`: "⏎" on the highlighted row, "Ctrl 1" to
// "Ctrl 9" on the first nine, none (empty) on the others.
QString commandCap(int index, bool highlighted);

}
