/*
 * Finds the module size from the picture's own pixels, then uses it to pick a whole-number scale
 * for drawing. target() depends on modulePixels() for the module count, so a wrong measurement
 * there would change the drawn size.
 */
#include "QrModules.h"

#include <algorithm>

namespace QrModules {

int modulePixels(const QImage &picture)
{
    if (picture.isNull())
        return 0;
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    // Starting from the longer side gives a picture without inner runs, such as a plain one, a
    // result above 0.
    int shortest = std::max(image.width(), image.height());
    const auto walk = [&](int lines, int length, auto pixelAt) {
        for (int line = 0; line < lines; ++line) {
            int run = 1;
            // Going one step past the end closes the last run without reading a pixel there.
            for (int i = 1; i <= length; ++i) {
                if (i < length && pixelAt(line, i) == pixelAt(line, i - 1)) {
                    ++run;
                    continue;
                }
                // A run that touches the picture's edge may be cut short by a margin; inner runs only.
                if (i - run > 0 && i < length)
                    shortest = std::min(shortest, run);
                run = 1;
            }
        }
    };
    walk(image.height(), image.width(), [&](int y, int x) { return image.pixel(x, y); });
    walk(image.width(), image.height(), [&](int x, int y) { return image.pixel(x, y); });
    return shortest;
}

QRect target(const QImage &picture, const QRect &box)
{
    const int module = modulePixels(picture);
    if (module <= 0 || box.isEmpty())
        return {};
    const int modulesAcross = std::max(1, picture.width() / module);
    const int modulesDown = std::max(1, picture.height() / module);
    // For example, a 290-pixel picture with 10-pixel modules is 29 modules wide; a 100-pixel box
    // gives scale 3, a width of 87 and a left offset of 6.
    const int scale = std::min(box.width() / modulesAcross, box.height() / modulesDown);
    QSize size;
    if (scale >= 1) {
        size = QSize(modulesAcross * scale, modulesDown * scale);
    } else {
        size = picture.size().scaled(box.size(), Qt::KeepAspectRatio);
    }
    const QPoint topLeft(
        box.left() + (box.width() - size.width()) / 2, box.top() + (box.height() - size.height()) / 2);
    return QRect(topLeft, size);
}

}
