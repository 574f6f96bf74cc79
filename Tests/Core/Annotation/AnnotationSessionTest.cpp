/*
 * Checks the editing rules of AnnotationSession without painting anything: what each call does to
 * the annotations, the crop, the selection and the undo history. Most tests start from a small
 * session with fixed text metrics, or from populated(), which adds three annotations at known
 * indexes, and then compare exact coordinates. Undo is covered from two sides: one table of edits
 * that must record exactly one step and one of edits that must record none. Other tables list
 * geometry as input and expected output, so a new case is usually just another row.
 */
#include "AnnotationTestSupport.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using AnnotationTest::Restorable;
using Kind = Annotation::Kind;
using Part = AnnotationSession::Change::Part;
using Edit = std::function<void(AnnotationSession &)>;

// Takes the session by value and returns the changed copy, so a table row can build its set-up in
// a single expression.
AnnotationSession withTool(AnnotationSession s, AnnotationTool tool)
{
    s.chooseTool(tool);
    return s;
}

// An arrow, a rectangle and a text "hi"; nothing selected; three undo steps.
AnnotationSession populated()
{
    // The order fixes the indexes other tests rely on: 0 is the arrow, 1 the rectangle and 2 the
    // text. Text is the last tool chosen.
    AnnotationSession s = AnnotationTest::session();
    s.place(QPointF(20, 20), QPointF(80, 20));
    s.chooseTool(AnnotationTool::Rectangle);
    s.place(QPointF(100, 40), QPointF(150, 80));
    s.chooseTool(AnnotationTool::Text);
    s.place(QPointF(10, 60));
    s.setText(QStringLiteral("hi"));
    s.endEditing();
    // A finished text stays selected, so this click far outside the picture, with no tolerance, is
    // what clears the selection.
    s.select(QPointF(-50, -50), 0);
    return s;
}

// populated() with the annotation under p selected.
std::function<AnnotationSession()> populatedSelecting(QPointF p)
{
    // Returns a function instead of a session, so each call builds a fresh one and nothing is
    // created while the table that holds it is being initialised. The point is captured by value
    // because it has to outlive this call.
    return [p] {
        AnnotationSession s = populated();
        s.select(p, 2);
        return s;
    };
}

QList<std::optional<int>> counterNumbers(const AnnotationSession &s)
{
    // One entry per annotation, not per counter: annotations that are not counters give an empty
    // optional, so the positions still match the annotation indexes.
    QList<std::optional<int>> numbers;
    for (int i = 0; i < s.annotations().size(); ++i)
        numbers << s.counterNumber(i);
    return numbers;
}

TEST(AnnotationSession, NewSession)
{
    // The pixels stay uninitialised, as only the dimensions of the picture matter here.
    QImage picture(1920, 1080, QImage::Format_RGB32);
    const AnnotationSession s(
        picture, AnnotationColors::blue(), AnnotationSize::Large, AnnotationTest::fixedMetrics());
    EXPECT_EQ(s.crop(), QRectF(0, 0, 1920, 1080));
    EXPECT_EQ(s.pictureBounds(), QRectF(0, 0, 1920, 1080));
    EXPECT_EQ(s.tool(), AnnotationTool::Arrow);
    EXPECT_EQ(s.color(), AnnotationColors::blue());
    EXPECT_EQ(s.size(), AnnotationSize::Large);
    EXPECT_TRUE(s.annotations().isEmpty());
    EXPECT_FALSE(s.selection());
    EXPECT_FALSE(s.editing());
    EXPECT_FALSE(s.hasChanges());
    EXPECT_FALSE(s.canUndo());
    EXPECT_FALSE(s.canRedo());
}

TEST(AnnotationSession, SizeMetrics)
{
    struct Row
    {
        const char *name;
        int width;
        int height;
        AnnotationSize size;
        double stroke;
        double diameter;
        double font;
        int block;
    };
    // Sizes grow with the longest side, whichever it is, down to a minimum per size. The medium
    // strokes fit 0.4 percent: 1920 gives 7.68, so 8, and 3000 gives 12, while 800 would give 3.2
    // and is held at 4. Blocks fit one percent: 22.5 gives 23, and 19.2 is held at 20.
    const Row rows[] = {
        { "1920 small", 1920, 1080, AnnotationSize::Small, 4, 29, 23, 20 },
        { "1920 medium", 1920, 1080, AnnotationSize::Medium, 8, 38, 33, 20 },
        { "1920 large", 1080, 1920, AnnotationSize::Large, 13, 54, 46, 20 },
        { "800 small minimums", 800, 600, AnnotationSize::Small, 2, 20, 14, 20 },
        { "800 medium minimums", 800, 600, AnnotationSize::Medium, 4, 28, 20, 20 },
        { "800 large minimums", 800, 600, AnnotationSize::Large, 7, 36, 28, 20 },
        // 4.5 rounds up; the crop does not count, only the whole picture.
        { "2250 small", 2250, 10, AnnotationSize::Small, 5, 34, 27, 23 },
        { "3000 medium", 10, 3000, AnnotationSize::Medium, 12, 60, 51, 30 },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QImage picture(row.width, row.height, QImage::Format_RGB32);
        AnnotationSession s(picture, AnnotationColors::red(), row.size, AnnotationTest::fixedMetrics());
        // Shrinks the crop to 5 × 5 before measuring; sizes based on the crop would drop every row
        // to its minimums.
        s.setCrop(QRectF(0, 0, 5, 5));
        const Annotation a { Kind::Arrow, {}, {}, AnnotationColors::red(), row.size, QString() };
        EXPECT_EQ(s.strokeWidth(a), row.stroke);
        EXPECT_EQ(s.counterDiameter(a), row.diameter);
        EXPECT_EQ(s.fontSize(a), row.font);
        EXPECT_EQ(s.pixelateBlockSize(), row.block);
    }

    QImage picture(1920, 1080, QImage::Format_RGB32);
    const AnnotationSession s(
        picture, AnnotationColors::red(), AnnotationSize::Medium, AnnotationTest::fixedMetrics());
    const Annotation medium { Kind::Text, {}, {}, AnnotationColors::red(), AnnotationSize::Medium,
        QString() };
    // Padding follows the font size: font 33 gives (13, 7) here, and font 20 gives (8, 4) in the
    // next test.
    EXPECT_EQ(s.textPadding(medium), QSizeF(13, 7));
}

TEST(AnnotationSession, TextLayout)
{
    // Medium on 200 pixels: font 20, padding (8, 4), line height 20, 10 per character.
    const AnnotationSession s = AnnotationTest::session();
    const auto text = [](const QString &t) {
        return Annotation { Kind::Text, { 5, 7 }, { 5, 7 }, AnnotationColors::red(), AnnotationSize::Medium,
            t };
    };
    EXPECT_EQ(s.textLines(text(QString())), QStringList { QString() });
    // An empty text still has one line, so its box is the padding on both sides and one line
    // height: 2 × 8 = 16 wide and 2 × 4 + 20 = 28 high.
    EXPECT_EQ(s.textLabel(text(QString())), QRectF(5, 7, 16, 28));
    EXPECT_EQ(s.textLabel(text(QStringLiteral("ab"))), QRectF(5, 7, 36, 28));
    // A trailing line feed adds an empty last line.
    EXPECT_EQ(s.textLines(text(QStringLiteral("ab\ncde\n"))),
        (QStringList { QStringLiteral("ab"), QStringLiteral("cde"), QString() }));
    // The widest line sets the width: "cde" is 30, plus 16 of padding. The empty last line counts
    // for the height: 3 × 20 + 8 = 68.
    EXPECT_EQ(s.textLabel(text(QStringLiteral("ab\ncde\n"))), QRectF(5, 7, 46, 68));
    // The width is rounded up, the height is not.
    EXPECT_EQ(s.textLabel(text(QStringLiteral("a"))).width(), 26);
}

// Every kind of edit records exactly one step: undo restores the state before it, redo the state
// after it, and undoing again goes back past the set-up.
struct UndoRow
{
    const char *name;
    // Called inside the test, so each run gets its own session.
    std::function<AnnotationSession()> setUp;
    // May consist of several calls, as long as together they count as one step.
    Edit edit;
};

class UndoRedo : public ::testing::TestWithParam<UndoRow>
{
};

TEST_P(UndoRedo, OneStepPerEdit)
{
    AnnotationSession s = GetParam().setUp();
    // Holds the part of the state that undo is expected to bring back; the tool, colour and size
    // chosen for new annotations are not in the history.
    const Restorable before = Restorable::of(s);
    const bool couldUndo = s.canUndo();

    GetParam().edit(s);
    const Restorable after = Restorable::of(s);
    // An edit that changed nothing would make all the later comparisons meaningless, so the test
    // ends here in that case.
    ASSERT_FALSE(after == before);
    EXPECT_TRUE(s.canUndo());
    EXPECT_FALSE(s.canRedo());

    const AnnotationSession::Change undone = s.undo();
    // One undo must go all the way back. An edit that recorded two steps would stop in between and
    // fail here.
    EXPECT_EQ(Restorable::of(s), before);
    // Compared with the value from before the edit, not with false, because most set-ups already
    // contain steps of their own.
    EXPECT_EQ(s.canUndo(), couldUndo);
    EXPECT_TRUE(s.canRedo());
    EXPECT_FALSE(undone.isEmpty());

    s.redo();
    EXPECT_EQ(Restorable::of(s), after);
    EXPECT_FALSE(s.canRedo());

    // Redo has to leave a step that can be undone again, not just restore the annotations.
    s.undo();
    EXPECT_EQ(Restorable::of(s), before);
}

// The points used for selecting hit known marks of populated(): (50, 20) lies on the arrow's line
// and (100, 60) on the left edge of the rectangle. Rows that place something choose their tool in
// the set-up, so the edit itself is only the call under test.
const UndoRow undoRows[] = {
    { "place arrow", [] { return AnnotationTest::session(); },
        [](AnnotationSession &s) { s.place(QPointF(1, 2), QPointF(30, 40)); } },
    { "place rectangle", [] { return withTool(populated(), AnnotationTool::Rectangle); },
        [](AnnotationSession &s) { s.place(QPointF(1, 2), QPointF(30, 40)); } },
    { "place highlight", [] { return withTool(populated(), AnnotationTool::Highlighter); },
        [](AnnotationSession &s) { s.place(QPointF(30, 40), QPointF(1, 2)); } },
    { "place pixelate", [] { return withTool(populated(), AnnotationTool::Pixelate); },
        [](AnnotationSession &s) { s.place(QPointF(1, 2), QPointF(30, 40)); } },
    { "place counter", [] { return withTool(populated(), AnnotationTool::Counter); },
        [](AnnotationSession &s) { s.place(QPointF(50, 50)); } },
    { "type a new text", [] { return withTool(populated(), AnnotationTool::Text); },
        [](AnnotationSession &s) {
            // Placing, typing twice and ending the edit make one step together, so undo removes
            // the whole text rather than its last letter.
            s.place(QPointF(50, 50));
            s.setText(QStringLiteral("a"));
            s.setText(QStringLiteral("ab"));
            s.endEditing();
        } },
    { "retype an existing text", populated,
        [](AnnotationSession &s) {
            s.beginEditing(2);
            s.setText(QStringLiteral("changed"));
            s.endEditing();
        } },
    { "empty an existing text", populated,
        [](AnnotationSession &s) {
            s.beginEditing(2);
            s.setText(QString());
            s.endEditing();
        } },
    { "recolour and resize the text being typed", populated,
        [](AnnotationSession &s) {
            // Colour and size changes made during a text edit belong to that edit, and one undo
            // takes them back together with the typed text.
            s.beginEditing(2);
            s.setColor(AnnotationColors::green());
            s.setSize(AnnotationSize::Large);
            s.setText(QStringLiteral("hello"));
            s.endEditing();
        } },
    { "recolour the selection", populatedSelecting(QPointF(50, 20)),
        [](AnnotationSession &s) { s.setColor(AnnotationColors::blue()); } },
    { "resize the selection", populatedSelecting(QPointF(100, 60)),
        [](AnnotationSession &s) { s.setSize(AnnotationSize::Small); } },
    { "move the selection", populatedSelecting(QPointF(50, 20)),
        [](AnnotationSession &s) { s.moveSelection(QPointF(5, 7)); } },
    { "reshape the selection", populatedSelecting(QPointF(100, 60)),
        [](AnnotationSession &s) { s.reshapeSelection(AnnotationHandle::EndXStartY, QPointF(190, 10)); } },
    { "delete the selection keeps it in the step", populatedSelecting(QPointF(50, 20)),
        [](AnnotationSession &s) { s.deleteSelection(); } },
    { "crop", populated, [](AnnotationSession &s) { s.setCrop(QRectF(10, 10, 50, 50)); } },
    { "move the crop",
        [] {
            // The crop is made smaller first, since a crop that covers the whole picture has no
            // room to move. From (10, 10) this move leads to (30, 5).
            AnnotationSession s = populated();
            s.setCrop(QRectF(10, 10, 50, 50));
            return s;
        },
        [](AnnotationSession &s) { s.moveCrop(QPointF(20, -5)); } },
};

INSTANTIATE_TEST_SUITE_P(AnnotationSession, UndoRedo, ::testing::ValuesIn(undoRows),
    [](const ::testing::TestParamInfo<UndoRow> &info) {
        // GoogleTest allows only letters, digits and underscores in these names, and they must be
        // unique, so two rows may not differ in punctuation alone.
        std::string name = info.param.name;
        for (char &c : name) {
            // The cast is needed because isalnum is undefined for negative values, which a plain
            // char can hold.
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        }
        return name;
    });

// Edits that change nothing that undo restores record no step: undoing once then lands where
// undoing the untouched session lands.
TEST(AnnotationSession, NoOpEditsRecordNothing)
{
    struct Row
    {
        const char *name;
        std::function<AnnotationSession()> setUp;
        Edit edit;
    };
    // Adds two marks to populated(): index 3 is a pixelated area touching the left and bottom
    // edges of the picture, index 4 a highlight touching the right and bottom edges. They serve
    // the rows about styles that do not apply and about moves that the edge blocks.
    const auto selecting = [](QPointF p, AnnotationTool tool = AnnotationTool::Arrow) {
        // Captures copies, as the arguments are gone by the time the row calls this function.
        return [p, tool] {
            AnnotationSession s = populated();
            s.chooseTool(AnnotationTool::Pixelate);
            s.place(QPointF(0, 90), QPointF(40, 100));
            s.chooseTool(AnnotationTool::Highlighter);
            s.place(QPointF(160, 90), QPointF(200, 100));
            s.chooseTool(tool);
            s.select(p, 2);
            return s;
        };
    };
    // The rows fall into a few groups: input the tool does not accept, a new text that stays
    // empty, values that are already set, and geometry that rounding or clamping brings back to
    // where it was. For instance, the crop (-10, 0.4, 300, 100) is clamped to 0 and 200 across and
    // rounded to 0 and 100 down, which is the crop already in place.
    const Row rows[] = {
        { "equal points", populated, [](AnnotationSession &s) { s.place(QPointF(5, 5), QPointF(5, 5)); } },
        { "two points with the text tool", [] { return withTool(populated(), AnnotationTool::Text); },
            [](AnnotationSession &s) { s.place(QPointF(5, 5), QPointF(50, 50)); } },
        { "two points with the counter tool", [] { return withTool(populated(), AnnotationTool::Counter); },
            [](AnnotationSession &s) { s.place(QPointF(5, 5), QPointF(50, 50)); } },
        { "two points with the crop tool", [] { return withTool(populated(), AnnotationTool::Crop); },
            [](AnnotationSession &s) { s.place(QPointF(5, 5), QPointF(50, 50)); } },
        { "one point with the arrow tool", populated, [](AnnotationSession &s) { s.place(QPointF(5, 5)); } },
        { "new text left empty", [] { return withTool(populated(), AnnotationTool::Text); },
            [](AnnotationSession &s) {
                s.place(QPointF(50, 50));
                s.endEditing();
            } },
        { "delete while typing a new empty text", [] { return withTool(populated(), AnnotationTool::Text); },
            [](AnnotationSession &s) {
                // Deleting here gives up the new text, which never became part of the history.
                s.place(QPointF(50, 50));
                s.deleteSelection();
            } },
        { "colour of a pixelate area", selecting(QPointF(20, 95)),
            [](AnnotationSession &s) { s.setColor(AnnotationColors::blue()); } },
        { "size of a highlight", selecting(QPointF(180, 95)),
            [](AnnotationSession &s) { s.setSize(AnnotationSize::Large); } },
        { "same colour again", selecting(QPointF(50, 20)),
            [](AnnotationSession &s) { s.setColor(AnnotationColors::red()); } },
        { "move a box already at the left edge further left", selecting(QPointF(20, 95)),
            [](AnnotationSession &s) { s.moveSelection(QPointF(-10, 0)); } },
        { "reshape to the same point", selecting(QPointF(50, 20)),
            [](AnnotationSession &s) { s.reshapeSelection(AnnotationHandle::End, QPointF(80, 20)); } },
        { "delete without a selection", populated, [](AnnotationSession &s) { s.deleteSelection(); } },
        { "crop to the current crop", populated,
            [](AnnotationSession &s) { s.setCrop(QRectF(0, 0, 200, 100)); } },
        { "crop to a rectangle that fits to the current crop", populated,
            [](AnnotationSession &s) { s.setCrop(QRectF(-10, 0.4, 300, 100)); } },
        { "move the crop by less than half a pixel",
            [] {
                // Smaller than the picture, so there is room to move and only the rounding of 0.4
                // to 0 can keep it in place.
                AnnotationSession s = populated();
                s.setCrop(QRectF(0, 0, 100, 50));
                return s;
            },
            [](AnnotationSession &s) { s.moveCrop(QPointF(0.4, 0)); } },
        { "move the crop against the edge",
            [] {
                // Already in the top-left corner, so the whole offset is clamped away.
                AnnotationSession s = populated();
                s.setCrop(QRectF(0, 0, 100, 50));
                return s;
            },
            [](AnnotationSession &s) { s.moveCrop(QPointF(-10, -3)); } },
        { "begin editing a non-text", populated, [](AnnotationSession &s) { s.beginEditing(0); } },
        { "begin editing a bad index", populated, [](AnnotationSession &s) { s.beginEditing(7); } },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const AnnotationSession untouched = row.setUp();
        AnnotationSession edited = untouched;
        row.edit(edited);
        // Closes a text edit that the row may have left open, so that a new text without content
        // is gone before the comparison.
        edited.endEditing();
        EXPECT_EQ(Restorable::of(edited).annotations, untouched.annotations());
        EXPECT_EQ(edited.crop(), untouched.crop());
        // The reference shows where one undo leads without the edit. Had the edit recorded a step,
        // its undo would only return to the untouched state, one step short of the reference. This
        // works because every set-up has a step to take back, and that step alters the annotations
        // or the crop.
        AnnotationSession reference = untouched;
        reference.undo();
        edited.undo();
        EXPECT_EQ(Restorable::of(edited).annotations, reference.annotations());
        EXPECT_EQ(edited.crop(), reference.crop());
    }
}

TEST(AnnotationSession, NewTextEdit)
{
    AnnotationSession s = withTool(AnnotationTest::session(), AnnotationTool::Text);
    s.place(QPointF(40, 30));
    ASSERT_EQ(s.annotations().size(), 1);
    EXPECT_EQ(s.annotations().at(0).kind, Kind::Text);
    // editing() and selection() hold an optional index, so 0 here means the first annotation and
    // not "none".
    EXPECT_EQ(s.editing(), 0);
    EXPECT_EQ(s.selection(), 0);
    // The new text is in the list already, but while it is empty it does not count as a change.
    EXPECT_FALSE(s.hasChanges());

    // Ending the edit with nothing typed removes the text and its selection and leaves no step
    // behind.
    s.endEditing();
    EXPECT_TRUE(s.annotations().isEmpty());
    EXPECT_FALSE(s.selection());
    EXPECT_FALSE(s.editing());
    EXPECT_FALSE(s.canUndo());
}

TEST(AnnotationSession, TextEditOutsideAnEditChangesNothing)
{
    AnnotationSession s = populated();
    const QList<Annotation> before = s.annotations();
    // Without a running edit there is no text to write to, so the call reports an empty change and
    // leaves the list alone.
    EXPECT_TRUE(s.setText(QStringLiteral("nope")).isEmpty());
    EXPECT_EQ(s.annotations(), before);

    // A second beginEditing while an edit runs keeps the first.
    s.beginEditing(2);
    // Choosing a tool ends the running edit, even if the tool stays the same, so the beginEditing
    // that follows starts a new one.
    s.chooseTool(AnnotationTool::Text);
    EXPECT_FALSE(s.editing());
    s.beginEditing(2);
    s.beginEditing(0);
    EXPECT_EQ(s.editing(), 2);
}

TEST(AnnotationSession, UndoRestoresTheSelectionExceptWithTheCropTool)
{
    AnnotationSession s = populated();
    s.select(QPointF(50, 20), 2);
    s.moveSelection(QPointF(0, 10));
    // Clears the selection after the move, so that the index seen after undo can only come from
    // the recorded step.
    s.select(QPointF(-50, -50), 0);
    s.undo();
    EXPECT_EQ(s.selection(), 0);

    s.redo();
    // Redo moved the arrow down by 10 again, so it has to be clicked at y 30 now.
    s.select(QPointF(50, 30), 2);
    s.chooseTool(AnnotationTool::Crop);
    EXPECT_FALSE(s.selection());
    // The arrow goes back to y 20, but the Crop tool does not allow a selection, so the recorded
    // one is not restored.
    s.undo();
    EXPECT_FALSE(s.selection());
    EXPECT_EQ(s.annotations().at(0).start, QPointF(20, 20));
    // The tool, colour and size are never part of the history.
    EXPECT_EQ(s.tool(), AnnotationTool::Crop);
}

TEST(AnnotationSession, NewChangeAfterUndoEmptiesRedo)
{
    AnnotationSession s = populated();
    s.undo();
    ASSERT_TRUE(s.canRedo());
    // Choosing a tool is not a step, so redo stays possible until the arrow is placed.
    s.chooseTool(AnnotationTool::Arrow);
    EXPECT_TRUE(s.canRedo());
    s.place(QPointF(1, 1), QPointF(9, 9));
    EXPECT_FALSE(s.canRedo());
    const QList<Annotation> now = s.annotations();
    // With nothing left to redo the call does nothing and reports an empty change.
    EXPECT_TRUE(s.redo().isEmpty());
    EXPECT_EQ(s.annotations(), now);
}

TEST(AnnotationSession, UndoEndsTheTextEditFirst)
{
    AnnotationSession s = populated();
    const Restorable before = Restorable::of(s);
    s.beginEditing(2);
    s.setText(QStringLiteral("typed"));
    // The edit becomes a step of its own, and undo then takes it back.
    s.undo();
    EXPECT_FALSE(s.editing());
    EXPECT_EQ(Restorable::of(s), before);
    EXPECT_TRUE(s.canRedo());
    // Getting the typed text back shows that undo first recorded the open edit and did not just
    // throw it away.
    s.redo();
    EXPECT_EQ(s.annotations().at(2).text, QStringLiteral("typed"));
}

TEST(AnnotationSession, CountersAcrossDeletionAndUndo)
{
    AnnotationSession s = withTool(AnnotationTest::session(), AnnotationTool::Counter);
    s.place(QPointF(20, 20));
    s.chooseTool(AnnotationTool::Arrow);
    s.place(QPointF(0, 50), QPointF(30, 50));
    s.chooseTool(AnnotationTool::Counter);
    s.place(QPointF(60, 20));
    s.place(QPointF(100, 20));
    using N = std::optional<int>;
    // A number is the counter's position among the counters, so the arrow at index 1 has none and
    // does not interrupt the count. Indexes outside the list also give no number instead of
    // failing.
    EXPECT_EQ(counterNumbers(s), (QList<N> { 1, std::nullopt, 2, 3 }));
    EXPECT_FALSE(s.counterNumber(-1));
    EXPECT_FALSE(s.counterNumber(4));

    s.select(QPointF(20, 20), 2);
    ASSERT_EQ(s.selection(), 0);
    const AnnotationSession::Change change = s.deleteSelection();
    // Removing the first counter moves every index down by one and renumbers the counters that
    // remain, from 2 and 3 to 1 and 2.
    EXPECT_EQ(counterNumbers(s), (QList<N> { std::nullopt, 1, 2 }));
    EXPECT_FALSE(s.selection());
    // The later counters show other numbers, so they are repainted too.
    EXPECT_TRUE(change.dirtyRect.contains(QPointF(100, 20)));

    s.undo();
    EXPECT_EQ(counterNumbers(s), (QList<N> { 1, std::nullopt, 2, 3 }));
    EXPECT_EQ(s.selection(), 0);
    s.redo();
    EXPECT_EQ(counterNumbers(s), (QList<N> { std::nullopt, 1, 2 }));
}

TEST(AnnotationSession, SelectVisitsInReversePaintOrder)
{
    AnnotationSession s = withTool(AnnotationTest::session(), AnnotationTool::Rectangle);
    s.place(QPointF(10, 10), QPointF(60, 60)); // 0: rectangle
    s.chooseTool(AnnotationTool::Pixelate);
    s.place(QPointF(0, 0), QPointF(100, 100)); // 1: pixelate over it, painted under it
    s.chooseTool(AnnotationTool::Highlighter);
    s.place(QPointF(120, 10), QPointF(180, 60)); // 2
    s.place(QPointF(150, 10), QPointF(190, 60)); // 3: overlaps 2
    s.chooseTool(AnnotationTool::Counter);
    s.place(QPointF(150, 85)); // 4: diameter 28
    s.chooseTool(AnnotationTool::Text);
    s.place(QPointF(110, 70)); // 5: "x", box (110, 70, 26, 28)
    s.setText(QStringLiteral("x"));
    s.endEditing();

    struct Row
    {
        const char *name;
        QPointF point;
        double tolerance;
        std::optional<int> selection;
    };
    // The points sit on exact limits. The counter's radius of 14 plus a tolerance of 2 still hits
    // at 16 but not at 16.1. The text box spans 110 to 136 and grows to 108 and 138, where the
    // left edge counts and the right one does not. The rectangle's stroke of 4 reaches from x 60
    // to 62 even without tolerance.
    const Row rows[] = {
        { "the rectangle's outline over the pixelate area", { 10, 30 }, 1, 0 },
        { "inside the pixelate area under nothing else", { 35, 35 }, 1, 1 },
        { "the later of two overlapping highlights", { 160, 30 }, 0, 3 },
        { "the earlier highlight where it is alone", { 130, 30 }, 0, 2 },
        { "the counter within tolerance and radius", { 150 + 14 + 2, 85 }, 2, 4 },
        { "the counter beyond them", { 150 + 14 + 2.1, 85 }, 2, std::nullopt },
        { "the text box grown by the tolerance", { 108, 70 }, 2, 5 },
        { "the text box's right edge is exclusive", { 138, 72 }, 2, std::nullopt },
        { "the rectangle's stroke half-width counts", { 62, 30 }, 0, 0 },
        { "nothing", { 195, 95 }, 1, std::nullopt },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Selects the pixelated area first: the point is inside the rectangle, but only the
        // outline of that can be hit. Rows that expect nothing then show that a miss clears the
        // selection.
        s.select(QPointF(35, 35), 0);
        s.select(row.point, row.tolerance);
        EXPECT_EQ(s.selection(), row.selection);
    }
}

TEST(AnnotationSession, SelectedHandle)
{
    using H = AnnotationHandle;
    AnnotationSession s = withTool(AnnotationTest::session(), AnnotationTool::Rectangle);
    // Handles exist only for a selected annotation, so even a huge tolerance finds none here.
    EXPECT_FALSE(s.selectedHandle(QPointF(0, 0), 100));
    s.place(QPointF(10, 10), QPointF(60, 40));
    s.place(QPointF(100, 50), QPointF(103, 52)); // tiny box
    s.chooseTool(AnnotationTool::Counter);
    s.place(QPointF(150, 50));

    s.select(QPointF(10, 25), 1);
    // The tolerance applies to each axis on its own: (14, 14) is 4 away in both directions and
    // hits, although the straight distance to the corner is about 5.7.
    EXPECT_EQ(s.selectedHandle(QPointF(14, 14), 4), H::Start);
    EXPECT_FALSE(s.selectedHandle(QPointF(14.1, 14), 4));
    EXPECT_EQ(s.selectedHandle(QPointF(57, 43), 4), H::End);
    EXPECT_EQ(s.selectedHandle(QPointF(10, 40), 4), H::StartXEndY);
    EXPECT_EQ(s.selectedHandle(QPointF(60, 10), 4), H::EndXStartY);

    s.select(QPointF(101, 51), 1);
    ASSERT_EQ(s.selection(), 1);
    // All four corners of the tiny box are within 4 of this point, and the start is preferred.
    EXPECT_EQ(s.selectedHandle(QPointF(101.5, 51), 4), H::Start);
    // start out of reach: end wins over the mixed corners.
    EXPECT_EQ(s.selectedHandle(QPointF(106, 51), 4), H::End);

    s.select(QPointF(150, 50), 1);
    // A counter has a single point and no corners to drag, so even its exact centre gives no
    // handle.
    EXPECT_FALSE(s.selectedHandle(QPointF(150, 50), 10));
}

TEST(AnnotationSession, MoveSelectionStaysInThePicture)
{
    struct Row
    {
        const char *name;
        AnnotationTool tool;
        QPointF from;
        QPointF to;
        QPointF offset;
        QPointF expectedStart;
    };
    // The offset is shortened so that the box of the mark stays inside the 200 × 100 picture. In
    // the second row the box spans 10 to 50 and 30 to 60, which leaves 150 across and 40 down, so
    // the start goes from (50, 30) to (200, 70). A counter at 30 has its box start at 16, so it
    // can move back by 16 to 14.
    const Row rows[] = {
        { "box at x 10 moved by -50 moves by -10", AnnotationTool::Rectangle, { 10, 30 }, { 50, 60 },
            { -50, 0 }, { 0, 30 } },
        { "box moved past the bottom-right", AnnotationTool::Rectangle, { 50, 30 }, { 10, 60 }, { 500, 500 },
            { 200, 70 } },
        { "box wider than the picture sticks to 0", AnnotationTool::Highlighter, { 10, 10 }, { 300, 50 },
            { 5, 0 }, { 0, 10 } },
        // Counter box: the square of the diameter (28) around the centre.
        { "counter against the top-left", AnnotationTool::Counter, { 30, 30 }, { 30, 30 }, { -100, -100 },
            { 14, 14 } },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        AnnotationSession s = withTool(AnnotationTest::session(), row.tool);
        if (row.tool == AnnotationTool::Counter)
            s.place(row.from);
        else
            s.place(row.from, row.to);
        s.select(row.from, 1);
        ASSERT_EQ(s.selection(), 0);
        s.moveSelection(row.offset);
        EXPECT_EQ(s.annotations().at(0).start, row.expectedStart);
        // Start and end must shift by the same amount, so that a blocked move never distorts the
        // mark.
        const QPointF shift = s.annotations().at(0).start - row.from;
        EXPECT_EQ(s.annotations().at(0).end, row.to + shift);
    }

    // A text moves by its measured box: "ab" is 36 × 28.
    AnnotationSession s = withTool(AnnotationTest::session(), AnnotationTool::Text);
    s.place(QPointF(100, 50));
    s.setText(QStringLiteral("ab"));
    s.endEditing();
    // The finished text is still selected, so no click is needed. The furthest it can go is 200 -
    // 36 = 164 across and 100 - 28 = 72 down.
    s.moveSelection(QPointF(500, 500));
    EXPECT_EQ(s.annotations().at(0).start, QPointF(164, 72));
}

TEST(AnnotationSession, SetCropFitsToWholePixels)
{
    struct Row
    {
        const char *name;
        QRectF rect;
        QRectF expected;
    };
    // The edges are rounded, not the size: in the first row the top goes from 10.5 to 11 and the
    // bottom from 30.5 to 31, so the height stays 20. At least one pixel inside the picture always
    // remains, so empty rectangles and those beyond the edge end up in the last column or row.
    const Row rows[] = {
        { "clamped and rounded", { -5.4, 10.5, 300, 20 }, { 0, 11, 200, 20 } },
        { "zero width at the right edge", { 199.7, 10, 0, 20 }, { 199, 10, 1, 20 } },
        { "negative size is standardised", { 100, 50, -50, -20 }, { 50, 30, 50, 20 } },
        { "entirely outside", { 500, 500, 10, 10 }, { 199, 99, 1, 1 } },
        { "half pixels round away from zero", { 2.5, 3.5, 10, 10 }, { 3, 4, 10, 10 } },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        AnnotationSession s = AnnotationTest::session();
        s.setCrop(row.rect);
        EXPECT_EQ(s.crop(), row.expected);
        EXPECT_TRUE(s.hasChanges());
    }
}

TEST(AnnotationSession, MoveCrop)
{
    struct Row
    {
        const char *name;
        QPointF offset;
        QRectF expected;
    };
    // The offset is rounded to whole pixels and the crop keeps its size. With a width of 100 in a
    // picture of 200 the left edge can go no further than 100.
    const Row rows[] = {
        { "0.4 rounds to nothing", { 0.4, 0 }, { 20, 20, 100, 50 } },
        { "0.5 moves one pixel", { 0.5, 0 }, { 21, 20, 100, 50 } },
        { "kept inside on the right", { 500, 0 }, { 100, 20, 100, 50 } },
        { "kept inside on the top", { 0, -500 }, { 20, 0, 100, 50 } },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        AnnotationSession s = AnnotationTest::session();
        s.setCrop(QRectF(20, 20, 100, 50));
        s.moveCrop(row.offset);
        EXPECT_EQ(s.crop(), row.expected);
    }
}

TEST(AnnotationSession, ChooseTool)
{
    AnnotationSession s = populated();
    s.select(QPointF(50, 20), 2);
    s.chooseTool(AnnotationTool::Rectangle);
    // Changing between drawing tools keeps the selection; the Crop tool drops it.
    EXPECT_EQ(s.selection(), 0);
    s.chooseTool(AnnotationTool::Crop);
    EXPECT_FALSE(s.selection());

    s.chooseTool(AnnotationTool::Text);
    s.place(QPointF(60, 60));
    s.setText(QStringLiteral("x"));
    // Choosing the current tool again still ends the edit.
    s.chooseTool(AnnotationTool::Text);
    EXPECT_FALSE(s.editing());
    // The three marks of populated() and the "x", which was kept because it was not empty when the
    // edit ended.
    EXPECT_EQ(s.annotations().size(), 4);
}

TEST(AnnotationSession, HasChanges)
{
    AnnotationSession s = withTool(AnnotationTest::session(), AnnotationTool::Text);
    s.place(QPointF(10, 10));
    EXPECT_FALSE(s.hasChanges());
    // Typed text counts as a change at once, before the edit ends, and stops counting when the
    // text is emptied again.
    s.setText(QStringLiteral("a"));
    EXPECT_TRUE(s.hasChanges());
    s.setText(QString());
    EXPECT_FALSE(s.hasChanges());
    s.endEditing();
    // One column less than the whole picture is enough to count as a change, and undo brings the
    // full crop back.
    s.setCrop(QRectF(0, 0, 199, 100));
    EXPECT_TRUE(s.hasChanges());
    s.undo();
    EXPECT_FALSE(s.hasChanges());
    EXPECT_FALSE(s.hasPixelatedAreas());
    s.chooseTool(AnnotationTool::Pixelate);
    s.place(QPointF(1, 1), QPointF(5, 5));
    EXPECT_TRUE(s.hasPixelatedAreas());
}

TEST(AnnotationSession, ChangesReportWhatMoved)
{
    AnnotationSession s = populated();
    AnnotationSession::Change change = s.select(QPointF(50, 20), 2);
    // Selecting reports only the selection; the annotations are untouched and no step is recorded.
    EXPECT_EQ(change.parts, AnnotationSession::Change::Parts(Part::Selection));

    // Arrow (20, 20)-(80, 20), stroke 4: the head reaches 2.75 × 4 + 1 = 12 off the line.
    change = s.moveSelection(QPointF(0, 50));
    EXPECT_TRUE(change.has(Part::Annotations));
    EXPECT_TRUE(change.has(Part::Selection));
    // The area covers the place left as well as the place reached. Across, it runs from 20 - 12 =
    // 8 to 80 + 12 = 92; down, from 20 - 12 = 8 to 70 + 12 = 82, which makes 84 × 74.
    EXPECT_EQ(change.dirtyRect, QRectF(8, 8, 84, 74));

    // With a selection, a new colour changes both the style for later marks and the selected
    // arrow, so both parts are reported.
    change = s.setColor(AnnotationColors::blue());
    EXPECT_TRUE(change.has(Part::Style));
    EXPECT_TRUE(change.has(Part::Annotations));

    change = s.setCrop(QRectF(10, 10, 50, 50));
    EXPECT_TRUE(change.has(Part::Crop));
    // The whole picture has to be repainted, not just the area inside the new crop.
    EXPECT_EQ(change.dirtyRect, QRectF(0, 0, 200, 100));

    change = s.chooseTool(AnnotationTool::Pixelate);
    EXPECT_EQ(change.parts, AnnotationSession::Change::Parts(Part::Tool));
    EXPECT_TRUE(change.dirtyRect.isNull());

    EXPECT_TRUE(s.setCrop(QRectF(10, 10, 50, 50)).isEmpty());

    AnnotationSession fresh = AnnotationTest::session();
    // The first step makes undo possible, which is reported as History. The second leaves it
    // possible, so that part is absent even though a step was recorded.
    change = fresh.place(QPointF(1, 1), QPointF(2, 2));
    EXPECT_TRUE(change.has(Part::History));
    change = fresh.place(QPointF(1, 1), QPointF(3, 3));
    EXPECT_FALSE(change.has(Part::History));
}

TEST(AnnotationSession, CopiesAreIndependent)
{
    AnnotationSession s = populated();
    // Copied before the deletion: the copy has to keep all three annotations while the original
    // loses one.
    const AnnotationSession copy = s;
    s.select(QPointF(50, 20), 2);
    s.deleteSelection();
    EXPECT_EQ(copy.annotations().size(), 3);
    EXPECT_EQ(s.annotations().size(), 2);
}

}
