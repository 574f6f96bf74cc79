/*
 * Runs hexToRGB and rgbToHSL over tables of rows and compares each result with the expected
 * colour, or with an empty optional where parsing must fail. Every row sets a trace, so a failure
 * inside the loop tells which row it came from. The printers at the top make the colours in such
 * failures readable.
 */
#include "ColorMath.h"
#include "QtPrinters.h"

#include <QString>
#include <gtest/gtest.h>
#include <ostream>

using namespace Qt::StringLiterals;

namespace ColorMath {
// GoogleTest finds PrintTo by argument-dependent lookup, so both overloads must stay in the
// namespace of the colour types; in the anonymous namespace below they would be missed.
void PrintTo(const RGB &c, std::ostream *os)
{
    *os << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}
void PrintTo(const HSL &c, std::ostream *os)
{
    *os << "hsl(" << c.h << ", " << c.s << ", " << c.l << ")";
}
}

namespace {

using ColorMath::HSL;
using ColorMath::RGB;

TEST(ColorMath, HexToRGB)
{
    // Short forms double each digit: #AbC becomes AA, BB, CC, that is 170, 187, 204. An
    // eighth-digit pair is dropped from the result but must still be hex, as BadAlpha shows.
    const struct
    {
        const char *name;
        QString text;
        std::optional<RGB> expected;
    } rows[] = {
        { "ShortUpper", u"#FFF"_s, RGB { 255, 255, 255 } },
        { "LongLower", u"#ffffff"_s, RGB { 255, 255, 255 } },
        { "ShortMixedCase", u"#AbC"_s, RGB { 170, 187, 204 } },
        { "AlphaIgnored", u"#0A141E28"_s, RGB { 10, 20, 30 } },
        { "Trimmed", u" \n#00ff00\t "_s, RGB { 0, 255, 0 } },
        { "SevenDigits", u"#0A141E2"_s, std::nullopt },
        { "FourDigits", u"#0A14"_s, std::nullopt },
        { "HashOnly", u"#"_s, std::nullopt },
        { "TwoHashes", u"##abc"_s, std::nullopt },
        { "NoHash", u"00ff00"_s, std::nullopt },
        { "NotHex", u"#00gg00"_s, std::nullopt },
        { "FullWidthDigits", u"#\uff10\uff10ff00"_s, std::nullopt },
        // QString::toInt would accept a sign or a space inside.
        { "Sign", u"#+f0000"_s, std::nullopt },
        { "InnerSpace", u"#f 0000"_s, std::nullopt },
        { "BadAlpha", u"#000000zz"_s, std::nullopt },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ColorMath::hexToRGB(row.text), row.expected);
    }
}

TEST(ColorMath, RgbToHSL)
{
    const struct
    {
        RGB rgb;
        HSL expected;
    } rows[] = {
        { { 255, 0, 0 }, { 0, 100, 50 } },
        { { 0, 255, 0 }, { 120, 100, 50 } },
        { { 0, 0, 255 }, { 240, 100, 50 } },
        { { 128, 128, 128 }, { 0, 0, 50 } },
        { { 0, 0, 0 }, { 0, 0, 0 } },
        { { 255, 255, 255 }, { 0, 0, 100 } },
        { { 255, 128, 0 }, { 30, 100, 50 } },
        // The hue rounds up to 360 and is not wrapped.
        { { 255, 0, 1 }, { 360, 100, 50 } },
        // Light colours take the second saturation form.
        { { 255, 200, 200 }, { 0, 100, 89 } },
        // The operations' order shows: hue / 6 * 360 gives 220 here, hue * 60 gives 221.
        { { 0, 13, 40 }, { 220, 100, 8 } },
        // An exact half (232.5) rounds away from zero.
        { { 0, 1, 8 }, { 233, 100, 2 } },
    };
    for (const auto &row : rows) {
        // The rows have no names, so the printed input colour identifies them.
        SCOPED_TRACE(testing::PrintToString(row.rgb));
        EXPECT_EQ(ColorMath::rgbToHSL(row.rgb.r, row.rgb.g, row.rgb.b), row.expected);
    }
}

}
