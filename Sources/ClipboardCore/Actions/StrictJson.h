#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>

// Strict RFC 8259 JSON, re-written with sorted keys. QJsonDocument is not used: it accepts
// invalid escapes (dropping the backslash), raw control characters and lone surrogates, rounds
// numbers through double, never escapes "/", and indents with four spaces plus a final newline.
// Here numbers are copied as written, every "/" is written as "\/", non-ASCII text stays UTF-8,
// object keys are sorted by code point at every level (the last of duplicate keys wins) and
// arrays keep their order.
namespace StrictJson {

enum class Layout {
    // Two-space indentation, "key": value, [] and {} when empty, no final newline.
    Pretty,
    // No optional white space at all.
    Compact,
};

enum class Root { Any, Object };

// Deeper documents give nothing, as does output beyond outputLimit bytes: pretty-printing
// grows with the depth, and a hostile 256 KiB document would otherwise ask for gigabytes.
inline constexpr int depthLimit = 512;
inline constexpr qsizetype outputLimit = 8 * 1024 * 1024;

// One whole document (surrounding JSON white space allowed) re-written, or nothing when it is not
// strict JSON, its root is not what `root` asks, or a limit is passed. Text that takes more than
// `byteLimit` bytes in UTF-8 gives nothing too (the parser needs that conversion, so a caller's
// size test costs nothing here); -1 sets no limit.
std::optional<QString> rewritten(
    QStringView text, Layout layout, Root root = Root::Any, qsizetype byteLimit = -1);
// The same for UTF-8 bytes, which must be well-formed.
std::optional<QString> rewritten(QByteArray utf8, Layout layout, Root root = Root::Any);

// For which layouts rewritten(text, layout, root, byteLimit) gives a result, found by one parse
// that measures the output instead of writing it (several times faster).
struct Rewritable
{
    bool compact = false;
    bool pretty = false;
};
Rewritable rewritable(QStringView text, Root root = Root::Any, qsizetype byteLimit = -1);

}
