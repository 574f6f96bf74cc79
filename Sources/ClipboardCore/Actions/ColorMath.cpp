#include "ColorMath.h"

#include <algorithm>
#include <cmath>

namespace ColorMath {

static int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

std::optional<RGB> hexToRGB(QStringView text)
{
    text = text.trimmed();
    if (!text.startsWith(u'#'))
        return std::nullopt;
    text = text.sliced(1);
    // Any non-ASCII character fails the digit test, so counting UTF-16 units is exact here.
    int digits[8];
    if (text.size() == 3) {
        for (int i = 0; i < 3; ++i)
            digits[2 * i] = digits[2 * i + 1] = hexValue(text[i]);
    } else if (text.size() == 6 || text.size() == 8) {
        for (qsizetype i = 0; i < text.size(); ++i)
            digits[i] = hexValue(text[i]);
    } else {
        return std::nullopt;
    }
    const qsizetype count = text.size() == 3 ? 6 : text.size();
    if (std::any_of(digits, digits + count, [](int d) { return d < 0; }))
        return std::nullopt;
    return RGB { digits[0] * 16 + digits[1], digits[2] * 16 + digits[3], digits[4] * 16 + digits[5] };
}

HSL rgbToHSL(int r, int g, int b)
{
    // The order of the operations is kept as written (hue / 6 * 360, not hue * 60): the rounded
    // results differ for some colours otherwise. std::lround rounds halves away from zero.
    const double red = r / 255.0;
    const double green = g / 255.0;
    const double blue = b / 255.0;
    const double max = std::max({ red, green, blue });
    const double min = std::min({ red, green, blue });
    const double lightness = (max + min) * 0.5;
    if (max == min)
        return HSL { 0, 0, int(std::lround(lightness * 100)) };

    const double d = max - min;
    double hue;
    if (max == red)
        hue = (green - blue) / d + (green < blue ? 6 : 0);
    else if (max == green)
        hue = (blue - red) / d + 2;
    else
        hue = (red - green) / d + 4;
    hue = hue / 6 * 360;
    const double saturation = lightness > 0.5 ? d / (2 - max - min) : d / (max + min);
    return HSL { int(std::lround(hue)), int(std::lround(saturation * 100)),
        int(std::lround(lightness * 100)) };
}

}
