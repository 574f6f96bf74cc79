/*
 * Maps pointer events from item coordinates to picture pixels for the model's lifecycle and brings
 * the resulting session back to the screen. A change signalled by the model runs through
 * modelChangedState(), which lays the text field out again and asks for a frame; updatePaintNode()
 * then packs the session to draw into the content shared with the scene-graph node. Presses on the
 * canvas, releases and typed text call notifyWillChange() before they reach the lifecycle. Scale
 * and picture rectangle are worked out afresh on each use, so they follow the item's size and the
 * window's pixel ratio.
 */
#include "AnnotationCanvas.h"

#include "AnnotationRenderer.h"
#include "EditorGeometry.h"
#include "EditorModel.h"

#include <QCursor>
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
    return Qt::ArrowCursor;
}

}

AnnotationCanvas::AnnotationCanvas(QQuickItem *parent)
    : QQuickItem(parent)
{
    // Without this flag Qt Quick never calls updatePaintNode().
    setFlag(ItemHasContents);
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptHoverEvents(true);
    // Lets childMouseEventFilter() see presses that land in the text field.
    setFiltersChildMouseEvents(true);
    setAntialiasing(true);
    setActiveFocusOnTab(false);
}

AnnotationCanvas::~AnnotationCanvas() = default;

void AnnotationCanvas::setModel(EditorModel *model)
{
    if (model == m_model)
        return;
    // Cuts every connection from the old model, so that its later changes no longer reach this
    // canvas.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model)
        connect(m_model, &EditorModel::changed, this, &AnnotationCanvas::modelChangedState);
    Q_EMIT modelChanged();
    // The new model has not signalled anything yet, so its present state is taken over by hand.
    modelChangedState();
}

QVariantList AnnotationCanvas::textFieldKeys() const
{
    // The key is a running number and not the annotation's index, so editing the same annotation
    // twice still makes two different fields.
    if (!m_fieldIndex)
        return {};
    return { m_fieldKey };
}

double AnnotationCanvas::devicePixelRatio() const
{
    // Without a window, as on a high-density display.
    return window() ? window()->effectiveDevicePixelRatio() : 2.0;
}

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
    const double s = scale();
    return { EditorGeometry::toPicture(position, pictureRect(), s), s, clickCount };
}

void AnnotationCanvas::modelChangedState()
{
    // A closed session's picture and bitmaps go now, also from a hidden window, which draws no
    // frame that would drop the scene-graph node.
    if (!m_model || !m_model->hasSession()) {
        // The pixelated picture is dropped only here, so edits within one session reuse it. The
        // node holds just a weak reference to the content, so the reset frees the frame and its
        // layer at once.
        m_pixelatedCache = QImage();
        m_content.reset();
    }
    syncTextField();
    update();
}

void AnnotationCanvas::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A resize moves and rescales the fitted picture without any change in the model, so the field
    // has to be placed again.
    syncTextField();
}

void AnnotationCanvas::syncTextField()
{
    const AnnotationSession *session = m_model ? m_model->lifecycle().session() : nullptr;
    const std::optional<int> editing = session ? session->editing() : std::nullopt;
    // A field edits one annotation: another one gets a new field, with its own typing history.
    const bool keysChange = editing != m_fieldIndex;
    // Counts up when an edit starts or moves to another annotation, not when it ends. Editing
    // index 2, stopping, then editing 2 again gives key 1, an empty list, then key 2.
    if (editing && keysChange)
        ++m_fieldKey;
    m_fieldIndex = editing;
    if (editing && *editing >= 0 && *editing < session->annotations().size()) {
        const Annotation &annotation = session->annotations().at(*editing);
        const QRectF box = session->textLabel(annotation);
        const double s = scale();
        // Only the position is in canvas coordinates. The box, font and padding stay at picture
        // size, and the field is scaled as a whole by `s`.
        const Field field { EditorGeometry::toView(box.topLeft(), pictureRect(), s), box.size(), s,
            session->textFont(annotation), session->textPadding(annotation),
            annotation.color.contrasting().toQColor() };
        // Model changes that leave the field where it is signal nothing.
        if (!(field == m_field)) {
            m_field = field;
            Q_EMIT textFieldChanged();
        }
    }
    // Comes after textFieldChanged(), so that a field created for the new key already reads the
    // right geometry.
    if (keysChange)
        Q_EMIT textFieldKeysChanged();
}

QString AnnotationCanvas::editingText() const
{
    const AnnotationSession *session = m_model ? m_model->lifecycle().session() : nullptr;
    if (!session || !session->editing())
        return QString();
    return session->annotations().value(*session->editing()).text;
}

void AnnotationCanvas::setEditingText(const QString &text)
{
    // Text equal to the session's own, as when a field is filled from it, is no edit and must not
    // announce a change.
    if (!m_model || text == editingText())
        return;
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
    // A negative or zero distance: a line height of 19.3 is laid out as 20, and 19.3 - 20 = -0.7
    // takes the surplus away; a whole 20 gives 0.
    format.setLineHeight(lineHeight - std::ceil(lineHeight), QTextBlockFormat::LineDistanceHeight);
    QTextCursor cursor(text);
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockFormat(format);
    // The format change above would otherwise be the first step that undo takes back.
    text->clearUndoRedoStacks();
}

QSGNode *AnnotationCanvas::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    std::optional<AnnotationSession> drawn = m_model ? m_model->lifecycle().sessionToDraw() : std::nullopt;
    if (!drawn || !window()) {
        // An item that returns null has to delete its old node itself.
        delete old;
        return nullptr;
    }
    // Made at the first frame that needs it and kept for later ones. This must precede the move of
    // `drawn` into the frame.
    if (m_pixelatedCache.isNull() && drawn->hasPixelatedAreas())
        m_pixelatedCache = AnnotationRenderer::makePixelatedPicture(*drawn);
    const CanvasNode::Frame frame { std::move(*drawn), pictureRect(), scale(), devicePixelRatio(), m_pixelatedCache };
    // Replacing only the frame keeps the content's layer and the record of what it shows; a new
    // content would repaint the whole layer.
    if (m_content)
        m_content->frame = frame;
    else
        m_content = std::make_shared<CanvasNode::Content>(frame);
    auto *node = old ? static_cast<CanvasNode *>(old) : new CanvasNode(window());
    // Handed over on every sync, because a content made after a reset is a new object that the
    // node's weak reference does not know.
    node->setContent(m_content, size());
    return node;
}

void AnnotationCanvas::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // Counted even when the press is ignored below. Scene coordinates are used because presses in
    // the text field feed the same counter from another item.
    const int clickCount = m_clicks.press(event->timestamp(), event->scenePosition());
    // Strokes begun while a finish is in flight would vanish when its commit closes the editor.
    if (!m_model || m_model->isFinishing())
        return;
    const CanvasGesture::Mouse mouse = sample(event->position(), clickCount);
    m_model->notifyWillChange();
    EditorLifecycle &lifecycle = m_model->lifecycle();
    lifecycle.mouseDown(mouse);
    // The cursor for a drag is set here, since updateCursor() does nothing while one runs.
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
    m_model->lifecycle().mouseDragged(sample(event->position(), 1));
    update();
}

void AnnotationCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_model)
        return;
    m_model->notifyWillChange();
    // Goes before updateCursor(), which returns early as long as the lifecycle reports a drag.
    m_model->lifecycle().mouseUp(sample(event->position(), 1));
    update();
    updateCursor(event->position());
}

void AnnotationCanvas::hoverMoveEvent(QHoverEvent *event)
{
    updateCursor(event->position());
}

void AnnotationCanvas::hoverLeaveEvent(QHoverEvent *)
{
    if (m_setsCursor) {
        setCursor(QCursor(Qt::ArrowCursor));
        m_setsCursor = false;
    }
}

void AnnotationCanvas::updateCursor(const QPointF &position)
{
    // During a drag the cursor chosen at the press stays.
    if (!m_model || m_model->lifecycle().isDragging())
        return;
    if (const std::optional<CanvasGesture::Cursor> cursor
        = m_model->lifecycle().cursor(sample(position, 1))) {
        setCursor(QCursor(shapeOf(*cursor)));
        m_setsCursor = true;
    } else if (m_setsCursor) {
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
    // False passes the event on to the field; true would swallow the press.
    return false;
}
