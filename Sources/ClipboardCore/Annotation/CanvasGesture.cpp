/*
 * Turns presses, moves and releases on the canvas into operations on an annotation session. A
 * press picks one drag variant, moves rewrite that variant, and the release runs it through
 * apply(), which also produces the preview on a copy, so preview and result come from the same
 * code. A move or a release without a drag does nothing. Distances fixed in view points are
 * converted with the scale of the mouse sample, so they keep their size on screen when the zoom
 * changes.
 */
#include "CanvasGesture.h"

#include "ExactGeometry.h"

#include <cmath>

namespace {

// With bounds from (0, 0) to (100, 50), the point (120, -5) becomes (100, 0). The bounds must not
// be inverted, because std::clamp requires low <= high.
QPointF clampedInto(const QRectF &bounds, const QPointF &p)
{
    return QPointF(
        std::clamp(p.x(), bounds.left(), bounds.right()), std::clamp(p.y(), bounds.top(), bounds.bottom()));
}

// Merges several lambdas into one callable, so that std::visit picks the branch by the type of
// drag held.
template <class... Ts> struct Overloaded : Ts...
{
    using Ts::operator()...;
};
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

}

// Builds a mask of Edge bits. An edge counts only alongside the crop, so a point far above it but
// in line with its left side hits nothing. Near a corner two bits combine: for a crop from (10,
// 10) to (110, 60) and tolerance 8, the point (5, 14) gives Left | Top.
int CanvasGesture::cropEdges(const QPointF &p, const QRectF &crop, double tolerance)
{
    const bool inHorizontalBand = crop.left() - tolerance <= p.x() && p.x() <= crop.right() + tolerance;
    const bool inVerticalBand = crop.top() - tolerance <= p.y() && p.y() <= crop.bottom() + tolerance;
    int edges = 0;
    if (inVerticalBand) {
        // In a crop so narrow that both sides match, left wins, so opposite edges are never
        // combined; top wins over bottom likewise.
        if (std::abs(p.x() - crop.left()) <= tolerance)
            edges |= Left;
        else if (std::abs(p.x() - crop.right()) <= tolerance)
            edges |= Right;
    }
    if (inHorizontalBand) {
        if (std::abs(p.y() - crop.top()) <= tolerance)
            edges |= Top;
        else if (std::abs(p.y() - crop.bottom()) <= tolerance)
            edges |= Bottom;
    }
    return edges;
}

// The threshold of 4 view points is 8 picture pixels at scale 0.5 and 2 at scale 2.
bool CanvasGesture::hasMovedFarEnough(const QPointF &start, const QPointF &end) const
{
    return std::hypot(end.x() - start.x(), end.y() - start.y()) * m_scale >= dragThreshold;
}

AnnotationSession::Change CanvasGesture::mouseDown(const Mouse &mouse, AnnotationSession &session)
{
    m_drag.reset();
    m_scale = mouse.scale;
    m_downClickCount = mouse.clickCount;

    // A press during a text edit only ends it, unless it continues the multiple click that
    // started the edit.
    if (session.editing()) {
        // A click that places a text box records 1; the second press of that double-click arrives
        // with 2 and leaves the new edit open.
        if (m_editingClickCount && *m_editingClickCount < mouse.clickCount)
            return {};
        return session.endEditing();
    }

    const double tolerance = hitTolerance / mouse.scale;
    const QPointF location = mouse.location;

    if (session.tool() == AnnotationTool::Crop) {
        const QRectF crop = session.crop();
        // Edges are tested before the interior, because the tolerance band also reaches inside the
        // crop.
        if (const int edges = cropEdges(location, crop, tolerance))
            m_drag = CropDrag { edges, crop, crop };
        else if (ExactGeometry::containsHalfOpen(crop, location))
            m_drag = MoveCropDrag { location, location };
        return {};
    }

    // Handles come before the bounds test, so that one lying outside the picture can be grabbed.
    if (const std::optional<AnnotationHandle> handle = session.selectedHandle(location, tolerance)) {
        // Keeps the distance from the pointer to the handle, so the handle does not jump to the
        // pointer: a handle at x = 100 pressed at 97 and dragged to 150 ends at 153.
        const QPointF position = session.selectedAnnotation()->position(*handle);
        m_drag = ReshapeDrag { *handle, position - location, location, location };
        return {};
    }
    if (!ExactGeometry::containsHalfOpen(session.pictureBounds(), location))
        return {};

    // The selection is settled at the press: it decides whether the drag moves an annotation or
    // places a new one.
    AnnotationSession::Change change = session.select(location, tolerance);
    const std::optional<Annotation> selected = session.selectedAnnotation();
    // Opening a text starts no drag, and the recorded 2 lets a third press of the same multiple
    // click pass without ending the edit.
    if (mouse.clickCount == 2 && selected && selected->kind == Annotation::Kind::Text) {
        change |= session.beginEditing(*session.selection());
        m_editingClickCount = 2;
        return change;
    }
    if (selected)
        m_drag = MoveDrag { location, location };
    else
        m_drag = PlaceDrag { location, location };
    return change;
}

bool CanvasGesture::mouseDragged(const Mouse &mouse, const AnnotationSession &session)
{
    if (!m_drag)
        return false;
    m_scale = mouse.scale;
    const QPointF location = mouse.location;
    // Kept for the comparison at the end, which tells the caller whether the drag changed.
    const Drag before = *m_drag;
    std::visit(
        Overloaded {
            [&](CropDrag &drag) {
                // A dragged edge stops short of the opposite one. With a crop from x = 0 to 200 at
                // scale 2 the minimum is 12 pixels, so a left edge pulled to 195 stops at 188.
                const double minimum = minimumCropSize / mouse.scale;
                const QRectF &s = drag.startCrop;
                const double left
                    = drag.edges & Left ? std::min(location.x(), s.right() - minimum) : s.left();
                const double right = drag.edges & Right ? std::max(location.x(), left + minimum) : s.right();
                const double top = drag.edges & Top ? std::min(location.y(), s.bottom() - minimum) : s.top();
                const double bottom
                    = drag.edges & Bottom ? std::max(location.y(), top + minimum) : s.bottom();
                drag.crop = QRectF(left, top, right - left, bottom - top);
            },
            [&](MoveCropDrag &drag) { drag.end = location; },
            [&](PlaceDrag &drag) { drag.end = clampedInto(session.pictureBounds(), location); },
            [&](MoveDrag &drag) { drag.end = clampedInto(session.pictureBounds(), location); },
            [&](ReshapeDrag &drag) { drag.end = location; },
        },
        *m_drag);
    // The visit above changes a drag's fields but not its type, so `before` holds the same
    // alternative and std::get cannot throw.
    return std::visit(Overloaded {
                          [&](const CropDrag &drag) {
                              return !ExactGeometry::equal(drag.crop, std::get<CropDrag>(before).crop);
                          },
                          [&](const auto &drag) {
                              using T = std::decay_t<decltype(drag)>;
                              return !ExactGeometry::equal(drag.end, std::get<T>(before).end);
                          },
                      },
        *m_drag);
}

AnnotationSession::Change CanvasGesture::mouseUp(const Mouse &mouse, AnnotationSession &session)
{
    if (!m_drag)
        return {};
    m_scale = mouse.scale;
    const AnnotationSession::Change change = apply(session);
    m_drag.reset();
    // Covers a text box placed by this release: the next press of the same multiple click must not
    // end its edit.
    if (session.editing())
        m_editingClickCount = m_downClickCount;
    return change;
}

AnnotationSession CanvasGesture::applied(const AnnotationSession &session) const
{
    AnnotationSession copy = session;
    apply(copy);
    return copy;
}

// Leaves the drag in place, so a preview can be made repeatedly; mouseUp() clears it.
AnnotationSession::Change CanvasGesture::apply(AnnotationSession &session) const
{
    if (!m_drag)
        return {};
    const QRectF bounds = session.pictureBounds();
    return std::visit(
        Overloaded {
            [&](const CropDrag &drag) { return session.setCrop(drag.crop); },
            [&](const MoveCropDrag &drag) {
                return hasMovedFarEnough(drag.start, drag.end) ? session.moveCrop(drag.end - drag.start)
                                                               : AnnotationSession::Change();
            },
            [&](const PlaceDrag &drag) {
                // Counters and texts skip the distance test, so a plain click places them; the
                // other kinds need a real drag to have an extent.
                switch (session.tool()) {
                case AnnotationTool::Counter:
                    // The counter lands where the button is released.
                    return session.place(drag.end);
                case AnnotationTool::Text:
                    // The text box starts where the button was pressed.
                    return session.place(drag.start);
                default:
                    return hasMovedFarEnough(drag.start, drag.end) ? session.place(drag.start, drag.end)
                                                                   : AnnotationSession::Change();
                }
            },
            [&](const MoveDrag &drag) {
                return hasMovedFarEnough(drag.start, drag.end) ? session.moveSelection(drag.end - drag.start)
                                                               : AnnotationSession::Change();
            },
            [&](const ReshapeDrag &drag) {
                // The grab offset is added before clamping, so it is the handle, not the pointer,
                // that stays inside the picture.
                return hasMovedFarEnough(drag.start, drag.end)
                    ? session.reshapeSelection(drag.handle, clampedInto(bounds, drag.end + drag.grab))
                    : AnnotationSession::Change();
            },
        },
        *m_drag);
}

// A single click starts a new click sequence, so the recorded count is dropped and the next press
// on the canvas ends the edit whatever its click count.
void CanvasGesture::textFieldMouseDown(int clickCount)
{
    if (clickCount == 1)
        m_editingClickCount.reset();
}

std::optional<CanvasGesture::Cursor> CanvasGesture::cursor(
    const Mouse &mouse, const AnnotationSession &session) const
{
    if (m_drag) {
        if (std::holds_alternative<MoveCropDrag>(*m_drag))
            return Cursor::of(Cursor::Shape::ClosedHand);
        return std::nullopt;
    }
    if (session.tool() != AnnotationTool::Crop)
        return std::nullopt;
    const QRectF crop = session.crop();
    // The eight cases cover every nonzero mask, as opposite edges never occur together.
    switch (cropEdges(mouse.location, crop, hitTolerance / mouse.scale)) {
    case Left | Top:
        return Cursor::frameResize(Corner::TopLeft);
    case Right | Top:
        return Cursor::frameResize(Corner::TopRight);
    case Left | Bottom:
        return Cursor::frameResize(Corner::BottomLeft);
    case Right | Bottom:
        return Cursor::frameResize(Corner::BottomRight);
    case Left:
    case Right:
        return Cursor::of(Cursor::Shape::ResizeLeftRight);
    case Top:
    case Bottom:
        return Cursor::of(Cursor::Shape::ResizeUpDown);
    default:
        break;
    }
    return Cursor::of(ExactGeometry::containsHalfOpen(crop, mouse.location) ? Cursor::Shape::OpenHand
                                                                            : Cursor::Shape::Arrow);
}
