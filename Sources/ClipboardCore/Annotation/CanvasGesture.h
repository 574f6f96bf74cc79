#pragma once

#include "Annotation.h"
#include "AnnotationSession.h"

#include <QPointF>
#include <QRectF>
#include <optional>
#include <variant>

// The mouse state machine of the annotation canvas. A press decides what it means (a crop edge or
// the whole crop with the crop tool; a handle, a move, a placement, the start or the end of a
// text edit with the others). While a drag is in progress the session is left alone: the drag
// lives here, `applied()` shows it on a copy, and the release applies it as one session
// operation, so a drag is one undo step.
class CanvasGesture
{
public:
    // One mouse sample, already in picture pixels.
    struct Mouse
    {
        // May lie outside the picture.
        QPointF location;
        // View points per picture pixel; always > 0.
        double scale = 1;
        // 1 for a single click, 2 for the second press of a double-click, and so on.
        int clickCount = 1;

        friend bool operator==(const Mouse &a, const Mouse &b)
        {
            return a.location.x() == b.location.x() && a.location.y() == b.location.y() && a.scale == b.scale
                && a.clickCount == b.clickCount;
        }
    };

    enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };

    // The pointer shape the canvas shows; `corner` counts only for FrameResize.
    struct Cursor
    {
        enum class Shape { FrameResize, Arrow, OpenHand, ClosedHand, ResizeLeftRight, ResizeUpDown };
        Shape shape = Shape::Arrow;
        Corner corner = Corner::TopLeft;

        static Cursor frameResize(Corner corner) { return { Shape::FrameResize, corner }; }
        static Cursor of(Shape shape) { return { shape, Corner::TopLeft }; }

        friend bool operator==(const Cursor &a, const Cursor &b)
        {
            return a.shape == b.shape && (a.shape != Shape::FrameResize || a.corner == b.corner);
        }
    };

    // Fixed distances in view points; divided by the sample's scale they become picture pixels.
    static constexpr double hitTolerance = 8;
    static constexpr double minimumCropSize = 24;
    static constexpr double dragThreshold = 4;

    CanvasGesture() = default;

    bool isInProgress() const { return m_drag.has_value(); }

    // A press; it may select, start or end a text edit, and start a drag.
    AnnotationSession::Change mouseDown(const Mouse &mouse, AnnotationSession &session);
    // Updates the drag in progress; returns whether it changed.
    bool mouseDragged(const Mouse &mouse, const AnnotationSession &session);
    // Applies the drag (where the last mouseDragged() left it) and ends it.
    AnnotationSession::Change mouseUp(const Mouse &mouse, AnnotationSession &session);
    // The session with the drag in progress applied; an unchanged copy without a drag.
    AnnotationSession applied(const AnnotationSession &session) const;
    // A press inside the in-place text field.
    void textFieldMouseDown(int clickCount);
    // Drops the drag in progress without applying it.
    void cancel() { m_drag.reset(); }
    // None means the canvas asks for no particular cursor.
    std::optional<Cursor> cursor(const Mouse &mouse, const AnnotationSession &session) const;

private:
    enum Edge { Left = 1, Right = 2, Top = 4, Bottom = 8 };

    struct CropDrag
    {
        int edges = 0;
        QRectF startCrop;
        QRectF crop;
    };
    struct MoveCropDrag
    {
        QPointF start;
        QPointF end;
    };
    struct PlaceDrag
    {
        QPointF start;
        QPointF end;
    };
    struct MoveDrag
    {
        QPointF start;
        QPointF end;
    };
    struct ReshapeDrag
    {
        AnnotationHandle handle = AnnotationHandle::Start;
        QPointF grab;
        QPointF start;
        QPointF end;
    };
    using Drag = std::variant<CropDrag, MoveCropDrag, PlaceDrag, MoveDrag, ReshapeDrag>;

    static int cropEdges(const QPointF &p, const QRectF &crop, double tolerance);
    bool hasMovedFarEnough(const QPointF &start, const QPointF &end) const;
    AnnotationSession::Change apply(AnnotationSession &session) const;

    std::optional<Drag> m_drag;
    double m_scale = 1.0;
    int m_downClickCount = 1;
    // Click count of the press that started the text edit in progress.
    std::optional<int> m_editingClickCount;
};
