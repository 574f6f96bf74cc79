#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>

// The editor's geometry as pure functions: the window's content size for a picture on a screen,
// and the canvas's fit of the picture with the mappings between view points and picture pixels.
// View coordinates are logical pixels with y down, like the picture's. Roundings are to the
// nearest integer with halves away from zero.
namespace EditorGeometry {

// Below the canvas.
inline constexpr double hintBarHeight = 28;
inline constexpr QSize minimumContent { 720, 300 };
// Kept free of the screen's available area in each direction.
inline constexpr double screenMargin = 80;

// The size of the canvas and hint bar together for a picture of `picturePixels` on a screen
// with `devicePixelRatio` and available area `available`, the window's `chrome` (title bar,
// frame and toolbar) around it: one picture pixel per device pixel at most, shrunk to leave
// screenMargin free, never below minimumContent.
QSize contentSize(QSize picturePixels, double devicePixelRatio, const QRectF &available, QSizeF chrome);
// The top-left corner of a frame of `frame` centred on `available`.
QPointF centredOrigin(const QRectF &available, QSizeF frame);

// View points per picture pixel: the picture fitted into the view, never more than one picture
// pixel per device pixel; 1 / devicePixelRatio when the picture or the view has no area.
double canvasScale(QSizeF picture, QSizeF view, double devicePixelRatio);
// The picture's rectangle in the view: centred, its top-left corner on whole points.
QRectF pictureRect(QSizeF picture, QSizeF view, double scale);

// Neither rounded nor clamped: a point off the picture maps outside it.
QPointF toPicture(const QPointF &viewPoint, const QRectF &pictureRect, double scale);
QPointF toView(const QPointF &picturePoint, const QRectF &pictureRect, double scale);
QRectF toView(const QRectF &pictureRectangle, const QRectF &pictureRect, double scale);

}
