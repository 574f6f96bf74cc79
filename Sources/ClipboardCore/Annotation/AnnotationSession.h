#pragma once

#include "Annotation.h"
#include "AnnotationColor.h"
#include "AnnotationSize.h"
#include "AnnotationTool.h"
#include "TextMetrics.h"

#include <QFlags>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <memory>
#include <optional>

// One editing session of one picture, as a value: the picture, the crop, the annotations, the
// current tool, colour and size, the selection, the text edit in progress and the undo history.
// Copies are cheap (the picture and the lists share their data), so a copy can be handed to a
// background job or used for a drag preview. Undo keeps whole snapshots of the annotation list
// rather than commands: the lists are small and shared until changed, and restoring one is a
// swap. Every mutation returns what it changed, so that a view repaints only that.
//
// Geometry is in picture pixels, origin top-left, y growing downward.
class AnnotationSession
{
public:
    // What a mutation changed. `dirtyRect` bounds, in picture pixels, every annotation whose
    // painting changed (old and new places), the old and new selection, and the old and new crop
    // when the crop or the crop tool changed; views add the margins of their own decorations
    // (selection marks, crop bars).
    struct Change
    {
        enum class Part {
            Annotations = 0x01,
            Crop = 0x02,
            Selection = 0x04,
            Editing = 0x08,
            Tool = 0x10,
            Style = 0x20, // the current colour or size
            History = 0x40, // canUndo() or canRedo()
        };
        Q_DECLARE_FLAGS(Parts, Part)

        Parts parts;
        QRectF dirtyRect;

        bool isEmpty() const { return !parts; }
        bool has(Part part) const { return parts.testFlag(part); }
        Change &operator|=(const Change &other);
    };

    // A new session: crop = the whole picture, no annotations, the arrow tool, no selection, no
    // text edit, empty history. Without metrics the desktop's font measures text.
    AnnotationSession(const QImage &picture, const AnnotationColor &color, AnnotationSize size,
        std::shared_ptr<const TextMetrics> metrics = nullptr);

    const QImage &picture() const { return m_picture; }
    // Whole pixels, inside the picture, at least 1 × 1.
    QRectF crop() const { return m_crop; }
    // In creation order: it decides counter numbers, paint order within a layer and hit priority.
    const QList<Annotation> &annotations() const { return m_annotations; }
    AnnotationTool tool() const { return m_tool; }
    AnnotationColor color() const { return m_color; }
    AnnotationSize size() const { return m_size; }
    std::optional<int> selection() const { return m_selection; }
    std::optional<Annotation> selectedAnnotation() const;
    // Index of the text annotation being typed into.
    std::optional<int> editing() const { return m_editing; }

    QRectF pictureBounds() const;
    // A changed crop, or any annotation but an empty text.
    bool hasChanges() const;
    bool hasPixelatedAreas() const;
    bool canUndo() const { return !m_undoStack.isEmpty(); }
    bool canRedo() const { return !m_redoStack.isEmpty(); }
    // 1 for the first counter in the list, and so on; none for other kinds or a bad index.
    std::optional<int> counterNumber(int index) const;
    // The first handle of the selected annotation within the square of half-side `tolerance`.
    std::optional<AnnotationHandle> selectedHandle(const QPointF &p, double tolerance) const;
    // Pixelate areas first, then every other annotation, each group in list order.
    QList<int> drawOrder() const;

    // Size metrics, from the longer side of the whole picture and the annotation's own size.
    double strokeWidth(const Annotation &annotation) const;
    double counterDiameter(const Annotation &annotation) const;
    double fontSize(const Annotation &annotation) const;
    int pixelateBlockSize() const;

    // Text layout of a text annotation.
    QFont textFont(const Annotation &annotation) const;
    TextMetrics::LineMetrics textLineMetrics(const Annotation &annotation) const;
    // Horizontal and vertical padding inside the text box.
    QSizeF textPadding(const Annotation &annotation) const;
    // The text split at every line feed (an empty text is one empty line).
    QStringList textLines(const Annotation &annotation) const;
    // The text box: origin at start, width and height from the lines and the padding.
    QRectF textLabel(const Annotation &annotation) const;
    // The start of line `line`'s baseline: the box's top-left corner plus the padding, one ascent
    // down, then one line height per line.
    QPointF textBaseline(const Annotation &annotation, int line) const;
    const TextMetrics &textMetrics() const { return *m_metrics; }

    // What the annotation paints, in picture pixels (before any clip).
    QRectF paintedBounds(const Annotation &annotation) const;

    // Mutations. Each applies or does nothing; an edit that changes nothing records no undo step.
    Change chooseTool(AnnotationTool tool);
    Change setColor(const AnnotationColor &color);
    Change setSize(AnnotationSize size);
    // Arrow, rectangle, highlight or pixelate from a to b (unordered, unclamped).
    Change place(const QPointF &from, const QPointF &to);
    // A counter at p, or a new text box at p that starts a text edit.
    Change place(const QPointF &at);
    Change beginEditing(int index);
    Change setText(const QString &text);
    // Ends the text edit: an empty text is removed; the whole edit is one undo step.
    Change endEditing();
    // Selects the topmost annotation under p, or clears the selection.
    Change select(const QPointF &p, double tolerance);
    // Moves the selection, keeping its box inside the picture.
    Change moveSelection(const QPointF &offset);
    Change reshapeSelection(AnnotationHandle handle, const QPointF &p);
    Change deleteSelection();
    // Standardised and fitted to whole pixels inside the picture.
    Change setCrop(const QRectF &rect);
    Change moveCrop(const QPointF &offset);
    Change undo();
    Change redo();

private:
    struct Snapshot
    {
        QList<Annotation> annotations;
        QRectF crop;
        std::optional<int> selection;
    };
    struct State;

    double metric(const Annotation &annotation, double small, double medium, double large, double minSmall,
        double minMedium, double minLarge) const;
    double longerSide() const;
    Snapshot snapshot() const;
    void recordUndoStep();
    void restore(const Snapshot &snapshot);
    void replaceSelected(const Annotation &annotation);
    bool hits(const Annotation &annotation, const QPointF &p, double tolerance) const;
    QRectF moveBox(const Annotation &annotation) const;

    State state() const;
    Change changeSince(const State &before) const;

    QImage m_picture;
    std::shared_ptr<const TextMetrics> m_metrics;
    QRectF m_crop;
    QList<Annotation> m_annotations;
    AnnotationTool m_tool = AnnotationTool::Arrow;
    AnnotationColor m_color;
    AnnotationSize m_size = AnnotationSize::Medium;
    std::optional<int> m_selection;
    std::optional<int> m_editing;
    std::optional<Snapshot> m_editingStart;
    QList<Snapshot> m_undoStack;
    QList<Snapshot> m_redoStack;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(AnnotationSession::Change::Parts)
