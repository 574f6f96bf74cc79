#pragma once

#include <QImage>
#include <QRectF>

class AnnotationSession;
class QPainter;

// Paints an annotation session with QPainter: the picture, then every annotation in paint order,
// pixelate areas filled from a block-averaged copy of the picture. The canvas paints the live
// session through it at the view's scale; the result job flattens a copy into the finished
// picture. Nothing here changes the session or caches anything.
//
// The drawing functions take the painter's current origin as the region's top-left corner, the
// painter covering region.size() × scale units; they leave the painter's state as they found it.
namespace AnnotationRenderer {

// The picture and every annotation that falls in the region.
void draw(QPainter &painter, const AnnotationSession &session, const QRectF &region, double scale);
// The picture only.
void drawPicture(QPainter &painter, const AnnotationSession &session, const QRectF &region, double scale);
// The annotations only. A null pixelated picture makes a fresh one when the session needs it.
void drawAnnotations(QPainter &painter, const AnnotationSession &session, const QRectF &region, double scale,
    const QImage &pixelatedPicture = QImage());

// ceil(W / b) × ceil(H / b) block averages of the picture's premultiplied RGBA bytes (b the
// session's block size); null when a bitmap cannot be made.
QImage makePixelatedPicture(const AnnotationSession &session);
// The crop of the picture with every annotation burnt in, RGBA8888 premultiplied, in the
// picture's colour space (sRGB when it has none); null when a bitmap cannot be made.
QImage flatten(const AnnotationSession &session);

// The format and colour space of every bitmap made here.
inline constexpr QImage::Format bitmapFormat = QImage::Format_RGBA8888_Premultiplied;

}
