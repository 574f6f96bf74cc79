#pragma once

#include <QString>
#include <QStringView>
#include <optional>

class QTimeZone;

// Pure text transforms behind the smart actions. Each returns the text an action would produce,
// or nothing when the action does not apply; none of them fails loudly, logs or keeps state, and
// all may run on any thread at once.
namespace ContentDetectors {

// UTF-8 bytes of the untrimmed input; longer input is refused at once by the JSON detectors,
// base64Decoded, urlDecoded, jwtPayload and formattedXML. Exactly sizeLimit passes.
inline constexpr qsizetype sizeLimit = 262144;

// A JSON object or array (after trimming), pretty-printed with sorted keys.
std::optional<QString> prettyJSON(QStringView text);
// The same document compact, with sorted keys.
std::optional<QString> minifiedJSON(QStringView text);
// The UTF-8 text that a standard Base64 text of at least 8 characters encodes.
std::optional<QString> base64Decoded(QStringView text);
// The text with its percent-escapes decoded; "+" stays "+".
std::optional<QString> urlDecoded(QStringView text);
// A Unix time of 10 digits (seconds) or 13 digits (milliseconds) between 2001 and 2100, as an
// ISO 8601 internet date and time in `timeZone` ("Z" for a zero offset, whole seconds).
std::optional<QString> epochDate(QStringView text, const QTimeZone &timeZone);
// The payload of a JSON Web Token (header.payload.signature) pretty-printed with sorted keys; the
// signature is not checked.
std::optional<QString> jwtPayload(QStringView text);
// The link (read by LinkUrl) without its tracking query items (utm_* and the known click
// identifiers); every other part of the link is kept exactly as written.
std::optional<QString> strippedTrackers(QStringView link);
// A lower-case, hyphen-separated slug of a one-line text of at most 80 characters.
std::optional<QString> slug(QStringView text);
// An XML document (after trimming) pretty-printed. Documents that declare entities are refused,
// since their expansion can grow without bound.
std::optional<QString> formattedXML(QStringView text);

// Whether prettyJSON(text) and minifiedJSON(text) give a result, found by one parse that writes
// neither: the action list needs only that, and the writing costs several times the parse.
struct JsonForms
{
    bool pretty = false;
    bool minified = false;
};
JsonForms jsonForms(QStringView text);
// Whether formattedXML(text) gives a result, found by reading the document without writing it.
bool hasFormattedXML(QStringView text);

}
