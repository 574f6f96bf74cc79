#include "AnnotationRenderer.h"

#include "AnnotationSession.h"

#include <QColorSpace>
#include <QColorTransform>
#include <QPainter>
#include <QPainterPath>
#include <QSysInfo>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <cmath>
#include <functional>
#include <latch>
#include <optional>
#include <vector>

namespace AnnotationRenderer {

namespace {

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
    painter.scale(scale, scale);
    painter.translate(-region.topLeft());
    painter.setClipRect(region, Qt::IntersectClip);
}

QColor contrastingGrey(const AnnotationColor &color)
{
    return color.luminance() > 0.6 ? QColor(0, 0, 0) : QColor(255, 255, 255);
}

void drawArrow(QPainter &painter, const Annotation &annotation, double width, const QColor &color)
{
    const QPointF d = annotation.end - annotation.start;
    const double length = std::hypot(d.x(), d.y());
    if (length == 0)
        return;
    const QPointF u = d / length;
    const double head = std::min(length, 5.5 * width);
    const double half = head * 0.5;
    const QPointF base = annotation.end - u * head;
    // The shaft ends inside the head, 30 % of the head past its base.
    const QPointF shaftEnd = base + u * (0.3 * head);

    // A round-capped shaft, drawn as a flat-capped line and a disc at each end: the same shape,
    // and the raster engine draws flat-capped lines an order of magnitude faster.
    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(annotation.start, shaftEnd);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const double radius = width / 2;
    painter.drawEllipse(annotation.start, radius, radius);
    painter.drawEllipse(shaftEnd, radius, radius);

    QPainterPath triangle;
    triangle.setFillRule(Qt::WindingFill);
    triangle.moveTo(annotation.end);
    triangle.lineTo(base.x() - u.y() * half, base.y() + u.x() * half);
    triangle.lineTo(base.x() + u.y() * half, base.y() - u.x() * half);
    triangle.closeSubpath();
    painter.fillPath(triangle, color);
}

void drawCounter(QPainter &painter, const AnnotationSession &session, const Annotation &annotation,
    int number, const ColorMapper &mapColor)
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
    const int pixelSize = std::max(1, int(std::ceil(fontSize)));
    const double toFontSize = fontSize / pixelSize;
    QPainterPath digits;
    digits.addText(0, 0, session.textMetrics().font(pixelSize), QString::number(number));
    const QRectF ink = digits.boundingRect();
    const double inkWidth = ink.width() * toFontSize;
    const double fit = inkWidth > 1 ? std::min(1.0, 0.7 * diameter / inkWidth) : 1.0;

    painter.translate(centre);
    painter.scale(fit * toFontSize, fit * toFontSize);
    painter.translate(-ink.center());
    painter.fillPath(digits, mapColor(contrastingGrey(annotation.color)));
    painter.restore();
}

void drawText(QPainter &painter, const AnnotationSession &session, const Annotation &annotation,
    bool withLines, const ColorMapper &mapColor)
{
    painter.save();
    const QRectF box = session.textLabel(annotation);
    const double fontSize = session.fontSize(annotation);
    const double radius = std::min({ 0.3 * fontSize, box.height() / 2, box.width() / 2 });
    painter.setPen(Qt::NoPen);
    painter.setBrush(mapColor(annotation.color.toQColor()));
    painter.drawRoundedRect(box, radius, radius);

    if (withLines) {
        painter.setFont(session.textFont(annotation));
        painter.setPen(mapColor(contrastingGrey(annotation.color)));
        const QStringList lines = session.textLines(annotation);
        for (int i = 0; i < lines.size(); ++i)
            painter.drawText(session.textBaseline(annotation, i), lines.at(i));
    }
    painter.restore();
}

bool overlaps(const QRectF &a, const QRectF &b)
{
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

// What each annotation paints, by list index (text ink takes shaping, so flattening measures
// once for all its bands).
QList<QRectF> paintedBounds(const AnnotationSession &session)
{
    QList<QRectF> bounds;
    bounds.reserve(session.annotations().size());
    for (const Annotation &annotation : session.annotations())
        bounds.append(session.paintedBounds(annotation));
    return bounds;
}

// Every annotation in paint order whose painted bounds meet the region, in picture pixels (the
// region already mapped).
void annotationPass(QPainter &painter, const AnnotationSession &session, const QRectF &region,
    const QImage &pixelatedPicture, const QList<QRectF> &bounds)
{
    const ColorMapper mapColor(painter);
    const QList<Annotation> &annotations = session.annotations();
    for (int index : session.drawOrder()) {
        const Annotation &annotation = annotations.at(index);
        if (!overlaps(bounds.at(index), region))
            continue;
        if (const std::optional<int> number = session.counterNumber(index)) {
            drawCounter(painter, session, annotation, *number, mapColor);
            continue;
        }
        if (annotation.kind == Annotation::Kind::Text) {
            drawText(painter, session, annotation, session.editing() != index, mapColor);
            continue;
        }
        painter.save();
        const QColor color = mapColor(annotation.color.toQColor());
        const double width = session.strokeWidth(annotation);
        switch (annotation.kind) {
        case Annotation::Kind::Arrow:
            drawArrow(painter, annotation, width, color);
            break;
        case Annotation::Kind::Rectangle:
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
        case Annotation::Kind::Text:
        case Annotation::Kind::Counter:
            break;
        }
        painter.restore();
    }
}

// Flattening and pixelating split the picture into bands of rows and work on them in parallel.
// A pool of its own, so that a job already running in the global pool never waits on itself.
QThreadPool &bandPool()
{
    static QThreadPool pool;
    return pool;
}

// Runs work(i) for every i in [0, count), on the pool's threads and the calling thread.
void forEachBand(int count, const std::function<void(int)> &work)
{
    std::atomic<int> next = 0;
    const auto run = [&] {
        for (int i = next++; i < count; i = next++)
            work(i);
    };
    const int helpers = std::min(count, std::max(1, QThread::idealThreadCount())) - 1;
    std::latch done(std::max(0, helpers));
    for (int i = 0; i < helpers; ++i) {
        bandPool().start([&] {
            run();
            done.count_down();
        });
    }
    run();
    done.wait();
}

// Rows per band of a flattened picture. Fixed, so that the result does not depend on the number
// of processors: the raster engine clips straight lines to the band, so a line that crosses a
// band's edge is antialiased a few levels differently than in one pass.
constexpr int flattenBandRows = 64;

// Rows [top, top + count) of the picture in the bitmap format, read only (the picture is shared
// with the session on the main thread).
QImage pictureRows(const QImage &picture, int top, int count)
{
    if (picture.colorCount() > 0)
        return picture.copy(0, top, picture.width(), count).convertToFormat(bitmapFormat);
    const QImage rows(
        picture.constScanLine(top), picture.width(), count, picture.bytesPerLine(), picture.format());
    return rows.convertToFormat(bitmapFormat);
}

// ARGB32 premultiplied (a native-endian word) to RGBA8888 premultiplied (bytes R, G, B, A).
void argbToRgba(quint32 *pixels, int count)
{
    for (int i = 0; i < count; ++i) {
        const quint32 v = pixels[i];
        if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian)
            pixels[i] = (v & 0xff00ff00u) | ((v & 0xffu) << 16) | ((v >> 16) & 0xffu);
        else
            pixels[i] = (v << 8) | (v >> 24);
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

namespace {

// A null pixelated picture leaves the pixelate areas unpainted.
void paintAnnotations(QPainter &painter, const AnnotationSession &session, const QRectF &region, double scale,
    const QImage &pixelated, const QList<QRectF> &bounds)
{
    painter.save();
    setRenderHints(painter);
    mapRegion(painter, region, scale);
    annotationPass(painter, session, region, pixelated, bounds);
    painter.restore();
}

}

void drawAnnotations(QPainter &painter, const AnnotationSession &session, const QRectF &region, double scale,
    const QImage &pixelatedPicture)
{
    QImage pixelated;
    if (session.hasPixelatedAreas())
        pixelated = pixelatedPicture.isNull() ? makePixelatedPicture(session) : pixelatedPicture;
    paintAnnotations(painter, session, region, scale, pixelated, paintedBounds(session));
}

void draw(QPainter &painter, const AnnotationSession &session, const QRectF &region, double scale)
{
    drawPicture(painter, session, region, scale);
    drawAnnotations(painter, session, region, scale);
}

QImage makePixelatedPicture(const AnnotationSession &session)
{
    const QImage &picture = session.picture();
    const int width = picture.width();
    const int height = picture.height();
    const int block = session.pixelateBlockSize();
    const int columns = (width + block - 1) / block;
    const int rows = (height + block - 1) / block;
    QImage target = makeBitmap(columns, rows, bitmapColorSpace(picture));
    if (target.isNull())
        return QImage();

    uchar *const targetBits = target.bits();
    const qsizetype targetStride = target.bytesPerLine();
    std::atomic<bool> failed = false;
    // Block sums do not depend on how the rows are split.
    const int bands
        = std::clamp(rows / std::max(1, 128 / block), 1, std::max(1, QThread::idealThreadCount()));
    forEachBand(bands, [&](int band) {
        const int firstRow = band * rows / bands;
        const int endRow = (band + 1) * rows / bands;
        const int top = firstRow * block;
        const QImage source = pictureRows(picture, top, std::min(height, endRow * block) - top);
        if (source.isNull()) {
            failed = true;
            return;
        }
        std::vector<quint64> sums(size_t(columns) * 4);
        for (int row = firstRow; row < endRow; ++row) {
            const int blockTop = row * block;
            const int blockBottom = std::min(height, blockTop + block);
            std::fill(sums.begin(), sums.end(), 0);
            for (int y = blockTop; y < blockBottom; ++y) {
                const uchar *pixel = source.constScanLine(y - top);
                for (int column = 0; column < columns; ++column) {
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
            uchar *out = targetBits + row * targetStride;
            for (int column = 0; column < columns; ++column) {
                const quint64 blockWidth = std::min(width, (column + 1) * block) - column * block;
                const quint64 n = blockWidth * quint64(blockBottom - blockTop);
                for (int c = 0; c < 4; ++c)
                    out[column * 4 + c] = uchar(sums[size_t(column) * 4 + c] / n);
            }
        }
    });
    return failed ? QImage() : target;
}

QImage flatten(const AnnotationSession &session)
{
    const QRectF crop = session.crop();
    const int width = int(crop.width());
    const int height = int(crop.height());
    const QColorSpace colorSpace = bitmapColorSpace(session.picture());
    QImage bitmap = makeBitmap(width, height, colorSpace);
    if (bitmap.isNull())
        return QImage();
    const QImage pixelated = session.hasPixelatedAreas() ? makePixelatedPicture(session) : QImage();
    const QList<QRectF> bounds = paintedBounds(session);

    // Each band paints its own rows, with the region moved by whole pixels. A band is painted in
    // QPainter's native format, whose fast paths (glyph cache, SIMD blending) the byte-ordered
    // format lacks, and then swizzled in place, which is exact for premultiplied pixels.
    uchar *const bits = bitmap.bits();
    const qsizetype stride = bitmap.bytesPerLine();
    forEachBand((height + flattenBandRows - 1) / flattenBandRows, [&](int band) {
        const int top = band * flattenBandRows;
        const int bottom = std::min(height, top + flattenBandRows);
        QImage slice(bits + top * stride, width, bottom - top, stride, QImage::Format_ARGB32_Premultiplied);
        slice.setColorSpace(colorSpace);
        {
            QPainter painter(&slice);
            const QRectF region(crop.left(), crop.top() + top, width, bottom - top);
            // The crop lies inside the picture, so the picture covers every pixel: copying it
            // equals drawing it over a transparent bitmap.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            drawPicture(painter, session, region, 1);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            paintAnnotations(painter, session, region, 1, pixelated, bounds);
        }
        for (int y = top; y < bottom; ++y)
            argbToRgba(reinterpret_cast<quint32 *>(bits + y * stride), width);
    });
    return bitmap;
}

}
