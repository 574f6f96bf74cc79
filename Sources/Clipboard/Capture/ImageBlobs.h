#pragma once

#include "ClipItem.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class QDateTime;
class QFile;
class QImage;

// The picture files beside the history: one PNG file per picture in the images folder, named
// by the SHA-256 of its bytes, so equal pictures share one file and a file never changes once
// written. Everything here may run off the main thread.
namespace ImageBlobs {

// The most decoded picture data read here, in MiB: a 16384 × 16384 RGBA picture, as large as a
// desktop's picture gets (Qt stops at 128 MiB by default, below one 8000 × 6000 screenshot).
inline constexpr int decodeLimitMiB = 1024;
// Sets Qt's process-wide decoding limit to decodeLimitMiB, so that the thumbnails and the editor
// read every picture that was captured. The composition root calls it before any picture is read;
// decode() makes sure of it too.
void raiseDecodeLimit();
// Decodes picture data of any format Qt reads. A picture above decodeLimitMiB is skipped, with a
// log line; data that does not decode gives a null image without one.
QImage decode(const QByteArray &data);

// Decodes the picture (as decode()), re-encodes it as PNG and stores it; returns the file's
// absolute path, or none when the data cannot be decoded or the file cannot be written. An
// existing file of the same name is reused without writing.
std::optional<QString> write(const QByteArray &data, const QString &folder);
// The same for a picture already decoded.
std::optional<QString> write(const QImage &image, const QString &folder);

// The PNG encoding stored for a picture: its pixels (16 bits a channel when it has them, grey as
// grey, alpha only when it has some), colour profile, resolution and offset, and no texts or
// dates, so the same picture always gives the same bytes.
QByteArray encodePng(const QImage &image);
// The name stem of a picture file: the SHA-256 of its PNG bytes in 64 lower-case hex digits.
QString filename(const QByteArray &png);

// The images folder of the running program, set once at start: from then on a picture clip's
// file is read or deleted only when it lies inside this folder, since a history record may
// name any path. Until it is set (tests of single pieces) any regular file counts.
void useFolder(const QString &folder);
// The file a picture clip's `content` names, resolved (links followed), when it is a regular
// file directly inside the images folder; none otherwise. Nothing is opened.
std::optional<QString> storedPath(const QString &content);
// Opens that file for reading, without blocking on a pipe or device; false when it is none.
bool openStored(QFile &file, const QString &content);
// The whole of that file; none when it is none or cannot be read.
std::optional<QByteArray> readStored(const QString &content);
// The names of picture files ("<64 hex digits>.png") that occur anywhere in `bytes`.
QSet<QString> namesIn(const QByteArray &bytes);

// Deletes the files of the picture clips among `clips` that are stored pictures; failures are
// ignored.
void release(const QList<ClipItem> &clips);

// Deletes, in the background, the PNG files of the folder that no picture clip of `clips` and no
// file of `keptAside` (histories kept aside as unreadable) names and that are more than 60 s
// old (a moment-old file may belong to a capture in flight).
QFuture<void> sweepOrphans(
    const QString &folder, const QList<ClipItem> &clips, const QStringList &keptAside = {});
// The sweep itself: deletes the unnamed "*.png" files last modified before `cutoff` (files
// whose date cannot be read count as old).
void removeOrphans(const QString &folder, const QSet<QString> &names, const QDateTime &cutoff);

}
