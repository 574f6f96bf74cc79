/*
 * Paints the canvas in two stages. Content::annotatedLayer() keeps picture and annotations in a
 * bitmap and repaints only the part that differs from the state recorded at the last paint;
 * Content::paint() copies that bitmap and draws the dimming, crop outline, bars and selection
 * marks over it on each frame. CanvasNode::render() prepares the window's painter with clip,
 * transform and opacity before it calls paint(). Marks that are not in the bitmap can therefore
 * change without touching it.
 */
#include "CanvasNode.h"

#include "AnnotationCanvas.h"
#include "AnnotationRenderer.h"
#include "EditorGeometry.h"
#include "Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace {

// Twelve bars inside the crop along its edges, in one path so that the corners form solid Ls.
void drawCropBars(QPainter &painter, const QRectF &crop)
{
    constexpr double thick = 4;
    constexpr double length = 16;
    constexpr double radius = 1.5;
    QPainterPath bars;
    // Bars overlap in a 4 by 4 square at each corner; the default odd-even rule would leave holes
    // there.
    bars.setFillRule(Qt::WindingFill);
    // Six upright bars, the right ones moved in by their thickness. For a crop from 0 to 100 in
    // height they start at y = 0, 42 and 84.
    for (const double x : { crop.left(), crop.right() - thick }) {
        for (const double y : { crop.top(), crop.center().y() - length / 2, crop.bottom() - length })
            bars.addRoundedRect(QRectF(x, y, thick, length), radius, radius);
    }
    for (const double y : { crop.top(), crop.bottom() - thick }) {
        for (const double x : { crop.left(), crop.center().x() - length / 2, crop.right() - length })
            bars.addRoundedRect(QRectF(x, y, length, thick), radius, radius);
    }
    painter.fillPath(bars, Qt::white);
}

void drawSelectionMarks(QPainter &painter, const AnnotationSession &session, const Annotation &annotation,
    const QRectF &rect, double scale)
{
    painter.save();
    painter.setPen(QPen(Theme::accent(), 1.5));
    painter.setBrush(Qt::white);
    switch (annotation.kind) {
    case Annotation::Kind::Text: {
        // The gap is added after the mapping to view coordinates, so the ring keeps its distance
        // at any zoom.
        const QRectF box = EditorGeometry::toView(session.textLabel(annotation), rect, scale)
                               .adjusted(-AnnotationCanvas::ringGap, -AnnotationCanvas::ringGap,
                                   AnnotationCanvas::ringGap, AnnotationCanvas::ringGap);
        // Half the height caps the rounding: a box 10 high gets 5, one 40 high gets 6.
        const double radius = std::min(box.height() / 2, 6.0);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, radius, radius);
        break;
    }
    case Annotation::Kind::Counter: {
        // The diameter is in picture pixels, the gap in points: 40 at scale 0.5 gives 40 * 0.5 / 2
        // + 3 = 13.
        const double radius = session.counterDiameter(annotation) * scale / 2 + AnnotationCanvas::ringGap;
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(EditorGeometry::toView(annotation.start, rect, scale), radius, radius);
        break;
    }
    default:
        for (const AnnotationHandle handle : annotation.handles()) {
            const QPointF at = EditorGeometry::toView(annotation.position(handle), rect, scale);
            painter.drawEllipse(at, AnnotationCanvas::handleRadius, AnnotationCanvas::handleRadius);
        }
        break;
    }
    painter.restore();
}

// What `now` paints differently from an earlier state of its annotations, in picture pixels.
QRectF changedBounds(
    const AnnotationSession &now, const QList<Annotation> &before, std::optional<int> editingBefore)
{
    // Annotations are compared by index. With A, B, C before and A, C after, index 1 differs and
    // index 2 exists only before, so the areas of B and C are both covered. The null rectangle
    // adds nothing to the union.
    QRectF changed;
    const QList<Annotation> &after = now.annotations();
    for (qsizetype i = 0; i < std::max(before.size(), after.size()); ++i) {
        // An annotation that enters or leaves editing is repainted even if its data is equal.
        const bool editingChanged
            = editingBefore != now.editing() && (editingBefore == i || now.editing() == i);
        if (i < before.size() && i < after.size() && before.at(i) == after.at(i) && !editingChanged)
            continue;
        // The old place is needed to erase, the new one to draw.
        if (i < before.size())
            changed |= now.paintedBounds(before.at(i));
        if (i < after.size())
            changed |= now.paintedBounds(after.at(i));
    }
    return changed;
}

}

CanvasNode::CanvasNode(QQuickWindow *window)
    : m_window(window)
{
}

void CanvasNode::setContent(const std::shared_ptr<Content> &content, const QSizeF &itemSize)
{
    m_content = content;
    m_size = itemSize;
    // Tells the renderer that the node's output changed, although the node itself stays the same.
    markDirty(QSGNode::DirtyMaterial);
}

QSGRenderNode::StateFlags CanvasNode::changedStates() const
{
    return {};
}

QSGRenderNode::RenderingFlags CanvasNode::flags() const
{
    return BoundedRectRendering;
}

QRectF CanvasNode::rect() const
{
    return QRectF(QPointF(0, 0), m_size);
}

void CanvasNode::render(const RenderState *state)
{
    QPainter *painter = static_cast<QPainter *>(
        m_window->rendererInterface()->getResource(m_window, QSGRendererInterface::PainterResource));
    // Holds the content for the length of the paint; null once the canvas has dropped it.
    const std::shared_ptr<Content> content = m_content.lock();
    if (!painter || !content)
        return;
    // The region to repaint, in window coordinates, before the item's own transform.
    const QRegion *clip = state->clipRegion();
    // Set before the transform, because a painter reads a clip region in its current coordinates.
    if (clip && !clip->isEmpty())
        painter->setClipRegion(*clip, Qt::ReplaceClip);
    const QTransform transform = matrix()->toTransform();
    painter->setTransform(transform);
    painter->setOpacity(inheritedOpacity());
    // Brings the clip back into item coordinates: for an item at (100, 50), a clip at (120, 60)
    // becomes an area at (20, 10).
    const QRectF area = clip && !clip->isEmpty()
        ? transform.inverted().mapRect(QRectF(clip->boundingRect())).intersected(rect())
        : rect();
    content->paint(*painter, area);
}

const QImage &CanvasNode::Content::annotatedLayer()
{
    const AnnotationSession &drawn = frame.session;
    const double ratio = frame.devicePixelRatio;
    const double s = frame.scale;
    const QSize pixels(int(std::round(frame.pictureRect.width() * ratio)),
        int(std::round(frame.pictureRect.height() * ratio)));
    const LayerState state { drawn.annotations(), drawn.editing(), pixels, s, ratio, !frame.pixelated.isNull() };

    // What changed since the last paint, in picture pixels; everything when the geometry did.
    QRectF changed = drawn.pictureBounds();
    // The picture itself is not compared; the canvas discards the whole content when its model has
    // no session.
    if (m_layerState && !m_layer.isNull() && m_layerState->pixels == pixels && m_layerState->scale == s
        && m_layerState->devicePixelRatio == ratio
        && m_layerState->hasPixelatedPicture == state.hasPixelatedPicture) {
        changed = changedBounds(drawn, m_layerState->annotations, m_layerState->editing);
    } else {
        m_layer = pixels.isEmpty() ? QImage() : QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    }
    m_layerState = state;
    if (m_layer.isNull()) {
        m_layerState.reset();
        return m_layer;
    }
    // Taken when, for example, only the selection or the crop changed.
    if (changed.isEmpty())
        return m_layer;

    // Repainted on whole device pixels: the picture, then every annotation that reaches into the
    // area, in paint order, cut to it.
    const double toDevice = s * ratio;
    // Widened to whole pixels plus one on each side. With toDevice 0.5, a change from x = 11 to 31
    // maps to 5.5 to 15.5, is aligned to 5 to 16 and grows to 4 to 17.
    const QRect area = QRectF(changed.x() * toDevice, changed.y() * toDevice, changed.width() * toDevice,
        changed.height() * toDevice)
                           .toAlignedRect()
                           .adjusted(-1, -1, 1, 1)
                           .intersected(m_layer.rect());
    if (area.isEmpty())
        return m_layer;
    // Converted back from the widened pixels, so that the region's edges fall on pixel borders: 4
    // to 17 becomes 8 to 34.
    const QRectF region(
        area.x() / toDevice, area.y() / toDevice, area.width() / toDevice, area.height() / toDevice);
    QPainter painter(&m_layer);
    painter.setClipRect(area);
    // Overwrites the old pixels; blending would let earlier annotations show through transparent
    // parts of the picture.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.scale(ratio, ratio);
    AnnotationRenderer::drawPicture(painter, drawn, drawn.pictureBounds(), s);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Drops the scale but keeps the clip. The move to the area's corner is in device pixels, so it
    // has to come before the new scale.
    painter.resetTransform();
    painter.translate(area.topLeft());
    painter.scale(ratio, ratio);
    AnnotationRenderer::drawAnnotations(painter, drawn, region, s, frame.pixelated);
    return m_layer;
}

void CanvasNode::Content::paint(QPainter &painter, const QRectF &area)
{
    const AnnotationSession &drawn = frame.session;
    const QRectF &rect = frame.pictureRect;
    const double s = frame.scale;
    const QImage &layer = annotatedLayer();
    if (!layer.isNull()) {
        // Whole points at the device's ratio: a plain copy, no resampling.
        painter.drawImage(QRectF(rect.topLeft(), QSizeF(layer.size()) / frame.devicePixelRatio), layer);
    } else if (!rect.isEmpty()) {
        // No bitmap could be made: straight from the session, where the frame needs it.
        const QRectF shown = area.intersected(rect);
        // From item coordinates to picture pixels: with the picture at (10, 10) and scale 0.5, a
        // shown corner at (30, 10) becomes (40, 0).
        const QRectF region = QRectF((shown.topLeft() - rect.topLeft()) / s, shown.size() / s)
                                  .intersected(drawn.pictureBounds());
        painter.save();
        painter.translate(rect.topLeft() + region.topLeft() * s);
        AnnotationRenderer::draw(painter, drawn, region, s);
        painter.restore();
    }

    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF crop = EditorGeometry::toView(drawn.crop(), rect, s);
    if (drawn.crop() != drawn.pictureBounds()) {
        QPainterPath dimmed;
        // The crop lies inside both rectangles, so the odd-even rule leaves it clear and fills
        // only the surroundings.
        dimmed.setFillRule(Qt::OddEvenFill);
        dimmed.addRect(rect);
        dimmed.addRect(crop);
        painter.fillPath(dimmed, QColor(0, 0, 0, 153));
    }
    painter.setPen(QPen(QColor(255, 255, 255, 230), 1));
    painter.setBrush(Qt::NoBrush);
    // Half a point inwards puts the one-point line wholly inside the crop's edge.
    painter.drawRect(crop.adjusted(0.5, 0.5, -0.5, -0.5));
    if (drawn.tool() == AnnotationTool::Crop)
        drawCropBars(painter, crop);
    // Drawn last, so that the marks stay on top of the dimming.
    if (const std::optional<int> selected = drawn.selection();
        selected && *selected >= 0 && *selected < drawn.annotations().size())
        drawSelectionMarks(painter, drawn, drawn.annotations().at(*selected), rect, s);
}
