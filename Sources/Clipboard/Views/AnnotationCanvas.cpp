/*
 * Paints the annotated picture of the editor and turns mouse input into gestures on its session. A
 * press, drag or release is converted to picture pixels by sample() and handed to the model's
 * lifecycle; the model's changed signal leads to modelChangedState(), which brings the text field
 * up to date and asks for a repaint. paint() copies a cached layer that annotatedLayer() mends
 * only where annotations differ from the last paint, then draws the dimming, the crop outline and
 * the selection marks over it. Those marks stay out of the layer, so selecting or cropping does
 * not spoil it.
 */
#include "AnnotationCanvas.h"

#include "AnnotationRenderer.h"
#include "EditorGeometry.h"
#include "EditorModel.h"
#include "Theme.h"

#include <QCursor>
#include <QPainter>
#include <QPainterPath>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>

namespace {

Qt::CursorShape shapeOf(const CanvasGesture::Cursor &cursor)
{
    using Shape = CanvasGesture::Cursor::Shape;
    using Corner = CanvasGesture::Corner;
    switch (cursor.shape) {
    case Shape::FrameResize:
        // The corners as seen on screen: the picture's top is at the top.
        return cursor.corner == Corner::TopLeft || cursor.corner == Corner::BottomRight ? Qt::SizeFDiagCursor
                                                                                        : Qt::SizeBDiagCursor;
    case Shape::Arrow:
        return Qt::ArrowCursor;
    case Shape::OpenHand:
        return Qt::OpenHandCursor;
    case Shape::ClosedHand:
        return Qt::ClosedHandCursor;
    case Shape::ResizeLeftRight:
        return Qt::SizeHorCursor;
    case Shape::ResizeUpDown:
        return Qt::SizeVerCursor;
    }
    // The switch has no default label, so a compiler can warn of a shape left out; this line
    // serves values outside the enumeration.
    return Qt::ArrowCursor;
}

// Twelve bars inside the crop along its edges, in one path so that the corners form solid Ls.
void drawCropBars(QPainter &painter, const QRectF &crop)
{
    constexpr double thick = 4;
    constexpr double length = 16;
    constexpr double radius = 1.5;
    QPainterPath bars;
    // Two bars overlap in each corner; the odd-even rule would leave those squares unpainted.
    bars.setFillRule(Qt::WindingFill);
    for (const double x : { crop.left(), crop.right() - thick }) {
        // Start, middle and end of the side: a crop from 0 to 100 gets bars at 0, 42 and 84, each
        // 16 long.
        for (const double y : { crop.top(), crop.center().y() - length / 2, crop.bottom() - length })
            bars.addRoundedRect(QRectF(x, y, thick, length), radius, radius);
    }
    for (const double y : { crop.top(), crop.bottom() - thick }) {
        for (const double x : { crop.left(), crop.center().x() - length / 2, crop.right() - length })
            bars.addRoundedRect(QRectF(x, y, length, thick), radius, radius);
    }
    painter.fillPath(bars, Qt::white);
}

// Marks keep their size on screen at any zoom: the gap and the handle radius are added after the
// conversion to view coordinates.
void drawSelectionMarks(QPainter &painter, const AnnotationSession &session, const Annotation &annotation,
    const QRectF &rect, double scale)
{
    painter.save();
    painter.setPen(QPen(Theme::accent(), 1.5));
    painter.setBrush(Qt::white);
    switch (annotation.kind) {
    case Annotation::Kind::Text: {
        const QRectF box = EditorGeometry::toView(session.textLabel(annotation), rect, scale)
                               .adjusted(-AnnotationCanvas::ringGap, -AnnotationCanvas::ringGap,
                                   AnnotationCanvas::ringGap, AnnotationCanvas::ringGap);
        // A low box gets fully round ends: a height of 10 gives a radius of 5, and from 12 upward
        // it stays 6.
        const double radius = std::min(box.height() / 2, 6.0);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, radius, radius);
        break;
    }
    case Annotation::Kind::Counter: {
        // The diameter is in picture pixels: 40 at a scale of 0.5 gives a radius of 10, to which
        // the gap is added.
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
    // Starts null, and uniting a null rectangle with another gives the other; with no difference
    // the result stays empty.
    QRectF changed;
    const QList<Annotation> &after = now.annotations();
    for (qsizetype i = 0; i < std::max(before.size(), after.size()); ++i) {
        // Beginning or ending an edit counts as a change even when the annotation itself is equal.
        // When editing moves from 1 to 2, both 1 and 2 are repainted and 0 is not.
        const bool editingChanged
            = editingBefore != now.editing() && (editingBefore == i || now.editing() == i);
        if (i < before.size() && i < after.size() && before.at(i) == after.at(i) && !editingChanged)
            continue;
        // The old bounds as well as the new: the annotation must vanish from where it was and
        // appear where it is. Comparison goes by index, so a removal in the middle can mark those
        // after it as changed too.
        if (i < before.size())
            changed |= now.paintedBounds(before.at(i));
        if (i < after.size())
            changed |= now.paintedBounds(after.at(i));
    }
    return changed;
}

}

AnnotationCanvas::AnnotationCanvas(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    // Without hover events the cursor would not follow the pointer between drags.
    setAcceptHoverEvents(true);
    // Lets childMouseEventFilter() see the presses that go to child items such as the text field.
    setFiltersChildMouseEvents(true);
    setAntialiasing(true);
    setActiveFocusOnTab(false);
}

AnnotationCanvas::~AnnotationCanvas() = default;

void AnnotationCanvas::setModel(EditorModel *model)
{
    if (model == m_model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model)
        connect(m_model, &EditorModel::changed, this, &AnnotationCanvas::modelChangedState);
    Q_EMIT modelChanged();
    // The new model has not sent changed for its present state, so the view catches up here; with
    // a null model this also frees the bitmaps.
    modelChangedState();
}

// One key while an annotation is being edited, otherwise none. A different key stands for a
// different field.
QVariantList AnnotationCanvas::textFieldKeys() const
{
    if (!m_fieldIndex)
        return {};
    return { m_fieldKey };
}

double AnnotationCanvas::devicePixelRatio() const
{
    // Without a window, as on a high-density display.
    return window() ? window()->effectiveDevicePixelRatio() : 2.0;
}

// View points per picture pixel, worked out on each call, so that it follows a resize or a new
// device ratio without being told. Without a session the picture size is empty.
double AnnotationCanvas::scale() const
{
    const AnnotationSession *session = m_model ? m_model->lifecycle().session() : nullptr;
    const QSizeF picture = session ? session->pictureBounds().size() : QSizeF();
    return EditorGeometry::canvasScale(picture, size(), devicePixelRatio());
}

QRectF AnnotationCanvas::pictureRect() const
{
    const AnnotationSession *session = m_model ? m_model->lifecycle().session() : nullptr;
    const QSizeF picture = session ? session->pictureBounds().size() : QSizeF();
    return EditorGeometry::pictureRect(picture, size(), scale());
}

CanvasGesture::Mouse AnnotationCanvas::sample(const QPointF &position, int clickCount) const
{
    // Taken once, so that the converted point and the scale handed on with it belong together.
    const double s = scale();
    return { EditorGeometry::toPicture(position, pictureRect(), s), s, clickCount };
}

void AnnotationCanvas::modelChangedState()
{
    // A closed editor keeps its window and this view until the next picture: the bitmaps go now.
    if (!m_model || !m_model->hasSession()) {
        m_pictureCache = QImage();
        m_pixelatedCache = QImage();
        m_layer = QImage();
        // Without a state the next annotatedLayer() paints everything instead of comparing with
        // the annotations of the closed session.
        m_layerState.reset();
    }
    syncTextField();
    update();
}

void AnnotationCanvas::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // The picture's place and scale depend on the item's size, so the field has to move with them.
    syncTextField();
}

void AnnotationCanvas::syncTextField()
{
    const AnnotationSession *session = m_model ? m_model->lifecycle().session() : nullptr;
    const std::optional<int> editing = session ? session->editing() : std::nullopt;
    // A field edits one annotation: another one gets a new field, with its own typing history.
    const bool keysChange = editing != m_fieldIndex;
    // Counts up only when an edit begins. Editing annotation 0, then none, then 0 again gives two
    // different keys, so returning to the same annotation also starts a new field.
    if (editing && keysChange)
        ++m_fieldKey;
    m_fieldIndex = editing;
    if (editing && *editing >= 0 && *editing < session->annotations().size()) {
        const Annotation &annotation = session->annotations().at(*editing);
        const QRectF box = session->textLabel(annotation);
        const double s = scale();
        // The position is in view points, but the size stays in picture pixels; the scale goes
        // along to relate the two.
        const Field field { EditorGeometry::toView(box.topLeft(), pictureRect(), s), box.size(), s,
            session->textFont(annotation), session->textPadding(annotation),
            annotation.color.contrasting().toQColor() };
        // This runs on each model change and resize; the signal goes out only when something about
        // the field differs.
        if (!(field == m_field)) {
            m_field = field;
            Q_EMIT textFieldChanged();
        }
    }
    // Sent last, so that whoever creates a field on this signal already finds its data in m_field.
    if (keysChange)
        Q_EMIT textFieldKeysChanged();
}

QString AnnotationCanvas::editingText() const
{
    const AnnotationSession *session = m_model ? m_model->lifecycle().session() : nullptr;
    if (!session || !session->editing())
        return QString();
    // value() yields a default annotation for an index outside the list, where at() would assert.
    return session->annotations().value(*session->editing()).text;
}

void AnnotationCanvas::setEditingText(const QString &text)
{
    // An equal text is turned away, so a text that the field took from the session does not come
    // back as an edit.
    if (!m_model || text == editingText())
        return;
    // Announced before the session changes, as in the press and release handlers.
    m_model->notifyWillChange();
    m_model->lifecycle().edit([&text](AnnotationSession &session) { session.setText(text); });
}

void AnnotationCanvas::prepareTextField(QQuickTextDocument *document) const
{
    const AnnotationSession *session = m_model ? m_model->lifecycle().session() : nullptr;
    if (!document || !session || !session->editing())
        return;
    const Annotation annotation = session->annotations().value(*session->editing());
    const double lineHeight = session->textLineMetrics(annotation).lineHeight();
    // The text layout rounds each line's natural height up to a whole pixel; the distance added
    // to it takes it back to the core's exact line height. New lines inherit the block format.
    QTextDocument *text = document->textDocument();
    QTextBlockFormat format;
    // A line height of 18.4 is laid out as 19, so the distance is −0.6; a whole number needs none.
    format.setLineHeight(lineHeight - std::ceil(lineHeight), QTextBlockFormat::LineDistanceHeight);
    QTextCursor cursor(text);
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockFormat(format);
    // The format change must not become a step that the user can undo.
    text->clearUndoRedoStacks();
}

const QImage &AnnotationCanvas::cachedPicture(const QImage &picture, const QRectF &rect)
{
    const double ratio = devicePixelRatio();
    const QSize pixels(int(std::round(rect.width() * ratio)), int(std::round(rect.height() * ratio)));
    // The size in device pixels is the only key, so the cache has to be emptied before another
    // picture comes; modelChangedState() does this when a session ends. A rectangle 300 wide at a
    // ratio of 1.5 gives 450 pixels.
    if (m_pictureCache.size() != pixels) {
        m_pictureCache = pixels.isEmpty()
            ? QImage()
            : picture.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return m_pictureCache;
}

// Returns a reference to m_layer, which the next call may repaint or replace. A null image tells
// paint() to draw without the cache.
const QImage &AnnotationCanvas::annotatedLayer(const AnnotationSession &drawn, const QRectF &rect, double s)
{
    const double ratio = devicePixelRatio();
    const QImage &picture = cachedPicture(drawn.picture(), rect);
    if (picture.isNull()) {
        m_layer = QImage();
        m_layerState.reset();
        return m_layer;
    }
    // Made when the first pixelated area appears and kept until the session ends, even if the
    // areas go. It does not depend on the zoom.
    if (m_pixelatedCache.isNull() && drawn.hasPixelatedAreas())
        m_pixelatedCache = AnnotationRenderer::makePixelatedPicture(drawn);
    const LayerState state { drawn.annotations(), drawn.editing(), s, ratio, !m_pixelatedCache.isNull() };

    // What changed since the last paint, in picture pixels; everything when the geometry did.
    QRectF changed = drawn.pictureBounds();
    // The old layer can be mended only if it has the same size, scale and ratio, and if the
    // pixelated picture has not appeared since; otherwise `changed` stays the whole picture.
    if (m_layerState && m_layer.size() == picture.size() && m_layerState->scale == s
        && m_layerState->devicePixelRatio == ratio
        && m_layerState->hasPixelatedPicture == state.hasPixelatedPicture) {
        changed = changedBounds(drawn, m_layerState->annotations, m_layerState->editing);
    } else {
        // The pixels of a new QImage are uninitialized, so the full repaint below is what gives
        // them a value.
        m_layer = QImage(picture.size(), QImage::Format_ARGB32_Premultiplied);
    }
    m_layerState = state;
    if (changed.isEmpty())
        return m_layer;

    // Repainted on whole device pixels: the picture, then every annotation that reaches into the
    // area, in paint order, cut to it.
    const double toDevice = s * ratio;
    // Rounded outward, with one pixel more for smoothed edges: at a scale of 0.5 and a ratio of 2,
    // a change from 10.3 to 20.6 covers device pixels 10 to 21, then 9 to 22.
    const QRect area = QRectF(changed.x() * toDevice, changed.y() * toDevice, changed.width() * toDevice,
        changed.height() * toDevice)
                           .toAlignedRect()
                           .adjusted(-1, -1, 1, 1)
                           .intersected(m_layer.rect());
    if (area.isEmpty())
        return m_layer;
    // Converted back from the widened area, so that annotations touching just the added pixels are
    // drawn as well.
    const QRectF region(
        area.x() / toDevice, area.y() / toDevice, area.width() / toDevice, area.height() / toDevice);
    QPainter painter(&m_layer);
    // Replaces the old pixels, alpha included. Painting over them would leave old annotations
    // visible wherever the picture is transparent.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(area.topLeft(), picture, area);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.translate(area.topLeft());
    // Only the device ratio goes into the painter; the picture's scale is handed to
    // drawAnnotations() as `s`.
    painter.scale(ratio, ratio);
    AnnotationRenderer::drawAnnotations(painter, drawn, region, s, m_pixelatedCache);
    return m_layer;
}

void AnnotationCanvas::paint(QPainter *painter)
{
    if (!m_model)
        return;
    const std::optional<AnnotationSession> drawn = m_model->lifecycle().sessionToDraw();
    if (!drawn)
        return;
    const QRectF rect = pictureRect();
    const double s = scale();

    const QImage &layer = annotatedLayer(*drawn, rect, s);
    if (!layer.isNull()) {
        // Whole points at the device's ratio: a plain copy, no resampling.
        painter->drawImage(QRectF(rect.topLeft(), QSizeF(layer.size()) / devicePixelRatio()), layer);
    } else {
        // No bitmap could be made: straight from the session.
        painter->save();
        painter->translate(rect.topLeft());
        AnnotationRenderer::draw(*painter, *drawn, drawn->pictureBounds(), s);
        painter->restore();
    }

    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF crop = EditorGeometry::toView(drawn->crop(), rect, s);
    if (drawn->crop() != drawn->pictureBounds()) {
        QPainterPath dimmed;
        // The crop is a second rectangle inside the first, so the odd-even rule makes it a hole
        // and only the part to be cut away is dimmed, with 153 of 255, or 60 %, black.
        dimmed.setFillRule(Qt::OddEvenFill);
        dimmed.addRect(rect);
        dimmed.addRect(crop);
        painter->fillPath(dimmed, QColor(0, 0, 0, 153));
    }
    painter->setPen(QPen(QColor(255, 255, 255, 230), 1));
    painter->setBrush(Qt::NoBrush);
    // Moved in by half the pen's width, so that the line lies wholly inside the crop.
    painter->drawRect(crop.adjusted(0.5, 0.5, -0.5, -0.5));
    if (drawn->tool() == AnnotationTool::Crop)
        drawCropBars(*painter, crop);
    if (const std::optional<int> selected = drawn->selection();
        selected && *selected >= 0 && *selected < drawn->annotations().size())
        drawSelectionMarks(*painter, *drawn, drawn->annotations().at(*selected), rect, s);
}

void AnnotationCanvas::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // Counted before the early return, so a press that is then ignored still belongs to the click
    // series. The scene position is used because presses in the text field, a different item,
    // enter the same series.
    const int clickCount = m_clicks.press(event->timestamp(), event->scenePosition());
    // Strokes begun while a finish is in flight would vanish when its commit closes the editor.
    if (!m_model || m_model->isFinishing())
        return;
    const CanvasGesture::Mouse mouse = sample(event->position(), clickCount);
    m_model->notifyWillChange();
    EditorLifecycle &lifecycle = m_model->lifecycle();
    lifecycle.mouseDown(mouse);
    // updateCursor() does nothing during a drag, so the cursor for the drag is set here and stays
    // until the release.
    if (lifecycle.isDragging()) {
        if (const std::optional<CanvasGesture::Cursor> cursor = lifecycle.cursor(mouse))
            setCursor(QCursor(shapeOf(*cursor)));
    }
}

void AnnotationCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Its press came before it and was counted.
    event->accept();
}

void AnnotationCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_model || !m_model->lifecycle().isDragging())
        return;
    EditorLifecycle &lifecycle = m_model->lifecycle();
    // Held by value, so that the state before the drag step is still there to compare with the one
    // after it.
    const std::optional<AnnotationSession> before = lifecycle.sessionToDraw();
    lifecycle.mouseDragged(sample(event->position(), 1));
    const std::optional<AnnotationSession> after = lifecycle.sessionToDraw();
    // Only what the drag step changed, with room for the selection's marks; a crop drag moves
    // the dimming, the outline and the bars, which span the picture.
    if (!before || !after || before->crop() != after->crop()) {
        update();
        return;
    }
    const QRectF changed = changedBounds(*after, before->annotations(), before->editing());
    if (changed.isEmpty())
        return;
    // Handles and rings reach beyond the annotation's own bounds; without this margin a moving
    // selection would leave traces of them behind.
    const double margin = handleRadius + ringGap + 2;
    update(EditorGeometry::toView(changed, pictureRect(), scale())
               .adjusted(-margin, -margin, margin, margin)
               .toAlignedRect());
}

void AnnotationCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_model)
        return;
    m_model->notifyWillChange();
    m_model->lifecycle().mouseUp(sample(event->position(), 1));
    update();
    // Comes after mouseUp(), since updateCursor() returns early while a drag lasts; the pointer
    // may now rest on something else without having to move first.
    updateCursor(event->position());
}

void AnnotationCanvas::hoverMoveEvent(QHoverEvent *event)
{
    updateCursor(event->position());
}

void AnnotationCanvas::hoverLeaveEvent(QHoverEvent *)
{
    // Resets only a cursor that hovering has set.
    if (m_setsCursor) {
        setCursor(QCursor(Qt::ArrowCursor));
        m_setsCursor = false;
    }
}

void AnnotationCanvas::updateCursor(const QPointF &position)
{
    // A drag keeps the cursor it began with, even when the pointer passes over other annotations.
    if (!m_model || m_model->lifecycle().isDragging())
        return;
    if (const std::optional<CanvasGesture::Cursor> cursor
        = m_model->lifecycle().cursor(sample(position, 1))) {
        setCursor(QCursor(shapeOf(*cursor)));
        m_setsCursor = true;
    } else if (m_setsCursor) {
        // Nothing under the pointer asks for a cursor: back to the arrow, once, until the flag is
        // set again.
        setCursor(QCursor(Qt::ArrowCursor));
        m_setsCursor = false;
    }
}

bool AnnotationCanvas::childMouseEventFilter(QQuickItem *item, QEvent *event)
{
    // A press in the text field: it places the caret there, and counts as a click of the canvas.
    if (item != this && event->type() == QEvent::MouseButtonPress && m_model) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton)
            m_model->lifecycle().textFieldMouseDown(
                m_clicks.press(mouse->timestamp(), mouse->scenePosition()));
    }
    // The event is never held back, so the child still handles the press itself.
    return false;
}
