/*
 * Sizes and places the editor window, fits the picture into the canvas and converts points between
 * the two. The scale from canvasScale goes into pictureRect, and that scale and rectangle go
 * together into the mappings. Nothing is kept between calls, so both must come from the same view
 * size.
 */
#include "EditorGeometry.h"

#include <algorithm>
#include <cmath>

namespace EditorGeometry {

QSize contentSize(QSize picturePixels, double devicePixelRatio, const QRectF &available, QSizeF chrome)
{
    const double ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    const double w = picturePixels.width() / ratio;
    const double h = picturePixels.height() / ratio;
    const double availableWidth = available.width() - chrome.width() - screenMargin;
    const double availableHeight = available.height() - chrome.height() - screenMargin - hintBarHeight;
    // A 3840 x 2160 picture at ratio 2 is 1920 x 1080 points. A 1920 x 1080 area with chrome 100
    // high leaves 1840 x 872, so the scale is 872 / 1080 and the result 1550 x 900. The floor of
    // 1.0 avoids dividing by zero for an empty picture.
    const double scale
        = std::min({ 1.0, availableWidth / std::max(w, 1.0), availableHeight / std::max(h, 1.0) });
    // The minimum is applied last, so it also holds where the chrome and margins leave no room.
    const int width = std::max(int(std::round(w * scale)), minimumContent.width());
    const int height = std::max(int(std::round(h * scale + hintBarHeight)), minimumContent.height());
    return QSize(width, height);
}

QPointF centredOrigin(const QRectF &available, QSizeF frame)
{
    return QPointF(available.center().x() - frame.width() / 2, available.center().y() - frame.height() / 2);
}

double canvasScale(QSizeF picture, QSizeF view, double devicePixelRatio)
{
    const double limit = 1 / (devicePixelRatio > 0 ? devicePixelRatio : 1);
    if (picture.width() > 0 && picture.height() > 0 && view.width() > 0 && view.height() > 0)
        return std::min({ limit, view.width() / picture.width(), view.height() / picture.height() });
    return limit;
}

QRectF pictureRect(QSizeF picture, QSizeF view, double scale)
{
    const double w = picture.width() * scale;
    const double h = picture.height() * scale;
    // Only the corner is rounded: a width of 101 in a view of 200 starts at 50, not 49.5.
    return QRectF(std::round(view.width() / 2 - w / 2), std::round(view.height() / 2 - h / 2), w, h);
}

QPointF toPicture(const QPointF &viewPoint, const QRectF &pictureRect, double scale)
{
    // The scale must not be zero; canvasScale returns a positive one.
    return QPointF((viewPoint.x() - pictureRect.left()) / scale, (viewPoint.y() - pictureRect.top()) / scale);
}

QPointF toView(const QPointF &picturePoint, const QRectF &pictureRect, double scale)
{
    return QPointF(
        pictureRect.left() + picturePoint.x() * scale, pictureRect.top() + picturePoint.y() * scale);
}

QRectF toView(const QRectF &pictureRectangle, const QRectF &pictureRect, double scale)
{
    return QRectF(toView(pictureRectangle.topLeft(), pictureRect, scale),
        QSizeF(pictureRectangle.width() * scale, pictureRectangle.height() * scale));
}

}
