#pragma once

#include <QStringView>
#include <optional>

// Numbers of a colour clip: its hexadecimal text as components, and those as hue, saturation and
// lightness. Used by the colour actions, the preview and the list's swatches.
namespace ColorMath {

struct RGB
{
    int r = 0;
    int g = 0;
    int b = 0;

    friend bool operator==(const RGB &, const RGB &) = default;
};

// Hue in whole degrees (0–360, not wrapped), saturation and lightness in whole percent.
struct HSL
{
    int h = 0;
    int s = 0;
    int l = 0;

    friend bool operator==(const HSL &, const HSL &) = default;
};

// "#" and 3, 6 or 8 ASCII hexadecimal digits, white space around allowed; the alpha pair of the
// 8-digit form is checked but ignored.
std::optional<RGB> hexToRGB(QStringView text);
HSL rgbToHSL(int r, int g, int b);

}
