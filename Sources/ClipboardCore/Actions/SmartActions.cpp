#include "SmartActions.h"

#include "ClipItem.h"
#include "ColorMath.h"
#include "ContentDetectors.h"
#include "LinkHost.h"
#include "TextUnits.h"
#include "Utf8Text.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace SmartActions {

namespace {

using Kind = SmartActionEffect::Kind;

// A text clip offers "QR code" up to this many UTF-8 bytes, counted untrimmed.
constexpr qsizetype qrTextLimit = 1024;
constexpr qsizetype excerptWidth = 30;

// White space below U+0300 (Unicode White_Space).
bool isSimpleWhiteSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0x85 || c == 0xA0;
}

// The text split at every white-space character (Unicode White_Space, judged by the first code
// point of each user-perceived character), empty pieces dropped, joined with single spaces.
QString collapseWhitespace(QStringView text)
{
    if (TextUnits::isSimple(text)) {
        // One unit is one character here (CR LF, both white space, collapse like two).
        QString result(text.size(), Qt::Uninitialized);
        QChar *out = result.data();
        qsizetype length = 0;
        bool pendingSpace = false;
        for (QChar c : text) {
            if (isSimpleWhiteSpace(c.unicode())) {
                pendingSpace = length > 0;
                continue;
            }
            if (pendingSpace)
                out[length++] = u' ';
            pendingSpace = false;
            out[length++] = c;
        }
        result.truncate(length);
        return result;
    }

    QString result;
    result.reserve(text.size());
    bool pendingSpace = false;
    TextUnits::forEachCharacter(text, [&](QStringView character) {
        if (TextUnits::isWhiteSpace(TextUnits::firstCodePoint(character))) {
            pendingSpace = !result.isEmpty();
            return true;
        }
        if (pendingSpace)
            result += u' ';
        pendingSpace = false;
        result += character;
        return true;
    });
    return result;
}

// The quoted short form of a text in toasts: white space collapsed, cut to 30 characters.
QString excerpt(QStringView text)
{
    // Only the start of the collapsed text shows, so a growing prefix is collapsed until it gives
    // well over 30 characters. Only its last character can differ from the whole text's collapse
    // (it may be cut short, and a space may come before it), since a character boundary depends
    // only on what precedes it and the code point after it; the first 30 are final.
    constexpr qsizetype margin = 8;
    for (qsizetype window = 256;; window *= 4) {
        window = std::min(window, text.size());
        if (window < text.size() && text[window - 1].isHighSurrogate())
            ++window;
        const QString collapsed = collapseWhitespace(text.first(window));
        const bool complete = window == text.size();
        if (!complete
            && TextUnits::leftCharacters(collapsed, excerptWidth + margin).size() == collapsed.size())
            continue;
        const QStringView head = TextUnits::leftCharacters(collapsed, excerptWidth);
        QString result = QChar(0x201C) + head.toString();
        if (head.size() < collapsed.size())
            result += QChar(0x2026);
        return result + QChar(0x201D);
    }
}

QString stringLiteralEscaped(QStringView text)
{
    // The letter after the backslash of each escaped character, 0 for the rest.
    static constexpr auto escapes = [] {
        std::array<char16_t, 128> table {};
        table[u'\\'] = u'\\';
        table[u'"'] = u'"';
        table[u'\n'] = u'n';
        table[u'\t'] = u't';
        table[u'\r'] = u'r';
        return table;
    }();
    const auto escape = [](char16_t c) { return c < 128 ? escapes[c] : char16_t(0); };
    // Sized first, then written in place: appending escape by escape costs several times more.
    qsizetype size = text.size() + 2;
    for (QChar c : text)
        size += escape(c.unicode()) != 0;
    QString result(size, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(result.data());
    *out++ = u'"';
    for (QChar c : text) {
        if (const char16_t escaped = escape(c.unicode())) {
            *out++ = u'\\';
            *out++ = escaped;
        } else {
            *out++ = c.unicode();
        }
    }
    *out = u'"';
    return result;
}

// POSIX shell quoting, left out when every character is safe unquoted.
QString shellEscaped(const QString &path)
{
    // \A…\z: "$" would also match before a final line feed, which must not pass unquoted.
    static const QRegularExpression safe(QRegularExpression::anchoredPattern(u"[A-Za-z0-9_/.+-]+"_s));
    if (safe.match(path).hasMatch())
        return path;
    return u'\'' + QString(path).replace(u'\'', u"'\\''"_s) + u'\'';
}

// The last path component; trailing slashes do not count ("/a/b/" gives "b", "/" stays "/").
QString lastPathComponent(QStringView path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    if (path == u"/")
        return path.toString();
    return path.sliced(path.lastIndexOf(u'/') + 1).toString();
}

QString minifiedToast(QStringView input, QStringView output)
{
    return u"Minified · "_s + QString::number(TextUnits::characterCount(input)) + u" → "_s
        + QString::number(TextUnits::characterCount(output)) + u" chars"_s;
}

SmartActionResult result(Kind kind, const QString &payload, const QString &toast)
{
    return SmartActionResult { SmartActionEffect { kind, payload }, toast };
}

SmartAction copyAction(const QString &label, const QString &text, const QString &toast)
{
    return SmartAction { label, [text, toast] { return result(Kind::Copy, text, toast); } };
}

// Copies `text` and toasts `prefix` with its excerpt.
SmartAction copyExcerptAction(const QString &label, const QString &text, const QString &prefix)
{
    return SmartAction { label, [text, prefix] { return result(Kind::Copy, text, prefix + excerpt(text)); } };
}

SmartAction qrCodeAction(const QString &text)
{
    return SmartAction { u"QR code"_s,
        [text] { return result(Kind::CopyQRCode, text, u"Generating QR …"_s); } };
}

// Texts up to this many UTF-16 units are rewritten as JSON or XML while the list is built, like
// every other detector result. Longer ones are only tested then, by a parse that writes nothing
// (several times faster than the rewrite), and rewritten when their action runs.
constexpr qsizetype rewriteAtOnceLimit = 4096;

using Detector = std::optional<QString> (*)(QStringView);
using Rewrite = std::function<QString()>;

// What `detector` makes of `s` for an action to copy, or nothing when the action does not apply:
// for a short text the result itself, for a long one the call made when the action runs, given
// that the list's test found that it `applies`.
std::optional<Rewrite> rewrite(const QString &s, Detector detector, bool applies)
{
    if (s.size() <= rewriteAtOnceLimit) {
        std::optional<QString> result = detector(s);
        if (!result)
            return std::nullopt;
        return [text = *std::move(result)] { return text; };
    }
    if (!applies)
        return std::nullopt;
    return [s, detector] { return detector(s).value_or(QString()); };
}

QList<SmartAction> text(const QString &s, const QTimeZone &timeZone)
{
    QList<SmartAction> list;
    const ContentDetectors::JsonForms json
        = s.size() > rewriteAtOnceLimit ? ContentDetectors::jsonForms(s) : ContentDetectors::JsonForms {};
    if (const auto pretty = rewrite(s, ContentDetectors::prettyJSON, json.pretty)) {
        list.append(SmartAction { u"Pretty-print JSON"_s,
            [pretty = *pretty] { return result(Kind::Copy, pretty(), u"Copied pretty JSON"_s); } });
    }
    if (const auto minified = rewrite(s, ContentDetectors::minifiedJSON, json.minified)) {
        list.append(SmartAction { u"Minify JSON"_s, [s, minified = *minified] {
                                     const QString m = minified();
                                     return result(Kind::Copy, m, minifiedToast(s, m));
                                 } });
    }
    if (const auto decoded = ContentDetectors::base64Decoded(s))
        list.append(copyExcerptAction(u"Decode Base64"_s, *decoded, u"Decoded "_s));
    if (const auto decoded = ContentDetectors::urlDecoded(s))
        list.append(copyExcerptAction(u"URL-decode"_s, *decoded, u"Decoded "_s));
    if (const auto date = ContentDetectors::epochDate(s, timeZone))
        list.append(copyAction(u"Convert to date"_s, *date, u"Copied "_s + *date));
    if (const auto payload = ContentDetectors::jwtPayload(s))
        list.append(copyAction(u"Decode JWT payload"_s, *payload, u"Copied JWT payload"_s));
    list.append(SmartAction { u"Clean whitespace"_s, [s] {
                                 const QString cleaned = collapseWhitespace(s);
                                 return result(Kind::Copy, cleaned, u"Cleaned "_s + excerpt(cleaned));
                             } });
    if (const auto slug = ContentDetectors::slug(s))
        list.append(copyExcerptAction(u"Slugify"_s, *slug, u"Copied "_s));
    if (Utf8Text::fitsIn(s, qrTextLimit))
        list.append(qrCodeAction(s));
    return list;
}

QList<SmartAction> link(const QString &content)
{
    // A link copied with white space around it (a terminal line ends in a line feed) is still a
    // link clip, but untrimmed it parses as no URL: "Open link" and "Copy as Markdown" would
    // confirm and then do nothing, and the domain would be the whole text.
    const QString s = content.trimmed();
    const QString d = LinkHost::asWritten(s);
    QList<SmartAction> list;
    if (const auto stripped = ContentDetectors::strippedTrackers(s))
        list.append(copyAction(u"Strip trackers"_s, *stripped, u"Removed tracking params"_s));
    list.append(SmartAction {
        u"Open link"_s, [s, d] { return result(Kind::OpenURL, s, u"Opening "_s + d + u" …"_s); } });
    list.append(SmartAction {
        u"Copy as Markdown"_s, [s] { return result(Kind::CopyMarkdownLink, s, u"Fetching title …"_s); } });
    list.append(copyAction(u"Copy domain"_s, d, u"Copied "_s + d));
    list.append(qrCodeAction(s));
    return list;
}

QList<SmartAction> image(const QString &s)
{
    const QString n = lastPathComponent(s);
    return {
        SmartAction {
            u"Copy text (OCR)"_s, [s] { return result(Kind::RecognizeText, s, u"Reading text …"_s); } },
        SmartAction { u"Save to Desktop"_s,
            [s, n] {
                return result(Kind::CopyFileToDesktop, s, u"Saved "_s + excerpt(n) + u" to Desktop"_s);
            } },
        copyExcerptAction(u"Copy filename"_s, n, u"Copied "_s),
    };
}

QList<SmartAction> color(const QString &s)
{
    // A text that does not parse counts as black.
    const ColorMath::RGB rgb = ColorMath::hexToRGB(s).value_or(ColorMath::RGB {});
    const ColorMath::HSL hsl = ColorMath::rgbToHSL(rgb.r, rgb.g, rgb.b);
    return {
        SmartAction { u"Copy RGB"_s,
            [rgb] {
                const QString text = u"rgb(%1, %2, %3)"_s.arg(rgb.r).arg(rgb.g).arg(rgb.b);
                return result(Kind::Copy, text, u"Copied "_s + text);
            } },
        SmartAction { u"Copy HSL"_s,
            [hsl] {
                const QString text = u"hsl(%1, %2%, %3%)"_s.arg(hsl.h).arg(hsl.s).arg(hsl.l);
                return result(Kind::Copy, text, u"Copied "_s + text);
            } },
        SmartAction { u"Copy SwiftUI Color"_s,
            [rgb] {
                const auto component = [](int value) { return QString::number(value / 255.0, 'f', 3); };
                const QString text = u"Color(red: "_s + component(rgb.r) + u", green: "_s + component(rgb.g)
                    + u", blue: "_s + component(rgb.b) + u')';
                return result(Kind::Copy, text, u"Copied Color literal"_s);
            } },
    };
}

QList<SmartAction> code(const QString &s)
{
    QList<SmartAction> list;
    // JSON first, then XML.
    const bool atOnce = s.size() <= rewriteAtOnceLimit;
    std::optional<Rewrite> formatted
        = rewrite(s, ContentDetectors::prettyJSON, !atOnce && ContentDetectors::jsonForms(s).pretty);
    if (!formatted)
        formatted
            = rewrite(s, ContentDetectors::formattedXML, !atOnce && ContentDetectors::hasFormattedXML(s));
    if (formatted) {
        list.append(SmartAction { u"Format"_s,
            [formatted = *formatted] { return result(Kind::Copy, formatted(), u"Formatted · copied"_s); } });
    }
    list.append(SmartAction { u"Copy fenced code"_s,
        [s] { return result(Kind::Copy, u"```\n"_s + s + u"\n```"_s, u"Copied fenced code block"_s); } });
    list.append(SmartAction { u"Minify"_s, [s] {
                                 const QString minified = collapseWhitespace(s);
                                 return result(Kind::Copy, minified, minifiedToast(s, minified));
                             } });
    list.append(SmartAction { u"Escape as string literal"_s,
        [s] { return result(Kind::Copy, stringLiteralEscaped(s), u"Copied as string literal"_s); } });
    return list;
}

QList<SmartAction> file(const QString &s)
{
    const QString n = lastPathComponent(s);
    return {
        copyAction(u"Copy path"_s, s, u"Copied path"_s),
        SmartAction { u"Copy shell-escaped path"_s,
            [s] { return result(Kind::Copy, shellEscaped(s), u"Copied shell-safe path"_s); } },
        copyExcerptAction(u"Copy filename"_s, n, u"Copied "_s),
        SmartAction { u"Reveal in File Manager"_s,
            [s] { return result(Kind::RevealInFinder, s, u"Revealing in File Manager …"_s); } },
    };
}

}

QList<SmartAction> actions(const ClipItem &item, const QTimeZone &timeZone)
{
    switch (item.type) {
    case ClipType::Text:
        return text(item.content, timeZone);
    case ClipType::Link:
        return link(item.content);
    case ClipType::Image:
        return image(item.content);
    case ClipType::Color:
        return color(item.content);
    case ClipType::Code:
        return code(item.content);
    case ClipType::File:
        return file(item.content);
    }
    return {};
}

QList<SmartAction> actions(const ClipItem &item)
{
    // Looking the system zone up costs more than building most lists; only an epoch number needs it.
    if (item.type == ClipType::Text && ContentDetectors::epochDate(item.content, QTimeZone::utc()))
        return actions(item, QTimeZone::systemTimeZone());
    return actions(item, QTimeZone::utc());
}

}
