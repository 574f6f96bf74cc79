/*
 * Paints an annotation session, either into a caller's painter or, through flatten(), into a new
 * image of the cropped picture. draw() lays down the picture first and the annotations over it;
 * both steps set up the same mapping from picture pixels, so the layers line up. annotationPass()
 * then walks the session's draw order and hands each annotation to the code for its kind, with
 * colours converted by a ColorMapper made for the painter's target. Pixelated areas show parts of
 * one small averaged picture, which makePixelatedPicture() computes for the whole picture. The
 * session is only read throughout.
 */
#include "AnnotationRenderer.h"

#include "AnnotationSession.h"

#include <QColorSpace>
#include <QColorTransform>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <optional>
#include <vector>

namespace AnnotationRenderer {

namespace {

// A picture without a valid colour space is treated as sRGB.
QColorSpace bitmapColorSpace(const QImage &picture)
{
    const QColorSpace own = picture.colorSpace();
    return own.isValid() ? own : QColorSpace(QColorSpace::SRgb);
}

// A null image when it cannot be made.
QImage makeBitmap(int width, int height, const QColorSpace &colorSpace)
{
    if (width <= 0 || height <= 0)
        return QImage();
    // QImage leaves new pixels uninitialised, so the caller has to write every one of them.
    QImage bitmap(width, height, bitmapFormat);
    if (bitmap.isNull())
        return bitmap;
    bitmap.setColorSpace(colorSpace);
    return bitmap;
}

// Annotation colours are sRGB; QPainter does not convert them into the target's colour space by
// itself, so a bitmap in another RGB space gets them converted here.
class ColorMapper
{
public:
    // The device type is checked before the cast because a painter can also target a widget or
    // another device that is no QImage. In that case, and for an image that is untagged or already
    // sRGB, no transform is set and colours pass through unchanged.
    explicit ColorMapper(const QPainter &painter)
    {
        const QPaintDevice *device = painter.device();
        if (!device || device->devType() != QInternal::Image)
            return;
        const QColorSpace target = static_cast<const QImage *>(device)->colorSpace();
        const QColorSpace srgb(QColorSpace::SRgb);
        if (target.isValid() && target != srgb)
            m_transform = srgb.transformationToColorSpace(target);
    }

    QColor operator()(const QColor &color) const { return m_transform ? m_transform->map(color) : color; }

private:
    std::optional<QColorTransform> m_transform;
};

// Picture pixels with y down from here on, cut to the region.
void mapRegion(QPainter &painter, const QRectF &region, double scale)
{
    // QPainter applies the latest transform to coordinates first, so the translation is in picture
    // pixels and the scale follows it. With a region starting at (100, 50) and a scale of 2,
    // picture point (110, 60) lands at (20, 20). The clip is set last so that the region is read
    // in picture pixels too, and it is intersected to keep a clip the caller has set.
    painter.scale(scale, scale);
    painter.translate(-region.topLeft());
    painter.setClipRect(region, Qt::IntersectClip);
}

// Black on light colours and white on the others; a luminance of exactly 0.6 gets white. The
// result is still sRGB, so callers pass it through the ColorMapper.
QColor contrastingGrey(const AnnotationColor &color)
{
    return color.luminance() > 0.6 ? QColor(0, 0, 0) : QColor(255, 255, 255);
}

void drawArrow(QPainter &painter, const Annotation &annotation, double width, const QColor &color)
{
    const QPointF d = annotation.end - annotation.start;
    const double length = std::hypot(d.x(), d.y());
    // Without a length there is no direction, and the division below would be by zero.
    if (length == 0)
        return;
    const QPointF u = d / length;
    // The head is 5.5 stroke widths long but never longer than the arrow. For width 4 and length
    // 100 it is 22 long and 22 across, and the shaft stops 15.4 before the tip; at length 10 the
    // head takes up the whole arrow.
    const double head = std::min(length, 5.5 * width);
    const double half = head * 0.5;
    const QPointF base = annotation.end - u * head;
    // The shaft ends inside the head, so that its round cap never shows past the base.
    const QPointF shaftEnd = base + u * (0.3 * head);

    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(annotation.start, shaftEnd);

    QPainterPath triangle;
    triangle.setFillRule(Qt::WindingFill);
    triangle.moveTo(annotation.end);
    // (-u.y, u.x) is the direction turned by a quarter turn, so the two base corners lie `half` to
    // either side of the shaft.
    triangle.lineTo(base.x() - u.y() * half, base.y() + u.x() * half);
    triangle.lineTo(base.x() + u.y() * half, base.y() - u.x() * half);
    triangle.closeSubpath();
    painter.fillPath(triangle, color);
}

// Paints a filled disc centred on the annotation's start point, with the number centred on it by
// its ink rather than by its advance and baseline.
void drawCounter(QPainter &painter, const AnnotationSession &session, const Annotation &annotation, int number,
                 const ColorMapper &mapColor)
{
    const double diameter = session.counterDiameter(annotation);
    const QPointF centre = annotation.start;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(mapColor(annotation.color.toQColor()));
    painter.drawEllipse(QRectF(centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter));

    // Fonts take whole pixel sizes; the outline is made at the next whole size and scaled to
    // 0.55 × d, which an unhinted outline follows exactly.
    const double fontSize = 0.55 * diameter;
    // A diameter of 30 asks for 16.5, so the outline is made at 17 and scaled by 16.5 / 17.
    const int pixelSize = std::max(1, int(std::ceil(fontSize)));
    const double toFontSize = fontSize / pixelSize;
    QPainterPath digits;
    digits.addText(0, 0, session.textMetrics().font(pixelSize), QString::number(number));
    const QRectF ink = digits.boundingRect();
    const double inkWidth = ink.width() * toFontSize;
    // Shrinks wide numbers to 70% of the diameter and never enlarges narrow ones: at diameter 30,
    // ink 28 wide is scaled by 21 / 28 = 0.75. The test against 1 keeps empty or tiny ink out of
    // the division.
    const double fit = inkWidth > 1 ? std::min(1.0, 0.7 * diameter / inkWidth) : 1.0;

    // These take effect in reverse: the ink's centre moves to the origin, is scaled there, and
    // then goes to the disc's centre. Any other order would push the digits off centre.
    painter.translate(centre);
    painter.scale(fit * toFontSize, fit * toFontSize);
    painter.translate(-ink.center());
    painter.fillPath(digits, mapColor(contrastingGrey(annotation.color)));
    painter.restore();
}

void drawText(QPainter &painter, const AnnotationSession &session, const Annotation &annotation, bool withLines,
              const ColorMapper &mapColor)
{
    painter.save();
    const QRectF box = session.textLabel(annotation);
    const double fontSize = session.fontSize(annotation);
    // Limiting the radius to half of each side keeps the corners round on a label that is small
    // for its font.
    const double radius = std::min({ 0.3 * fontSize, box.height() / 2, box.width() / 2 });
    painter.setPen(Qt::NoPen);
    painter.setBrush(mapColor(annotation.color.toQColor()));
    painter.drawRoundedRect(box, radius, radius);

    if (withLines) {
        const QSizeF padding = session.textPadding(annotation);
        const TextMetrics::LineMetrics metrics = session.textLineMetrics(annotation);
        painter.setFont(session.textFont(annotation));
        painter.setPen(mapColor(contrastingGrey(annotation.color)));
        const QStringList lines = session.textLines(annotation);
        for (int i = 0; i < lines.size(); ++i) {
            // drawText() places the baseline at the given point, hence the added ascent. Lines are
            // a full line height apart: ascent 20, descent 5 and leading 1 put them 26 apart.
            const QPointF baseline(box.left() + padding.width(),
                                   box.top() + padding.height() + metrics.ascent + i * metrics.lineHeight());
            painter.drawText(baseline, lines.at(i));
        }
    }
    painter.restore();
}

// Every annotation in paint order, in picture pixels (the region already mapped).
void annotationPass(QPainter &painter, const AnnotationSession &session, const QImage &pixelatedPicture)
{
    // Made once per pass, since the target's colour space stays the same for all annotations.
    const ColorMapper mapColor(painter);
    const QList<Annotation> &annotations = session.annotations();
    for (int index : session.drawOrder()) {
        const Annotation &annotation = annotations.at(index);
        if (const std::optional<int> number = session.counterNumber(index)) {
            drawCounter(painter, session, annotation, *number, mapColor);
            continue;
        }
        if (annotation.kind == Annotation::Kind::Text) {
            // For the annotation being edited only the label is painted, without its lines.
            drawText(painter, session, annotation, session.editing() != index, mapColor);
            continue;
        }
        // The matching restore() undoes the opacity, clip and smoothing changes made below, which
        // would otherwise carry over to the next annotation.
        painter.save();
        const QColor color = mapColor(annotation.color.toQColor());
        const double width = session.strokeWidth(annotation);
        switch (annotation.kind) {
        case Annotation::Kind::Arrow:
            drawArrow(painter, annotation, width, color);
            break;
        case Annotation::Kind::Rectangle:
            // The stroke is centred on the box's edge, so a width of 4 reaches 2 pixels to each
            // side of it. The round join softens the corners.
            painter.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(annotation.box());
            break;
        case Annotation::Kind::Highlight:
            painter.setOpacity(0.4);
            painter.fillRect(annotation.box(), color);
            break;
        case Annotation::Kind::Pixelate:
            if (!pixelatedPicture.isNull()) {
                // Each averaged pixel covers exactly its block as a flat square; the last column and
                // row reach past the picture and are cut off by the clips.
                const int block = session.pixelateBlockSize();
                painter.setClipRect(annotation.box(), Qt::IntersectClip);
                painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
                painter.drawImage(QRectF(0, 0, pixelatedPicture.width() * double(block),
                                         pixelatedPicture.height() * double(block)),
                                  pixelatedPicture);
            }
            break;
        // Text was painted above, and a counter is painted there once it has a number; these cases
        // complete the switch.
        case Annotation::Kind::Text:
        case Annotation::Kind::Counter:
            break;
        }
        painter.restore();
    }
}

void setRenderHints(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

}

void drawPicture(QPainter &painter, const AnnotationSession &session, const QRectF &region, double scale)
{
    painter.save();
    setRenderHints(painter);
    mapRegion(painter, region, scale);
    painter.drawImage(session.pictureBounds(), session.picture());
    painter.restore();
}

// A caller that repaints often can pass in the result of makePixelatedPicture() to save averaging
// the picture each time. It must come from the same picture and block size, because
// annotationPass() stretches it by the session's current block size. When it is null, it is
// computed here, and only if the session has pixelated areas.
void drawAnnotations(QPainter &painter, const AnnotationSession &session, const QRectF &region, double scale,
                     const QImage &pixelatedPicture)
{
    QImage pixelated;
    if (session.hasPixelatedAreas())
        pixelated = pixelatedPicture.isNull() ? makePixelatedPicture(session) : pixelatedPicture;
    painter.save();
    setRenderHints(painter);
    mapRegion(painter, region, scale);
    annotationPass(painter, session, pixelated);
    painter.restore();
}

void draw(QPainter &painter, const AnnotationSession &session, const QRectF &region, double scale)
{
    drawPicture(painter, session, region, scale);
    drawAnnotations(painter, session, region, scale);
}

// Averages the picture block by block into an image with one pixel per block, adding up the rows
// of a block before dividing. Returns a null image when either bitmap cannot be made.
QImage makePixelatedPicture(const AnnotationSession &session)
{
    const QImage &picture = session.picture();
    const int width = picture.width();
    const int height = picture.height();
    const int block = session.pixelateBlockSize();
    // Rounds up so that a partial block at the right or bottom edge gets its own pixel: a width of
    // 100 with blocks of 12 gives 111 / 12 = 9 columns.
    const int columns = (width + block - 1) / block;
    const int rows = (height + block - 1) / block;
    const QColorSpace colorSpace = bitmapColorSpace(picture);

    // Read only: the picture is shared with the session on the main thread.
    const QImage source = picture.convertToFormat(bitmapFormat);
    QImage target = makeBitmap(columns, rows, colorSpace);
    if (source.isNull() || target.isNull())
        return QImage();

    // Four channel sums per column, reused for every row of blocks and therefore cleared at the
    // start of each.
    std::vector<quint64> sums(size_t(columns) * 4);
    for (int row = 0; row < rows; ++row) {
        const int top = row * block;
        const int bottom = std::min(height, top + block);
        std::fill(sums.begin(), sums.end(), 0);
        for (int y = top; y < bottom; ++y) {
            // The pointer runs on through all columns, because their pixel counts add up to
            // exactly the picture's width.
            const uchar *pixel = source.constScanLine(y);
            for (int column = 0; column < columns; ++column) {
                // The last column may be narrower: with a width of 100 and blocks of 12, column 8
                // covers 100 - 96 = 4 pixels.
                const int count = std::min(width, (column + 1) * block) - column * block;
                quint64 *sum = &sums[size_t(column) * 4];
                for (int i = 0; i < count; ++i, pixel += 4) {
                    sum[0] += pixel[0];
                    sum[1] += pixel[1];
                    sum[2] += pixel[2];
                    sum[3] += pixel[3];
                }
            }
        }
        uchar *out = target.scanLine(row);
        for (int column = 0; column < columns; ++column) {
            const quint64 blockWidth = std::min(width, (column + 1) * block) - column * block;
            // Partial blocks are divided by the pixels they really hold, so edge blocks do not
            // come out darker. The count is at least 1, and the integer division rounds down.
            const quint64 n = blockWidth * quint64(bottom - top);
            for (int c = 0; c < 4; ++c)
                out[column * 4 + c] = uchar(sums[size_t(column) * 4 + c] / n);
        }
    }
    return target;
}

// Renders the crop at one canvas pixel per picture pixel. Returns a null image when the crop is
// empty or the canvas cannot be allocated.
QImage flatten(const AnnotationSession &session)
{
    const QRectF crop = session.crop();
    const int width = int(crop.width());
    const int height = int(crop.height());
    if (width <= 0 || height <= 0)
        return QImage();
    // Painted in QPainter's native format, whose fast paths (glyph cache, SIMD blending) the
    // byte-ordered format lacks, then swizzled into it, which is exact for premultiplied pixels.
    QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return QImage();
    // Has to be set before painting starts, because the ColorMapper reads the canvas's colour
    // space to convert the annotation colours.
    canvas.setColorSpace(bitmapColorSpace(session.picture()));
    // Clears the uninitialised pixels, so transparent parts of the picture stay transparent.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    draw(painter, session, crop, 1);
    // Ends painting before the canvas is read for the conversion.
    painter.end();
    return canvas.convertToFormat(bitmapFormat);
}

}
