#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

// UTF-8 measures and strict decoding. QString::fromUtf8 silently replaces malformed bytes with
// U+FFFD, so anything that must refuse malformed input decodes through here.
namespace Utf8Text {

// The number of bytes `text` takes in UTF-8 (a lone surrogate, which has no UTF-8 form, counts 2).
qsizetype byteCount(QStringView text);
// byteCount(text) <= limit; the length alone decides whenever it can, so a huge text is never walked.
bool fitsIn(QStringView text, qsizetype limit);
// The text `bytes` encode when they are well-formed UTF-8 (a leading byte-order mark is kept as U+FEFF),
// otherwise nothing.
std::optional<QString> decodeStrict(QByteArrayView bytes);
// Whether every surrogate in `text` is part of a pair, so that it converts to UTF-8 losslessly
// (QString::toUtf8 turns a lone surrogate into "?").
bool isWellFormed(QStringView text);
// The UTF-8 form of `text` when it is well-formed, otherwise nothing; one pass instead of the two
// of isWellFormed and toUtf8.
std::optional<QByteArray> encodeStrict(QStringView text);

}
