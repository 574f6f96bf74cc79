#pragma once

#include "AnnotationColor.h"
#include "AnnotationSize.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <array>

// A draggable point of an annotation. `StartXEndY` is the corner made of start's x and end's y,
// `EndXStartY` the one made of end's x and start's y.
enum class AnnotationHandle { Start, End, StartXEndY, EndXStartY };

namespace AnnotationHandles {
inline constexpr std::array<AnnotationHandle, 4> allCases { AnnotationHandle::Start, AnnotationHandle::End,
    AnnotationHandle::StartXEndY, AnnotationHandle::EndXStartY };
}

// One mark on the picture, as a value: an edit builds a new record and replaces the old one in
// the session's list. Points are picture pixels (origin top-left, y down), neither rounded nor
// confined to the picture.
struct Annotation
{
    enum class Kind { Arrow, Rectangle, Text, Highlight, Pixelate, Counter };

    Kind kind = Kind::Arrow;
    // Arrow: the tail; boxes: one corner; text: the box's top-left; counter: the disc's centre.
    QPointF start;
    // Arrow: the tip; boxes: the opposite corner; text and counter: equal to start when made.
    QPointF end;
    // A pixelate area keeps the colour it was made with and never shows it.
    AnnotationColor color;
    AnnotationSize size = AnnotationSize::Medium;
    // Text annotations only: lines separated by U+000A.
    QString text;

    // The smallest rectangle holding start and end (either may be any corner).
    QRectF box() const;

    // The handles in the order the session tests them under the pointer (the first wins a tie):
    // arrows two, the box kinds four, texts and counters none.
    QList<AnnotationHandle> handles() const;
    // Answers for every handle, also for those the kind does not list.
    QPointF position(AnnotationHandle handle) const;

    // Whether p lies on the mark within `reach` pixels. Texts are never hit here: only the
    // session can measure their box.
    bool isHit(const QPointF &p, double reach) const;

    // Exact over all six fields.
    friend bool operator==(const Annotation &a, const Annotation &b);
};
