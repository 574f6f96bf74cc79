// libFuzzer target for the content detectors, the colour maths and the smart-action catalogue.
// Besides crashes and sanitizer findings it checks a few properties every result must have.
#include "ClipItem.h"
#include "ColorMath.h"
#include "ContentDetectors.h"
#include "SmartActions.h"

#include <QTimeZone>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// The first byte chooses how the rest becomes text: decoded as UTF-8 (malformed bytes become
// U+FFFD, as the clipboard's text would), or taken as raw UTF-16 units, lone surrogates included.
QString textOf(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return {};
    const auto *bytes = reinterpret_cast<const char *>(data + 1);
    if ((data[0] & 1) == 0)
        return QString::fromUtf8(bytes, qsizetype(size - 1));
    QString text(qsizetype((size - 1) / 2), Qt::Uninitialized);
    std::memcpy(text.data(), bytes, std::size_t(text.size()) * 2);
    return text;
}

void checkDetectors(const QString &text)
{
    const std::optional<QString> pretty = ContentDetectors::prettyJSON(text);
    const std::optional<QString> minified = ContentDetectors::minifiedJSON(text);
    // The action list's tests must give the detectors' answers.
    const ContentDetectors::JsonForms forms = ContentDetectors::jsonForms(text);
    require(forms.pretty == pretty.has_value() && forms.minified == minified.has_value());
    if (pretty) {
        // Pretty output is the same document: it minifies to the same text.
        require(minified.has_value());
        require(ContentDetectors::minifiedJSON(*pretty) == minified);
    }
    if (minified)
        require(ContentDetectors::minifiedJSON(*minified) == minified);

    if (const auto slug = ContentDetectors::slug(text)) {
        require(!slug->isEmpty() && !slug->startsWith(u'-') && !slug->endsWith(u'-'));
        require(!slug->contains(QStringView(u"--")));
    }
    if (const auto decoded = ContentDetectors::urlDecoded(text))
        require(*decoded != text);
    if (const auto date = ContentDetectors::epochDate(text, QTimeZone(-12600)))
        require(date->size() == 25);
    if (const auto date = ContentDetectors::epochDate(text, QTimeZone::utc()))
        require(date->size() == 20 && date->endsWith(u'Z'));
    const std::optional<QString> xml = ContentDetectors::formattedXML(text);
    require(ContentDetectors::hasFormattedXML(text) == xml.has_value());
    if (xml)
        require(ContentDetectors::formattedXML(*xml).has_value());
    (void)ContentDetectors::base64Decoded(text);
    (void)ContentDetectors::jwtPayload(text);
    (void)ContentDetectors::strippedTrackers(text);

    if (const auto rgb = ColorMath::hexToRGB(text)) {
        require(rgb->r >= 0 && rgb->r <= 255 && rgb->g >= 0 && rgb->g <= 255 && rgb->b >= 0 && rgb->b <= 255);
        const ColorMath::HSL hsl = ColorMath::rgbToHSL(rgb->r, rgb->g, rgb->b);
        require(hsl.h >= 0 && hsl.h <= 360 && hsl.s >= 0 && hsl.s <= 100 && hsl.l >= 0 && hsl.l <= 100);
    }
}

void checkCatalogue(const QString &text)
{
    for (ClipType type : ClipTypes::allCases) {
        const ClipItem item { QUuid(), type, text, std::nullopt, std::nullopt, 0, false };
        const QList<SmartAction> actions = SmartActions::actions(item, QTimeZone(3600));
        require(!actions.isEmpty());
        for (const SmartAction &action : actions) {
            const SmartActionResult result = action.run();
            require(!result.toast.isEmpty());
            require(action.run() == result);
        }
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = textOf(data, size);
    checkDetectors(text);
    checkCatalogue(text);
    return 0;
}
