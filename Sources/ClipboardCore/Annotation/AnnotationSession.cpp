/*
 * Holds the editable state over one picture: the annotation list, the crop, the selection, the
 * tool and style for new items, and the undo history. An operation copies the state first, changes
 * the members, and returns what differs, so a view learns which parts changed and which rectangle
 * to repaint. Undo works with whole snapshots of annotations, crop and selection, while tool,
 * colour and size stay outside it. A text edit runs over several calls and becomes at most one
 * undo step when it ends, so most operations end a running edit before touching the list. Geometry
 * queries derive stroke, font and counter sizes from the picture's longer side, and painting
 * bounds, hit tests and moves build on them.
 */
#include "AnnotationSession.h"

#include "ExactGeometry.h"

#include <cmath>

using ExactGeometry::rounded;

namespace {

// Unions rectangles, including those of zero width or height that QRectF::united() would drop.
class BoundsAccumulator
{
public:
    // The first rectangle is taken as it is. Starting from a default QRectF instead would pull the
    // point (0, 0) into the union.
    void add(const QRectF &rect)
    {
        if (!m_rect) {
            m_rect = rect;
            return;
        }
        // Works on the edges, so flat rectangles count: (0, 0) sized 10 × 0 joined with (5, 5)
        // sized 0 × 5 gives (0, 0) sized 10 × 10.
        const double left = std::min(m_rect->left(), rect.left());
        const double top = std::min(m_rect->top(), rect.top());
        const double right = std::max(m_rect->right(), rect.right());
        const double bottom = std::max(m_rect->bottom(), rect.bottom());
        m_rect = QRectF(left, top, right - left, bottom - top);
    }
    QRectF rect() const { return m_rect.value_or(QRectF()); }

private:
    std::optional<QRectF> m_rect;
};

// Compares the cheap things first. QList shares its data between copies until one of them is
// written to, so an untouched copy still has the same data pointer and needs no comparison item by
// item.
bool sameAnnotations(const QList<Annotation> &a, const QList<Annotation> &b)
{
    if (a.size() != b.size())
        return false;
    if (a.constData() == b.constData())
        return true;
    return a == b;
}

}

// A null rectangle means nothing to repaint and is skipped, since joining it would stretch the
// result to the origin. isNull() needs both width and height to be zero, so a line-thin rectangle
// still counts.
AnnotationSession::Change &AnnotationSession::Change::operator|=(const Change &other)
{
    parts |= other.parts;
    BoundsAccumulator bounds;
    if (!dirtyRect.isNull())
        bounds.add(dirtyRect);
    if (!other.dirtyRect.isNull())
        bounds.add(other.dirtyRect);
    dirtyRect = bounds.rect();
    return *this;
}

// The copy an operation takes before it changes anything, for changeSince() to compare against. It
// is wider than an undo snapshot, as it also covers editing, tool, style and history flags.
// state() fills it by position, so the order of the fields must match there. Copying the list is
// cheap because its data is shared until the first write.
struct AnnotationSession::State
{
    QList<Annotation> annotations;
    QRectF crop;
    std::optional<int> selection;
    std::optional<int> editing;
    AnnotationTool tool;
    AnnotationColor color;
    AnnotationSize size;
    bool canUndo;
    bool canRedo;
};

// A null metrics pointer selects the system's default metrics. The crop starts as the full
// picture, which hasChanges() treats as uncropped.
AnnotationSession::AnnotationSession(const QImage &picture, const AnnotationColor &color, AnnotationSize size,
    std::shared_ptr<const TextMetrics> metrics)
    : m_picture(picture)
    , m_metrics(metrics ? std::move(metrics) : FontTextMetrics::systemDefault())
    , m_crop(0, 0, picture.width(), picture.height())
    , m_color(color)
    , m_size(size)
{ }

std::optional<Annotation> AnnotationSession::selectedAnnotation() const
{
    if (!m_selection)
        return std::nullopt;
    return m_annotations.at(*m_selection);
}

QRectF AnnotationSession::pictureBounds() const
{
    return QRectF(0, 0, m_picture.width(), m_picture.height());
}

// Judges the present content and not the history, so undoing everything makes it false again. A
// text without characters, such as one just placed and still being edited, does not count.
bool AnnotationSession::hasChanges() const
{
    if (!ExactGeometry::equal(m_crop, pictureBounds()))
        return true;
    for (const Annotation &annotation : m_annotations) {
        if (annotation.kind != Annotation::Kind::Text || !annotation.text.isEmpty())
            return true;
    }
    return false;
}

bool AnnotationSession::hasPixelatedAreas() const
{
    for (const Annotation &annotation : m_annotations) {
        if (annotation.kind == Annotation::Kind::Pixelate)
            return true;
    }
    return false;
}

// Numbers are not stored but counted from the list: in counter, arrow, counter, index 2 has number
// 2, and it becomes number 1 once the first counter is removed. An index that is out of range or
// names another kind gives no number.
std::optional<int> AnnotationSession::counterNumber(int index) const
{
    if (index < 0 || index >= m_annotations.size()
        || m_annotations.at(index).kind != Annotation::Kind::Counter)
        return std::nullopt;
    int number = 0;
    for (int i = 0; i <= index; ++i) {
        if (m_annotations.at(i).kind == Annotation::Kind::Counter)
            ++number;
    }
    return number;
}

// The tolerance is applied to x and y separately, so the target is a square: with tolerance 5, a
// point 5 off in both directions still hits. Where handles overlap, the first in the order of
// handles() wins.
std::optional<AnnotationHandle> AnnotationSession::selectedHandle(const QPointF &p, double tolerance) const
{
    if (!m_selection)
        return std::nullopt;
    const Annotation &annotation = m_annotations.at(*m_selection);
    for (AnnotationHandle handle : annotation.handles()) {
        const QPointF q = annotation.position(handle);
        if (std::abs(q.x() - p.x()) <= tolerance && std::abs(q.y() - p.y()) <= tolerance)
            return handle;
    }
    return std::nullopt;
}

// Pixelate areas come first, whatever their age, because they are filled from the picture alone
// and would otherwise hide annotations beneath them. Within both groups list order holds: arrow,
// pixelate, text gives 1, 0, 2. The result holds indices into the list, so it goes stale when an
// item is removed.
QList<int> AnnotationSession::drawOrder() const
{
    QList<int> order;
    order.reserve(m_annotations.size());
    for (int i = 0; i < m_annotations.size(); ++i) {
        if (m_annotations.at(i).kind == Annotation::Kind::Pixelate)
            order.append(i);
    }
    for (int i = 0; i < m_annotations.size(); ++i) {
        if (m_annotations.at(i).kind != Annotation::Kind::Pixelate)
            order.append(i);
    }
    return order;
}

double AnnotationSession::longerSide() const
{
    return std::max(m_picture.width(), m_picture.height());
}

// Takes a fraction of the longer side, with a minimum for small pictures. For a medium stroke, a
// side of 2000 gives 8, while a side of 800 gives 3.2, which is raised to 4. The full picture
// counts and not the crop, so cropping does not resize annotations.
double AnnotationSession::metric(const Annotation &annotation, double small, double medium, double large,
    double minSmall, double minMedium, double minLarge) const
{
    const double side = longerSide();
    switch (annotation.size) {
    case AnnotationSize::Small:
        return std::max(rounded(side * small), minSmall);
    case AnnotationSize::Medium:
        return std::max(rounded(side * medium), minMedium);
    case AnnotationSize::Large:
        return std::max(rounded(side * large), minLarge);
    }
    // Reached only if the size holds none of the three enumerators.
    return minMedium;
}

double AnnotationSession::strokeWidth(const Annotation &annotation) const
{
    return metric(annotation, 0.002, 0.004, 0.007, 2, 4, 7);
}

double AnnotationSession::counterDiameter(const Annotation &annotation) const
{
    return metric(annotation, 0.015, 0.02, 0.028, 20, 28, 36);
}

double AnnotationSession::fontSize(const Annotation &annotation) const
{
    return metric(annotation, 0.012, 0.017, 0.024, 14, 20, 28);
}

// One hundredth of the longer side but at least 20: a side of 3000 gives 30, a side of 1500 would
// give 15 and so gets 20.
int AnnotationSession::pixelateBlockSize() const
{
    return int(std::max(rounded(longerSide() * 0.01), 20.0));
}

// Font, line metrics, advances and ink bounds must be asked for with the same int(fontSize()), or
// the measured label would not match the painted glyphs.
QFont AnnotationSession::textFont(const Annotation &annotation) const
{
    return m_metrics->font(int(fontSize(annotation)));
}

TextMetrics::LineMetrics AnnotationSession::textLineMetrics(const Annotation &annotation) const
{
    return m_metrics->lineMetrics(int(fontSize(annotation)));
}

// The padding on one side of the text, so a label adds it twice in both directions. Font size 20
// gives 8 across and 4 down.
QSizeF AnnotationSession::textPadding(const Annotation &annotation) const
{
    const double size = fontSize(annotation);
    return QSizeF(rounded(0.4 * size), rounded(0.2 * size));
}

// Empty parts are kept: an empty text yields one empty line, so its label still has the height of
// a line, and a trailing line break adds a further line.
QStringList AnnotationSession::textLines(const Annotation &annotation) const
{
    return annotation.text.split(QLatin1Char('\n'));
}

QPointF AnnotationSession::textBaseline(const Annotation &annotation, int line) const
{
    // The box's corner is the start, so no line needs measuring.
    const QSizeF padding = textPadding(annotation);
    const TextMetrics::LineMetrics metrics = textLineMetrics(annotation);
    return QPointF(annotation.start.x() + padding.width(),
        annotation.start.y() + padding.height() + metrics.ascent + line * metrics.lineHeight());
}

// The label grows right and down from the start point, and the end point plays no part. A widest
// line of 51.3 with padding 8 makes a width of 52 + 16 = 68. The width is rounded up so that the
// widest line always fits.
QRectF AnnotationSession::textLabel(const Annotation &annotation) const
{
    const int pixelSize = int(fontSize(annotation));
    const QStringList lines = textLines(annotation);
    double widest = 0;
    for (const QString &line : lines)
        widest = std::max(widest, m_metrics->advance(line, pixelSize));
    const QSizeF padding = textPadding(annotation);
    const double lineHeight = m_metrics->lineMetrics(pixelSize).lineHeight();
    return QRectF(annotation.start.x(), annotation.start.y(), std::ceil(widest) + 2 * padding.width(),
        lines.size() * lineHeight + 2 * padding.height());
}

// Must cover whatever painting the annotation can touch, since changeSince() builds the repaint
// rectangle from it. Bounds that are too small would leave traces of the old state on screen.
QRectF AnnotationSession::paintedBounds(const Annotation &annotation) const
{
    using ExactGeometry::grown;
    // One pixel more for antialiasing.
    switch (annotation.kind) {
    // A stroke width of 4 grows the box by 2.75 × 4 + 1 = 12 on each side.
    case Annotation::Kind::Arrow:
        // The head's base reaches half a head (at most 2.75 stroke widths) off the shaft.
        return grown(annotation.box(), 2.75 * strokeWidth(annotation) + 1);
    case Annotation::Kind::Rectangle:
        return grown(annotation.box(), strokeWidth(annotation) / 2 + 1);
    case Annotation::Kind::Text: {
        // Glyph ink overhangs the typographic box a little, and stacked marks far.
        const QRectF box = textLabel(annotation);
        // Font size 20 grows the label by 5 + 1 = 6 on each side. The loop below then adds ink
        // that reaches even further.
        QRectF bounds = grown(box, std::ceil(fontSize(annotation) / 4) + 1);
        const int pixelSize = int(fontSize(annotation));
        const QStringList lines = textLines(annotation);
        for (int i = 0; i < lines.size(); ++i) {
            const QRectF ink = m_metrics->inkBounds(lines.at(i), pixelSize);
            // Lines without ink are skipped, because growing an empty rectangle would turn it into
            // a real one. The ink is measured from the line's baseline start, hence the shift by
            // textBaseline().
            if (!ink.isEmpty())
                bounds |= grown(ink.translated(textBaseline(annotation, i)), 1);
        }
        return bounds;
    }
    case Annotation::Kind::Highlight:
    case Annotation::Kind::Pixelate:
        return grown(annotation.box(), 1);
    // The start point is the centre. A diameter of 28 gives a radius of 14 + 1 and a square of 30
    // × 30.
    case Annotation::Kind::Counter: {
        const double radius = counterDiameter(annotation) / 2 + 1;
        return QRectF(annotation.start.x() - radius, annotation.start.y() - radius, 2 * radius, 2 * radius);
    }
    }
    return annotation.box();
}

AnnotationSession::Snapshot AnnotationSession::snapshot() const
{
    return { m_annotations, m_crop, m_selection };
}

// Call this before the change, as it stores the current state as the one to return to. The redo
// steps are dropped because they continue from a state that the new change departs from.
void AnnotationSession::recordUndoStep()
{
    m_undoStack.append(snapshot());
    m_redoStack.clear();
}

// The selection index fits the restored list because both were captured together. Under the crop
// tool it is dropped, which keeps the rule set by chooseTool() that cropping starts without a
// selection.
void AnnotationSession::restore(const Snapshot &snapshot)
{
    m_annotations = snapshot.annotations;
    m_crop = snapshot.crop;
    m_selection = m_tool == AnnotationTool::Crop ? std::nullopt : snapshot.selection;
}

// Needs a selection, and an undo step must already be recorded unless a text edit is running.
// Writing through operator[] detaches the list from the copies held by State and the snapshots, so
// those keep the old value.
void AnnotationSession::replaceSelected(const Annotation &annotation)
{
    m_annotations[*m_selection] = annotation;
}

AnnotationSession::State AnnotationSession::state() const
{
    return { m_annotations, m_crop, m_selection, m_editing, m_tool, m_color, m_size, canUndo(), canRedo() };
}

// Works out the difference from the two states alone, so callers need not track what they did,
// including what a nested endEditing() did. Old and new bounds both go into the rectangle: the old
// place has to be cleared and the new one painted.
AnnotationSession::Change AnnotationSession::changeSince(const State &before) const
{
    using Part = Change::Part;
    Change change;
    BoundsAccumulator dirty;

    if (!sameAnnotations(before.annotations, m_annotations)) {
        change.parts |= Part::Annotations;
        // Compared by index, with counter numbers: a removal repaints everything after it.
        const qsizetype count = std::max(before.annotations.size(), m_annotations.size());
        // Running totals up to the current index, equal to the numbers the counters show. They
        // must be updated before the comparison below, for unchanged items too.
        int oldCounters = 0;
        int newCounters = 0;
        for (qsizetype i = 0; i < count; ++i) {
            const Annotation *old = i < before.annotations.size() ? &before.annotations.at(i) : nullptr;
            const Annotation *now = i < m_annotations.size() ? &m_annotations.at(i) : nullptr;
            if (old && old->kind == Annotation::Kind::Counter)
                ++oldCounters;
            if (now && now->kind == Annotation::Kind::Counter)
                ++newCounters;
            // An equal counter can still show another number. Deleting an arrow that lies before
            // two identical counters leaves an equal counter at index 1, but its number goes from
            // 1 to 2, so it is repainted.
            if (old && now && *old == *now
                && (now->kind != Annotation::Kind::Counter || oldCounters == newCounters))
                continue;
            if (old)
                dirty.add(paintedBounds(*old));
            if (now)
                dirty.add(paintedBounds(*now));
        }
    }
    // The area gained or lost lies in the union of the two crops.
    if (!ExactGeometry::equal(before.crop, m_crop)) {
        change.parts |= Part::Crop;
        dirty.add(before.crop);
        dirty.add(m_crop);
    }
    // Looks an index up in the list it belongs to, since an old index may be past the end of the
    // new list. Comparing the annotation as well as the index reports a selected item that was
    // moved or restyled, although its index stayed the same.
    const auto selectedIn = [](const QList<Annotation> &list, std::optional<int> index) {
        return index ? std::optional<Annotation>(list.at(*index)) : std::nullopt;
    };
    if (before.selection != m_selection
        || selectedIn(before.annotations, before.selection) != selectedIn(m_annotations, m_selection)) {
        change.parts |= Part::Selection;
        if (before.selection)
            dirty.add(paintedBounds(before.annotations.at(*before.selection)));
        if (m_selection)
            dirty.add(paintedBounds(m_annotations.at(*m_selection)));
    }
    // The old index is used with the old list, because ending the edit of an empty text removes
    // that item from the new one.
    if (before.editing != m_editing) {
        change.parts |= Part::Editing;
        if (before.editing)
            dirty.add(paintedBounds(before.annotations.at(*before.editing)));
        if (m_editing)
            dirty.add(paintedBounds(m_annotations.at(*m_editing)));
    }
    // Only entering or leaving the crop tool asks for a repaint. Switching between the other tools
    // reports the part with no area of its own.
    if (before.tool != m_tool) {
        change.parts |= Part::Tool;
        if (before.tool == AnnotationTool::Crop || m_tool == AnnotationTool::Crop)
            dirty.add(m_crop);
    }
    if (!(before.color == m_color) || before.size != m_size)
        change.parts |= Part::Style;
    // Reports a change of availability and not of depth: going from one undo step to two sets
    // nothing here.
    if (before.canUndo != canUndo() || before.canRedo != canRedo())
        change.parts |= Part::History;
    change.dirtyRect = dirty.rect();
    return change;
}

// The state is taken before endEditing(), so the returned change also covers the end of the edit,
// whose own result can be dropped. The crop tool clears the selection; other tools keep it.
AnnotationSession::Change AnnotationSession::chooseTool(AnnotationTool tool)
{
    const State before = state();
    endEditing();
    m_tool = tool;
    if (tool == AnnotationTool::Crop)
        m_selection.reset();
    return changeSince(before);
}

// Sets the colour for new annotations and recolours the selected one. The running edit is left
// open so that a text can be recoloured while it is typed. Undo brings back the annotation's
// colour but not the colour chosen for new ones.
AnnotationSession::Change AnnotationSession::setColor(const AnnotationColor &color)
{
    const State before = state();
    m_color = color;
    if (m_selection) {
        Annotation replacement = m_annotations.at(*m_selection);
        if (replacement.kind != Annotation::Kind::Pixelate)
            replacement.color = color;
        // Pixelate areas keep their colour, so for them, and for a colour already in use, the copy
        // is equal and no empty undo step is recorded.
        if (!(replacement == m_annotations.at(*m_selection))) {
            // During a text edit the recolouring belongs to the edit's single undo step.
            if (!m_editing)
                recordUndoStep();
            replaceSelected(replacement);
        }
    }
    return changeSince(before);
}

// Follows setColor(), including the open edit. Highlights and pixelate areas keep their size value
// because their geometry does not depend on it.
AnnotationSession::Change AnnotationSession::setSize(AnnotationSize size)
{
    const State before = state();
    m_size = size;
    if (m_selection) {
        Annotation replacement = m_annotations.at(*m_selection);
        if (replacement.kind != Annotation::Kind::Highlight && replacement.kind != Annotation::Kind::Pixelate)
            replacement.size = size;
        if (!(replacement == m_annotations.at(*m_selection))) {
            if (!m_editing)
                recordUndoStep();
            replaceSelected(replacement);
        }
    }
    return changeSince(before);
}

AnnotationSession::Change AnnotationSession::place(const QPointF &from, const QPointF &to)
{
    const State before = state();
    endEditing();
    const std::optional<Annotation::Kind> kind = AnnotationTools::annotationKind(m_tool);
    const bool isTwoPointKind = kind
        && (*kind == Annotation::Kind::Arrow || *kind == Annotation::Kind::Rectangle
            || *kind == Annotation::Kind::Highlight || *kind == Annotation::Kind::Pixelate);
    // A press and release on the same point creates nothing and records nothing. The new item goes
    // to the end of the list, so existing indices stay valid, and it is not selected.
    if (isTwoPointKind && !ExactGeometry::equal(from, to)) {
        recordUndoStep();
        m_annotations.append(Annotation { *kind, from, to, m_color, m_size, QString() });
    }
    return changeSince(before);
}

// Counters and texts have a single point, stored as both start and end. For a text the snapshot is
// taken before the item is appended, so a text left empty and removed again brings the list back
// to that snapshot and leaves no undo step.
AnnotationSession::Change AnnotationSession::place(const QPointF &at)
{
    const State before = state();
    endEditing();
    if (m_tool == AnnotationTool::Counter) {
        recordUndoStep();
        m_annotations.append(Annotation { Annotation::Kind::Counter, at, at, m_color, m_size, QString() });
    } else if (m_tool == AnnotationTool::Text) {
        // The undo step of a new text is recorded when its edit ends, and only if it kept any text.
        m_editingStart = snapshot();
        m_annotations.append(Annotation { Annotation::Kind::Text, at, at, m_color, m_size, QString() });
        m_editing = int(m_annotations.size() - 1);
        m_selection = m_editing;
    }
    return changeSince(before);
}

// Does nothing while another edit is running, for an index out of range, or for an item that is
// not a text. The snapshot is only set aside here; endEditing() decides whether it becomes an undo
// step.
AnnotationSession::Change AnnotationSession::beginEditing(int index)
{
    const State before = state();
    if (!m_editing && index >= 0 && index < m_annotations.size()
        && m_annotations.at(index).kind == Annotation::Kind::Text) {
        m_editingStart = snapshot();
        m_editing = index;
        m_selection = index;
    }
    return changeSince(before);
}

// Replaces the full text without touching the history, so typing does not add a step per
// keystroke. Without a running edit it changes nothing.
AnnotationSession::Change AnnotationSession::setText(const QString &text)
{
    const State before = state();
    if (m_editing) {
        Annotation replacement = m_annotations.at(*m_editing);
        replacement.text = text;
        m_annotations[*m_editing] = replacement;
    }
    return changeSince(before);
}

// Closes the edit and turns it into at most one undo step. The index and the starting snapshot are
// copied out before the members are reset, as both are still needed. With no edit running it
// returns an empty change, so other operations can call it freely.
AnnotationSession::Change AnnotationSession::endEditing()
{
    if (!m_editing || !m_editingStart)
        return {};
    const State before = state();
    const int index = *m_editing;
    const Snapshot start = *m_editingStart;
    m_editing.reset();
    m_editingStart.reset();
    // An emptied text is removed, and the selection goes with it because its index would now name
    // another item or none.
    if (m_annotations.at(index).text.isEmpty()) {
        m_annotations.removeAt(index);
        m_selection.reset();
    }
    // The step stores the state from before the edit. Typing a letter and deleting it again gives
    // an equal list, so nothing is recorded and the redo steps survive. Emptying an existing text
    // leaves a shorter list, and undo brings the text back.
    if (!sameAnnotations(m_annotations, start.annotations)) {
        m_undoStack.append(start);
        m_redoStack.clear();
    }
    return changeSince(before);
}

// Half the stroke or half the diameter is added so that the tolerance counts from the painted
// edge. A text is tested against its measured label, since its start and end are placed on the
// same point.
bool AnnotationSession::hits(const Annotation &annotation, const QPointF &p, double tolerance) const
{
    switch (annotation.kind) {
    case Annotation::Kind::Arrow:
    case Annotation::Kind::Rectangle:
        return annotation.isHit(p, tolerance + strokeWidth(annotation) / 2);
    case Annotation::Kind::Text:
        return ExactGeometry::containsHalfOpen(ExactGeometry::grown(textLabel(annotation), tolerance), p);
    case Annotation::Kind::Highlight:
    case Annotation::Kind::Pixelate:
        return annotation.isHit(p, tolerance);
    case Annotation::Kind::Counter:
        return annotation.isHit(p, tolerance + counterDiameter(annotation) / 2);
    }
    return false;
}

// Goes through the paint order backwards, so the topmost hit wins and pixelate areas come last. A
// point that hits nothing clears the selection. The edit has to end before drawOrder() is called,
// because it may remove an item and shift the indices.
AnnotationSession::Change AnnotationSession::select(const QPointF &p, double tolerance)
{
    const State before = state();
    endEditing();
    const QList<int> order = drawOrder();
    m_selection.reset();
    for (auto it = order.crbegin(); it != order.crend(); ++it) {
        if (hits(m_annotations.at(*it), p, tolerance)) {
            m_selection = *it;
            break;
        }
    }
    return changeSince(before);
}

// The box that moveSelection() keeps inside the picture. It leaves out stroke width, so the
// outline of a rectangle may reach half a stroke past the edge.
QRectF AnnotationSession::moveBox(const Annotation &annotation) const
{
    switch (annotation.kind) {
    case Annotation::Kind::Text:
        return textLabel(annotation);
    case Annotation::Kind::Counter: {
        const double diameter = counterDiameter(annotation);
        return QRectF(
            annotation.start.x() - diameter / 2, annotation.start.y() - diameter / 2, diameter, diameter);
    }
    default:
        return annotation.box();
    }
}

// Each call that moves something records its own undo step, so a drag passed on in many small
// calls would leave as many steps.
AnnotationSession::Change AnnotationSession::moveSelection(const QPointF &offset)
{
    const State before = state();
    endEditing();
    if (m_selection) {
        const Annotation &annotation = m_annotations.at(*m_selection);
        const QRectF box = moveBox(annotation);
        const double width = m_picture.width();
        const double height = m_picture.height();
        // With a picture 800 wide and a box at 700 that is 80 wide, an offset of 50 is cut to 20,
        // as the box may start at 720 at most. The limit at 0 is applied last, so a box wider than
        // the picture lands at the left edge.
        const double newX = std::max(0.0, std::min(width - box.width(), box.left() + offset.x()));
        const double newY = std::max(0.0, std::min(height - box.height(), box.top() + offset.y()));
        const QPointF applied(newX - box.left(), newY - box.top());
        // Tests the movement that remains after limiting, so pushing against the edge records no
        // undo step.
        if (applied.x() != 0 || applied.y() != 0) {
            Annotation moved = annotation;
            moved.start += applied;
            moved.end += applied;
            recordUndoStep();
            replaceSelected(moved);
        }
    }
    return changeSince(before);
}

// The mixed handles take x from one end and y from the other, which keeps the opposite corner
// fixed. With start (10, 10) and end (50, 40), dragging StartXEndY to (20, 60) gives (20, 10) and
// (50, 60), and the corner (50, 10) stays. The point is not limited to the picture.
AnnotationSession::Change AnnotationSession::reshapeSelection(AnnotationHandle handle, const QPointF &p)
{
    const State before = state();
    endEditing();
    if (m_selection) {
        const Annotation &annotation = m_annotations.at(*m_selection);
        Annotation reshaped = annotation;
        switch (handle) {
        case AnnotationHandle::Start:
            reshaped.start = p;
            break;
        case AnnotationHandle::End:
            reshaped.end = p;
            break;
        case AnnotationHandle::StartXEndY:
            reshaped.start.setX(p.x());
            reshaped.end.setY(p.y());
            break;
        case AnnotationHandle::EndXStartY:
            reshaped.end.setX(p.x());
            reshaped.start.setY(p.y());
            break;
        }
        if (!(reshaped == annotation)) {
            recordUndoStep();
            replaceSelected(reshaped);
        }
    }
    return changeSince(before);
}

// Ending the edit may already have removed an empty text and cleared the selection, so the
// selection is tested only afterwards. Deleting a text whose edit changed it leaves two undo
// steps, one for the edit and one for the deletion.
AnnotationSession::Change AnnotationSession::deleteSelection()
{
    const State before = state();
    endEditing();
    if (m_selection) {
        recordUndoStep();
        m_annotations.removeAt(*m_selection);
        m_selection.reset();
    }
    return changeSince(before);
}

// Limits the crop to the picture, on whole pixels and at least 1 × 1. The start stops at width - 1
// to leave room for that pixel: for a picture 800 wide, a rectangle from 900 to 950 becomes 799 to
// 800.
AnnotationSession::Change AnnotationSession::setCrop(const QRectF &rect)
{
    const double width = m_picture.width();
    const double height = m_picture.height();
    const QRectF r = ExactGeometry::box(rect.topLeft(), rect.bottomRight());
    const double x0 = rounded(std::min(width - 1, std::max(0.0, r.left())));
    const double y0 = rounded(std::min(height - 1, std::max(0.0, r.top())));
    double x1 = rounded(std::min(width, r.right()));
    double y1 = rounded(std::min(height, r.bottom()));
    // Also catches an end before the start: a rectangle from -50 to -10 has x0 = 0 and x1 = -10,
    // and becomes 0 to 1.
    if (x1 <= x0 + 1)
        x1 = x0 + 1;
    if (y1 <= y0 + 1)
        y1 = y0 + 1;
    const QRectF crop(x0, y0, x1 - x0, y1 - y0);
    // Returns before endEditing(), so an unchanged crop leaves a running text edit open and
    // records nothing.
    if (ExactGeometry::equal(crop, m_crop))
        return {};
    const State before = state();
    endEditing();
    recordUndoStep();
    m_crop = crop;
    return changeSince(before);
}

// Limits the position first so that the crop keeps its size. With a picture 800 wide and a crop at
// 600 that is 150 wide, an offset of 100 stops at 650; setCrop() alone would cut it to 700 to 800.
AnnotationSession::Change AnnotationSession::moveCrop(const QPointF &offset)
{
    const double x
        = std::min(m_picture.width() - m_crop.width(), std::max(0.0, rounded(m_crop.left() + offset.x())));
    const double y
        = std::min(m_picture.height() - m_crop.height(), std::max(0.0, rounded(m_crop.top() + offset.y())));
    return setCrop(QRectF(x, y, m_crop.width(), m_crop.height()));
}

// A running edit is ended first and, if it changed something, becomes the newest step, which is
// then the one undone. The current state goes onto the redo stack before restore() overwrites it.
AnnotationSession::Change AnnotationSession::undo()
{
    const State before = state();
    endEditing();
    if (!m_undoStack.isEmpty()) {
        const Snapshot taken = m_undoStack.takeLast();
        m_redoStack.append(snapshot());
        restore(taken);
    }
    return changeSince(before);
}

// The mirror of undo(). If a running edit changed something, ending it clears the redo stack, and
// there is nothing left to redo. The undo stack is appended to directly because recordUndoStep()
// would drop the remaining redo steps.
AnnotationSession::Change AnnotationSession::redo()
{
    const State before = state();
    endEditing();
    if (!m_redoStack.isEmpty()) {
        const Snapshot taken = m_redoStack.takeLast();
        m_undoStack.append(snapshot());
        restore(taken);
    }
    return changeSince(before);
}
