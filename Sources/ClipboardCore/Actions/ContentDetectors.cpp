#include "ContentDetectors.h"

#include "LinkUrl.h"
#include "StrictJson.h"
#include "TextUnits.h"
#include "Utf8Text.h"

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <array>
#include <cstdint>
#include <unicode/uchar.h>

using namespace Qt::StringLiterals;

namespace ContentDetectors {

namespace {

// Lower-case query-item names that count as trackers, besides the "utm_" prefix.
constexpr std::array<QLatin1StringView, 12> trackerParams {
    "fbclid"_L1,
    "gclid"_L1,
    "dclid"_L1,
    "msclkid"_L1,
    "igshid"_L1,
    "mc_eid"_L1,
    "vero_id"_L1,
    "twclid"_L1,
    "ttclid"_L1,
    "yclid"_L1,
    "_hsenc"_L1,
    "_hsmi"_L1,
};

// Formatted XML grows with the depth; deeper documents are refused (libxml2's default limit).
constexpr int xmlDepthLimit = 256;
// And so does its size, for the same reason (UTF-16 units).
constexpr qsizetype xmlOutputLimit = 8 * 1024 * 1024;

bool withinSizeLimit(QStringView text)
{
    return Utf8Text::fitsIn(text, sizeLimit);
}

// The guarded detectors refuse a text longer than the guard in UTF-16 units at once (it cannot
// fit), run their own cheap tests next and count the exact bytes only then, often from a UTF-8
// copy they make anyway: the same results as counting first, without a pass over every text.
bool isTooLong(QStringView text)
{
    return text.size() > sizeLimit;
}

// The UTF-8 bytes of what trimming took off `text` around `trimmed`.
qsizetype bytesAround(QStringView text, QStringView trimmed)
{
    const qsizetype before = trimmed.data() - text.data();
    return Utf8Text::byteCount(text.first(before))
        + Utf8Text::byteCount(text.sliced(before + trimmed.size()));
}


bool isLetterOrNumber(QStringView character)
{
    const char32_t c = TextUnits::firstCodePoint(character);
    return TextUnits::isAlphabetic(c) || TextUnits::hasNumericValue(c);
}


int hexValue(char c)
{
    static constexpr auto table = [] {
        std::array<std::int8_t, 256> values {};
        values.fill(-1);
        for (int i = 0; i < 10; ++i)
            values['0' + i] = std::int8_t(i);
        for (int i = 0; i < 6; ++i)
            values['a' + i] = values['A' + i] = std::int8_t(10 + i);
        return values;
    }();
    return table[static_cast<unsigned char>(c)];
}

// The bytes of a text that matches ^[A-Za-z0-9+/]+={0,2}$ and has a multiple of 4 characters,
// or nothing for any other text. Decoded by hand: QByteArray::fromBase64Encoding takes several
// times as long, and a QRegularExpression match first checks the whole subject's UTF-16. The bits
// short of a whole last byte are dropped, as QByteArray::fromBase64Encoding drops them.
std::optional<QByteArray> base64Bytes(QStringView text)
{
    static constexpr auto table = [] {
        std::array<std::int8_t, 128> values {};
        values.fill(-1);
        for (int i = 0; i < 26; ++i) {
            values['A' + i] = std::int8_t(i);
            values['a' + i] = std::int8_t(26 + i);
        }
        for (int i = 0; i < 10; ++i)
            values['0' + i] = std::int8_t(52 + i);
        values['+'] = 62;
        values['/'] = 63;
        return values;
    }();
    const auto digit = [](QChar c) { return c.unicode() < 0x80 ? int(table[c.unicode()]) : -1; };

    if (text.size() % 4 != 0)
        return std::nullopt;
    qsizetype end = text.size();
    for (int pads = 0; pads < 2 && end > 0 && text[end - 1] == u'='; ++pads)
        --end;
    if (end == 0)
        return std::nullopt;
    QByteArray bytes(end * 3 / 4, Qt::Uninitialized);
    char *out = bytes.data();
    qsizetype i = 0;
    for (; i + 4 <= end; i += 4) {
        const int a = digit(text[i]);
        const int b = digit(text[i + 1]);
        const int c = digit(text[i + 2]);
        const int d = digit(text[i + 3]);
        if ((a | b | c | d) < 0)
            return std::nullopt;
        const int group = a << 18 | b << 12 | c << 6 | d;
        *out++ = char(group >> 16);
        *out++ = char(group >> 8);
        *out++ = char(group);
    }
    int group = 0;
    int bits = 0;
    for (; i < end; ++i) {
        const int value = digit(text[i]);
        if (value < 0)
            return std::nullopt;
        group = group << 6 | value;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            *out++ = char(group >> bits);
        }
    }
    return bytes;
}

QString twoDigits(int value)
{
    return QString::number(value).rightJustified(2, u'0');
}

// The text of an XML text node; a carriage return is written as a character reference, since a
// raw one would be read back as a line feed.
void writeXmlText(QXmlStreamWriter &writer, QStringView text)
{
    qsizetype start = 0;
    for (qsizetype cr = text.indexOf(u'\r'); cr != -1; cr = text.indexOf(u'\r', start)) {
        if (cr > start)
            writer.writeCharacters(text.sliced(start, cr - start).toString());
        writer.writeEntityReference(u"#13"_s);
        start = cr + 1;
    }
    if (start < text.size())
        writer.writeCharacters(text.sliced(start).toString());
}

// The trimmed text when it may be a JSON document: it starts with "{" or "[" (a bare string,
// number, true, false or null is never taken as one).
std::optional<QStringView> jsonText(QStringView text)
{
    if (isTooLong(text))
        return std::nullopt;
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty() || (trimmed.front() != u'{' && trimmed.front() != u'['))
        return std::nullopt;
    return trimmed;
}

std::optional<QString> jsonDocument(QStringView text, StrictJson::Layout layout)
{
    const std::optional<QStringView> document = jsonText(text);
    if (!document)
        return std::nullopt;
    return StrictJson::rewritten(
        *document, layout, StrictJson::Root::Any, sizeLimit - bytesAround(text, *document));
}

std::optional<QStringView> xmlText(QStringView text)
{
    if (isTooLong(text))
        return std::nullopt;
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.front() != u'<' || !withinSizeLimit(text))
        return std::nullopt;
    return trimmed;
}

// What a read of an XML document met: its tokens and the depth of its deepest element.
struct XmlShape
{
    qint64 tokens = 0;
    int depth = 0;
};

// Reads the whole document, refusing what formattedXML refuses. With a writer (whose string is
// `out`) the document is also written out formatted, and refused once that passes
// xmlOutputLimit; without one it is only read, which takes about half the time.
std::optional<XmlShape> readXml(QStringView document, QXmlStreamWriter *writer, const QString *out)
{
    QXmlStreamReader reader(document.toString());
    // Off, so that prefixes and xmlns declarations are written back as they stand (with it on,
    // the writer renames or drops them).
    reader.setNamespaceProcessing(false);

    XmlShape shape;
    int depth = 0;
    // White space between tags is re-indented; an element holding nothing but white space keeps it.
    bool elementJustStarted = false;
    QString pendingSpace;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        ++shape.tokens;
        if (token == QXmlStreamReader::DTD) {
            // No entity declarations: Qt expands internal entities without bounding the total
            // (a quadratic blow-up needs only a few kilobytes) and silently drops external ones.
            if (!reader.entityDeclarations().isEmpty() || reader.text().contains("<!ENTITY"_L1))
                return std::nullopt;
        } else if (token == QXmlStreamReader::StartElement) {
            if (++depth > xmlDepthLimit)
                return std::nullopt;
            shape.depth = std::max(shape.depth, depth);
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
        if (!writer)
            continue;

        const bool space
            = token == QXmlStreamReader::Characters && reader.isWhitespace() && !reader.isCDATA();
        if (!space && token != QXmlStreamReader::EndElement) {
            pendingSpace.clear();
            elementJustStarted = false;
        }
        switch (token) {
        case QXmlStreamReader::StartDocument:
            // Qt reports a start of document even without a declaration; write one only when the
            // input had it. The encoding is left out: the result is text, not bytes.
            if (!reader.documentVersion().isEmpty()) {
                if (reader.isStandaloneDocument())
                    writer->writeStartDocument(reader.documentVersion().toString(), true);
                else
                    writer->writeStartDocument(reader.documentVersion().toString());
            }
            break;
        case QXmlStreamReader::DTD:
            writer->writeDTD(reader.text().toString());
            break;
        case QXmlStreamReader::StartElement: {
            writer->writeStartElement(reader.qualifiedName().toString());
            const QXmlStreamAttributes attributes = reader.attributes();
            for (const QXmlStreamAttribute &attribute : attributes) {
                // Defaults come from the DTD, not from the document.
                if (!attribute.isDefault())
                    writer->writeAttribute(
                        attribute.qualifiedName().toString(), attribute.value().toString());
            }
            elementJustStarted = true;
            break;
        }
        case QXmlStreamReader::EndElement:
            if (elementJustStarted && !pendingSpace.isEmpty())
                writeXmlText(*writer, pendingSpace);
            pendingSpace.clear();
            elementJustStarted = false;
            writer->writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (reader.isCDATA())
                writer->writeCDATA(reader.text().toString());
            else if (reader.isWhitespace())
                pendingSpace += reader.text();
            else
                writeXmlText(*writer, reader.text());
            break;
        case QXmlStreamReader::Comment:
            writer->writeComment(reader.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            writer->writeProcessingInstruction(reader.processingInstructionTarget().toString(),
                reader.processingInstructionData().toString());
            break;
        case QXmlStreamReader::EntityReference:
            writer->writeEntityReference(reader.name().toString());
            break;
        case QXmlStreamReader::EndDocument:
        case QXmlStreamReader::NoToken:
        case QXmlStreamReader::Invalid:
            break;
        }
        if (out->size() > xmlOutputLimit)
            return std::nullopt;
    }
    if (reader.hasError())
        return std::nullopt;
    return shape;
}

}

std::optional<QString> prettyJSON(QStringView text)
{
    return jsonDocument(text, StrictJson::Layout::Pretty);
}

std::optional<QString> minifiedJSON(QStringView text)
{
    return jsonDocument(text, StrictJson::Layout::Compact);
}

std::optional<QString> base64Decoded(QStringView text)
{
    if (isTooLong(text))
        return std::nullopt;
    const QStringView trimmed = text.trimmed();
    // Every character the pattern admits is one UTF-16 unit, so counting units is exact.
    if (trimmed.size() < 8 || trimmed.size() % 4 != 0)
        return std::nullopt;
    const std::optional<QByteArray> decoded = base64Bytes(trimmed);
    // The trimmed text is ASCII now: one byte per unit.
    if (!decoded || trimmed.size() + bytesAround(text, trimmed) > sizeLimit)
        return std::nullopt;
    std::optional<QString> result = Utf8Text::decodeStrict(*decoded);
    if (!result || result->isEmpty())
        return std::nullopt;
    return result;
}

std::optional<QString> urlDecoded(QStringView text)
{
    if (isTooLong(text))
        return std::nullopt;
    // Without a "%" there is no escape; with one, the loop below either meets a bad escape or
    // decodes at least one good one.
    if (!text.contains(u'%'))
        return std::nullopt;
    // QUrl::fromPercentEncoding is lenient (it keeps bad escapes and replaces bad UTF-8), so the
    // bytes are decoded here, in place, and then read strictly. A lone surrogate has no UTF-8 form.
    std::optional<QByteArray> utf8 = Utf8Text::encodeStrict(text);
    if (!utf8 || utf8->size() > sizeLimit)
        return std::nullopt;
    QByteArray &bytes = *utf8;
    char *out = bytes.data();
    for (const char *in = out, *end = in + bytes.size(); in < end;) {
        if (*in != '%') {
            *out++ = *in++;
            continue;
        }
        const int high = end - in >= 3 ? hexValue(in[1]) : -1;
        const int low = high >= 0 ? hexValue(in[2]) : -1;
        if (low < 0)
            return std::nullopt;
        *out++ = char(high * 16 + low);
        in += 3;
    }
    bytes.truncate(out - bytes.constData());
    std::optional<QString> result = Utf8Text::decodeStrict(bytes);
    if (!result || *result == text)
        return std::nullopt;
    return result;
}

std::optional<QString> epochDate(QStringView text, const QTimeZone &timeZone)
{
    const QStringView trimmed = text.trimmed();
    if (trimmed.size() != 10 && trimmed.size() != 13)
        return std::nullopt;
    // Only ASCII digits read as a decimal number, so this one test stands for "all numbers".
    qint64 value = 0;
    for (QChar c : trimmed) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    const qint64 msecs = trimmed.size() == 10 ? value * 1000 : value;
    constexpr qint64 from = 978307200000; // 2001-01-01T00:00:00Z
    constexpr qint64 until = 4102444800000; // 2100-01-01T00:00:00Z
    if (msecs < from || msecs >= until)
        return std::nullopt;

    // Whole seconds: the fraction of a millisecond value is dropped, not rounded.
    const QTimeZone zone = timeZone.isValid() ? timeZone : QTimeZone::utc();
    const QDateTime dateTime = QDateTime::fromMSecsSinceEpoch(msecs - msecs % 1000, zone);
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    // Built by hand: Qt::ISODate writes "+00:00" for UTC, where the internet format has "Z".
    QString result = QString::number(date.year()) + u'-' + twoDigits(date.month()) + u'-'
        + twoDigits(date.day()) + u'T' + twoDigits(time.hour()) + u':' + twoDigits(time.minute()) + u':'
        + twoDigits(time.second());
    const int offset = dateTime.offsetFromUtc() / 60;
    if (offset == 0)
        return result + u'Z';
    result += offset < 0 ? u'-' : u'+';
    return result + twoDigits(std::abs(offset) / 60) + u':' + twoDigits(std::abs(offset) % 60);
}

std::optional<QString> jwtPayload(QStringView text)
{
    if (isTooLong(text))
        return std::nullopt;
    QStringView pieces[3];
    int count = 0;
    for (QStringView piece : text.trimmed().tokenize(u'.', Qt::SkipEmptyParts)) {
        if (count == 3)
            return std::nullopt;
        pieces[count++] = piece;
    }
    if (count != 3 || !withinSizeLimit(text))
        return std::nullopt;

    // Base64URL to standard Base64.
    QByteArray base64;
    base64.reserve(pieces[1].size() + 3);
    for (QChar c : pieces[1]) {
        if (c.unicode() > 0x7F)
            return std::nullopt;
        base64.append(c == u'-' ? '+' : c == u'_' ? '/' : char(c.unicode()));
    }
    while (base64.size() % 4 != 0)
        base64.append('=');
    auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return StrictJson::rewritten(std::move(*decoded), StrictJson::Layout::Pretty, StrictJson::Root::Object);
}

std::optional<QString> strippedTrackers(QStringView link)
{
    // Spliced as written, so an untrimmed link is none.
    if (TextUnits::hasWhiteSpace(link) || !LinkUrl::parsed(link))
        return std::nullopt;
    // The link is spliced as written rather than rebuilt through QUrl, which would lower-case the
    // host, re-encode the path and decode escapes such as %2B in the kept items.
    const qsizetype hash = link.indexOf(u'#');
    const QStringView beforeFragment = hash == -1 ? link : link.first(hash);
    const qsizetype question = beforeFragment.indexOf(u'?');
    if (question == -1)
        return std::nullopt;

    QStringList kept;
    bool removed = false;
    for (QStringView item : beforeFragment.sliced(question + 1).tokenize(u'&')) {
        const qsizetype equals = item.indexOf(u'=');
        const QStringView rawName = equals == -1 ? item : item.first(equals);
        const QString name = QUrl::fromPercentEncoding(rawName.toUtf8()).toLower();
        const bool tracker = name.startsWith("utm_"_L1)
            || std::find(trackerParams.begin(), trackerParams.end(), name) != trackerParams.end();
        if (tracker)
            removed = true;
        else
            kept.append(item.toString());
    }
    if (!removed)
        return std::nullopt;

    QString result = link.first(question).toString();
    if (!kept.isEmpty())
        result += u'?' + kept.join(u'&');
    if (hash != -1)
        result += link.sliced(hash);
    return result;
}

std::optional<QString> slug(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    if (TextUnits::leftCharacters(trimmed, 80).size() < trimmed.size())
        return std::nullopt;
    if (trimmed.contains(u'\n'))
        return std::nullopt;
    bool hasLetter = false;
    TextUnits::forEachCharacter(trimmed, [&](QStringView character) {
        hasLetter = TextUnits::isAlphabetic(TextUnits::firstCodePoint(character));
        return !hasLetter;
    });
    if (!hasLetter)
        return std::nullopt;

    // Diacritic folding: decompose, drop the combining diacritics, compose again (so é becomes e,
    // while ø, which has no decomposition, stays). Viramas are kept: they are diacritics in Unicode
    // but carry the spelling of Indic scripts.
    const QString decomposed = trimmed.toString().normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        char32_t c = decomposed[i].unicode();
        const bool pair = decomposed[i].isHighSurrogate() && i + 1 < decomposed.size()
            && decomposed[i + 1].isLowSurrogate();
        if (pair)
            c = QChar::surrogateToUcs4(decomposed[i], decomposed[i + 1]);
        const bool diacritic = QChar::category(c) == QChar::Mark_NonSpacing
            && u_hasBinaryProperty(UChar32(c), UCHAR_DIACRITIC) && QChar::combiningClass(c) != 9;
        if (!diacritic) {
            folded.append(decomposed[i]);
            if (pair)
                folded.append(decomposed[i + 1]);
        }
        if (pair)
            ++i;
    }
    const QString lower = folded.normalized(QString::NormalizationForm_C).toLower();

    QString result;
    result.reserve(lower.size());
    TextUnits::forEachCharacter(lower, [&](QStringView character) {
        if (isLetterOrNumber(character))
            result += character;
        else if (!result.endsWith(u'-'))
            result += u'-';
        return true;
    });
    // Runs of "-" were collapsed above; only the ends remain.
    qsizetype start = 0;
    qsizetype end = result.size();
    while (start < end && result[start] == u'-')
        ++start;
    while (end > start && result[end - 1] == u'-')
        --end;
    if (start == end)
        return std::nullopt;
    return result.sliced(start, end - start);
}

JsonForms jsonForms(QStringView text)
{
    const std::optional<QStringView> document = jsonText(text);
    if (!document)
        return {};
    const StrictJson::Rewritable rewritable
        = StrictJson::rewritable(*document, StrictJson::Root::Any, sizeLimit - bytesAround(text, *document));
    return { rewritable.pretty, rewritable.compact };
}

std::optional<QString> formattedXML(QStringView text)
{
    const std::optional<QStringView> document = xmlText(text);
    if (!document)
        return std::nullopt;
    QString out;
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    if (!readXml(*document, &writer, &out))
        return std::nullopt;
    return out.trimmed();
}

bool hasFormattedXML(QStringView text)
{
    const std::optional<QStringView> document = xmlText(text);
    if (!document)
        return false;
    const std::optional<XmlShape> shape = readXml(*document, nullptr, nullptr);
    if (!shape)
        return false;
    // The formatted text cannot exceed this: every text the writer takes from the document grows
    // at most six times by escaping (" becomes &quot;), and every token adds at most a line break,
    // its indentation and a little markup of the writer's own (such as an XML declaration).
    const qint64 bound = 6 * qint64(document->size()) + shape->tokens * (2 * qint64(shape->depth) + 32) + 64;
    if (bound <= xmlOutputLimit)
        return true;
    return formattedXML(text).has_value();
}

}
