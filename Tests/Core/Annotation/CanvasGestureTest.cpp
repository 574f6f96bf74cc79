/*
 * Drives CanvasGesture with scripted presses, drags and releases on a session over a 200 × 100
 * picture, then checks the crop, marks, selection, edit state and cursor that result. Sessions
 * come from withTool(), and run() turns lists of Step values into gesture calls. An unfinished
 * drag lives only in the gesture: applied() shows the session as it would look with the drag
 * carried out, and the release writes that result to the session itself. Positions are picture
 * pixels, while thresholds, grab tolerances and the minimum crop size are points, so the scale
 * decides how many pixels they span.
 */
#include "AnnotationTestSupport.h"

#include "CanvasGesture.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using Kind = Annotation::Kind;
using Mouse = CanvasGesture::Mouse;
using Cursor = CanvasGesture::Cursor;
using Shape = Cursor::Shape;
using Corner = CanvasGesture::Corner;

// One input of the canvas.
struct Step
{
    enum Type { Down, Drag, Up, TextField, Cancel } type;
    QPointF at;
    // Position of this press in its click sequence: 2 is the second press of a double-click, 3 the
    // one after it. It decides whether a press opens a text edit, and whether it ends a running
    // one.
    int clicks = 1;
    // Points per picture pixel. The 4-point drag threshold is 4 pixels at scale 1 but 2 pixels at
    // scale 2.
    double scale = 1;
};

// The second argument is the click count here but the scale in drag() and up(), so a press at
// scale 2 needs both: down(p, 1, 2).
Step down(QPointF at, int clicks = 1, double scale = 1)
{
    return { Step::Down, at, clicks, scale };
}
// The scale is not carried over from the press, so a row at another scale has to repeat it on
// every step.
Step drag(QPointF at, double scale = 1)
{
    return { Step::Drag, at, 1, scale };
}
Step up(QPointF at, double scale = 1)
{
    return { Step::Up, at, 1, scale };
}
// Only the click count matters: the gesture is told that the text field was pressed, not where.
Step textField(int clicks)
{
    return { Step::TextField, {}, clicks, 1 };
}
Step cancel()
{
    return { Step::Cancel, {}, 1, 1 };
}

// Feeds the steps in order and keeps no state of its own, so a test can stop in mid-drag, check,
// and continue with another call on the same gesture and session. Return values are dropped;
// ReleaseReportsTheSessionChange calls the gesture directly to see them.
void run(CanvasGesture &gesture, AnnotationSession &session, const QList<Step> &steps)
{
    for (const Step &step : steps) {
        // Mouse takes the scale before the click count, the reverse of Step.
        const Mouse mouse { step.at, step.scale, step.clicks };
        switch (step.type) {
        case Step::Down:
            gesture.mouseDown(mouse, session);
            break;
        case Step::Drag:
            gesture.mouseDragged(mouse, session);
            break;
        case Step::Up:
            gesture.mouseUp(mouse, session);
            break;
        case Step::TextField:
            gesture.textFieldMouseDown(step.clicks);
            break;
        case Step::Cancel:
            gesture.cancel();
            break;
        }
    }
}

// Builds the default session and leaves the given tool chosen. The prepare step may choose other
// tools to place its marks, which is why the tool under test is chosen after it.
AnnotationSession withTool(AnnotationTool tool, std::function<void(AnnotationSession &)> prepare = {})
{
    AnnotationSession s = AnnotationTest::session();
    if (prepare)
        prepare(s);
    s.chooseTool(tool);
    return s;
}

// Passed to withTool() as its prepare step. It goes through setCrop() directly, so the starting
// crop does not depend on the gesture being tested.
void cropTo(AnnotationSession &s, QRectF crop)
{
    s.setCrop(crop);
}

// A text "hello" at (20, 20) (box 66 × 28) and an arrow (100, 50)-(180, 50); nothing selected.
void textAndArrow(AnnotationSession &s)
{
    // The order of placing fixes the indexes used by the tests: the text is annotation 0 and the
    // arrow is annotation 1.
    s.chooseTool(AnnotationTool::Text);
    s.place(QPointF(20, 20));
    s.setText(QStringLiteral("hello"));
    s.chooseTool(AnnotationTool::Arrow);
    s.place(QPointF(100, 50), QPointF(180, 50));
    // A point far from both marks clears the selection, so a selection seen later must come from
    // the test's own steps.
    s.select(QPointF(-100, -100), 0);
}

// Checks which edges a press grabs, where a drag takes them and when a drag counts, each from its
// own starting crop.
TEST(CanvasGesture, CropDrags)
{
    struct Row
    {
        const char *name;
        QRectF crop;
        QList<Step> steps;
        // The crop after the last step. The release point differs from the last drag point in some
        // rows to show that the last drag decides.
        QRectF expected;
    };
    // Grabbed edges jump to the pointer instead of keeping their offset: pressing at (5, 5) and
    // dragging to (50, 30) puts the corner at (50, 30). The minimum size limits the dragged edge
    // and leaves the opposite one alone. In the narrow crop from 100 to 110, dragging left to 90
    // would leave 20 pixels, so the left edge goes on to 110 - 24 = 86. At scale 2 the same 24
    // points are 12 pixels, so the left edge stops at 200 - 12 = 188.
    const Row rows[] = {
        { "a corner grabs both of its edges", { 0, 0, 200, 100 },
            { down({ 5, 5 }), drag({ 50, 30 }), up({ 70, 70 }) }, { 50, 30, 150, 70 } },
        { "the bottom-right corner", { 20, 20, 100, 50 },
            { down({ 126, 76 }), drag({ 150, 90 }), up({ 150, 90 }) }, { 20, 20, 130, 70 } },
        { "one edge: the other edges stay", { 20, 20, 100, 50 },
            { down({ 70, 13 }), drag({ 80, 5 }), up({ 80, 5 }) }, { 20, 5, 100, 65 } },
        { "a narrow crop grabs left, not right", { 100, 0, 10, 100 },
            { down({ 105, 50 }), drag({ 90, 50 }), up({ 90, 50 }) }, { 86, 0, 24, 100 } },
        { "a short crop grabs top, not bottom", { 0, 40, 200, 10 },
            { down({ 100, 45 }), drag({ 100, 60 }), up({ 100, 60 }) }, { 0, 26, 200, 24 } },
        { "left past right stops 24 short", { 0, 0, 200, 100 },
            { down({ 0, 50 }), drag({ 300, 50 }), up({ 300, 50 }) }, { 176, 0, 24, 100 } },
        { "the minimum is in points: 12 pixels at scale 2", { 0, 0, 200, 100 },
            { down({ 0, 50 }, 1, 2), drag({ 300, 50 }, 2), up({ 300, 50 }, 2) }, { 188, 0, 12, 100 } },
        { "right leftward stops 24 right of left", { 0, 0, 200, 100 },
            { down({ 200, 50 }), drag({ -50, 50 }), up({ -50, 50 }) }, { 0, 0, 24, 100 } },
        { "an edge drag has no threshold", { 20, 20, 100, 50 },
            { down({ 20, 40 }), drag({ 21, 40 }), up({ 21, 40 }) }, { 21, 20, 99, 50 } },
        { "fitted into the picture when applied", { 20, 20, 100, 50 },
            { down({ 20, 40 }), drag({ -30, 40 }), up({ -30, 40 }) }, { 0, 20, 120, 50 } },
        { "moving the whole crop", { 50, 25, 100, 50 },
            { down({ 100, 50 }), drag({ 110, 55 }), up({ 0, 0 }) }, { 60, 30, 100, 50 } },
        { "moving by 3.9 points does nothing", { 50, 25, 100, 50 },
            { down({ 100, 50 }), drag({ 103.9, 50 }), up({ 103.9, 50 }) }, { 50, 25, 100, 50 } },
        { "moving by 4 points counts", { 50, 25, 100, 50 },
            { down({ 100, 50 }), drag({ 104, 50 }), up({ 104, 50 }) }, { 54, 25, 100, 50 } },
        { "a press outside the crop does nothing", { 50, 25, 100, 50 },
            { down({ 10, 10 }), drag({ 40, 40 }), up({ 40, 40 }) }, { 50, 25, 100, 50 } },
        { "cancel drops the drag", { 0, 0, 200, 100 },
            { down({ 5, 5 }), drag({ 50, 30 }), cancel(), up({ 50, 30 }) }, { 0, 0, 200, 100 } },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        AnnotationSession s
            = withTool(AnnotationTool::Crop, [&](AnnotationSession &x) { cropTo(x, row.crop); });
        CanvasGesture gesture;
        run(gesture, s, row.steps);
        EXPECT_EQ(s.crop(), row.expected);
        // Holds for the ignored press and the cancelled drag too: no row may leave a drag behind.
        EXPECT_FALSE(gesture.isInProgress());
    }
}

// Checks that the crop changes in the session only on release, however many drag steps came
// before.
TEST(CanvasGesture, CropDragIsOneUndoStepAndLeavesTheSessionAloneMeanwhile)
{
    AnnotationSession s = withTool(AnnotationTool::Crop);
    CanvasGesture gesture;
    // Two drag steps, so that a version storing each step would show up as extra undo steps below.
    run(gesture, s, { down({ 0, 0 }), drag({ 20, 20 }), drag({ 30, 40 }) });
    EXPECT_TRUE(gesture.isInProgress());
    EXPECT_EQ(s.crop(), QRectF(0, 0, 200, 100));
    // The last drag point wins: the left edge at 30 leaves 200 - 30 = 170 wide, the top at 40
    // leaves 60 high.
    EXPECT_EQ(gesture.applied(s).crop(), QRectF(30, 40, 170, 60));
    // Asking for the preview must not end the drag.
    EXPECT_TRUE(gesture.isInProgress());
    run(gesture, s, { up({ 30, 40 }) });
    EXPECT_EQ(s.crop(), QRectF(30, 40, 170, 60));
    s.undo();
    EXPECT_EQ(s.crop(), QRectF(0, 0, 200, 100));
    // One undo empties the history. This also relies on withTool() getting no prepare step here,
    // since a crop set beforehand could be undone as well.
    EXPECT_FALSE(s.canUndo());
}

// Checks what a click and a drag create with each placing tool. A click makes only counters and
// text boxes; the other kinds need a drag of at least 4 points.
TEST(CanvasGesture, Placing)
{
    struct Row
    {
        const char *name;
        AnnotationTool tool;
        QList<Step> steps;
        QList<Annotation> expected;
        // Index of the text being edited afterwards. A new text box is the only mark in its row,
        // hence 0.
        std::optional<int> editing;
    };
    const auto red = AnnotationColors::red();
    const auto medium = AnnotationSize::Medium;
    // The text is empty because a freshly opened box has none yet and the other kinds carry none.
    const auto a = [&](Kind kind, QPointF start, QPointF end) {
        return Annotation { kind, start, end, red, medium, QString() };
    };
    // The press at x = 200 shows that the right border does not count as inside the picture for a
    // press, although a dragged end may be clamped onto it, as (300, -40) becomes (200, 0). In the
    // last row the second press starts from nothing, so its release is a plain click and the arrow
    // tool places no mark.
    const Row rows[] = {
        { "click with the arrow tool places nothing", AnnotationTool::Arrow,
            { down({ 50, 50 }), up({ 50, 50 }) }, {}, std::nullopt },
        { "click with the rectangle tool", AnnotationTool::Rectangle, { down({ 50, 50 }), up({ 50, 50 }) },
            {}, std::nullopt },
        { "click with the highlighter", AnnotationTool::Highlighter, { down({ 50, 50 }), up({ 50, 50 }) }, {},
            std::nullopt },
        { "click with the pixelate tool", AnnotationTool::Pixelate, { down({ 50, 50 }), up({ 50, 50 }) }, {},
            std::nullopt },
        { "click places a counter", AnnotationTool::Counter, { down({ 50, 50 }), up({ 50, 50 }) },
            { a(Kind::Counter, { 50, 50 }, { 50, 50 }) }, std::nullopt },
        { "click opens an empty text box", AnnotationTool::Text, { down({ 50, 50 }), up({ 50, 50 }) },
            { a(Kind::Text, { 50, 50 }, { 50, 50 }) }, 0 },
        { "a drag of 3.9 points places nothing", AnnotationTool::Arrow,
            { down({ 50, 50 }), drag({ 53.9, 50 }), up({ 53.9, 50 }) }, {}, std::nullopt },
        { "a drag of 4 points places", AnnotationTool::Arrow,
            { down({ 50, 50 }), drag({ 50, 54 }), up({ 50, 54 }) },
            { a(Kind::Arrow, { 50, 50 }, { 50, 54 }) }, std::nullopt },
        { "4 points are 2 pixels at scale 2", AnnotationTool::Rectangle,
            { down({ 50, 50 }, 1, 2), drag({ 52, 50 }, 2), up({ 52, 50 }, 2) },
            { a(Kind::Rectangle, { 50, 50 }, { 52, 50 }) }, std::nullopt },
        { "the release point is not used", AnnotationTool::Highlighter,
            { down({ 10, 10 }), drag({ 60, 40 }), up({ 90, 90 }) },
            { a(Kind::Highlight, { 10, 10 }, { 60, 40 }) }, std::nullopt },
        { "the end is clamped into the picture", AnnotationTool::Pixelate,
            { down({ 150, 50 }), drag({ 300, -40 }), up({ 300, -40 }) },
            { a(Kind::Pixelate, { 150, 50 }, { 200, 0 }) }, std::nullopt },
        { "a counter lands where the button is released", AnnotationTool::Counter,
            { down({ 50, 50 }), drag({ 80, 60 }), up({ 80, 60 }) },
            { a(Kind::Counter, { 80, 60 }, { 80, 60 }) }, std::nullopt },
        { "a text box stays at the press point", AnnotationTool::Text,
            { down({ 50, 50 }), drag({ 80, 60 }), up({ 80, 60 }) }, { a(Kind::Text, { 50, 50 }, { 50, 50 }) },
            0 },
        { "a press outside the picture does nothing", AnnotationTool::Arrow,
            { down({ 200, 50 }), drag({ 150, 50 }), up({ 150, 50 }) }, {}, std::nullopt },
        { "a new press drops the old drag", AnnotationTool::Arrow,
            { down({ 10, 10 }), drag({ 90, 90 }), down({ 20, 20 }), up({ 20, 20 }) }, {}, std::nullopt },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        AnnotationSession s = withTool(row.tool);
        CanvasGesture gesture;
        run(gesture, s, row.steps);
        // Compares the whole list, so a surplus mark fails the row as well as a wrong one.
        EXPECT_EQ(s.annotations(), row.expected);
        EXPECT_EQ(s.editing(), row.editing);
    }
}

// Checks that applied() shows the mark before it exists in the session, and that a counter follows
// the pointer while a text box stays at the press point.
TEST(CanvasGesture, PreviewDuringPlacement)
{
    AnnotationSession s = withTool(AnnotationTool::Counter);
    CanvasGesture gesture;
    run(gesture, s, { down({ 50, 50 }), drag({ 70, 40 }) });
    EXPECT_TRUE(s.annotations().isEmpty());
    EXPECT_EQ(gesture.applied(s).annotations().at(0).start, QPointF(70, 40));
    run(gesture, s, { drag({ 90, 45 }) });
    EXPECT_EQ(gesture.applied(s).annotations().at(0).start, QPointF(90, 45));

    s.chooseTool(AnnotationTool::Text);
    // The counter drag was never released. This press replaces it, so the text box is the only
    // mark in the preview and has index 0.
    run(gesture, s, { down({ 50, 50 }), drag({ 70, 40 }) });
    EXPECT_EQ(gesture.applied(s).annotations().at(0).start, QPointF(50, 50));
}

// Checks moving the whole arrow and dragging its end handle. Rows that use the handle first click
// the arrow to select it.
TEST(CanvasGesture, MovingAndReshaping)
{
    struct Row
    {
        const char *name;
        QList<Step> steps;
        QPointF expectedStart;
        QPointF expectedEnd;
    };
    // The arrow (100, 50)-(180, 50) of textAndArrow().
    const Row rows[] = {
        { "a drag on the arrow moves it", { down({ 140, 50 }), drag({ 150, 60 }), up({ 150, 60 }) },
            { 110, 60 }, { 190, 60 } },
        { "a move of 3.9 points does nothing", { down({ 140, 50 }), drag({ 140, 53.9 }), up({ 140, 53.9 }) },
            { 100, 50 }, { 180, 50 } },
        { "the moved end point is clamped into the picture while dragging",
            { down({ 140, 50 }), drag({ 140, 500 }), up({ 140, 500 }) }, { 100, 100 }, { 180, 100 } },
        { "a handle keeps its offset from the pointer",
            { down({ 140, 50 }), up({ 140, 50 }), down({ 178, 52 }), drag({ 150, 82 }), up({ 150, 82 }) },
            { 100, 50 }, { 152, 80 } },
        { "a handle is clamped into the picture when applied",
            { down({ 140, 50 }), up({ 140, 50 }), down({ 180, 50 }), drag({ 300, -20 }), up({ 300, -20 }) },
            { 100, 50 }, { 200, 0 } },
        { "a reshape of 3.9 points does nothing",
            { down({ 140, 50 }), up({ 140, 50 }), down({ 180, 50 }), drag({ 183.9, 50 }), up({ 183.9, 50 }) },
            { 100, 50 }, { 180, 50 } },
        { "a double-click on an arrow is two single presses",
            { down({ 140, 50 }), up({ 140, 50 }), down({ 140, 50 }, 2), drag({ 140, 60 }), up({ 140, 60 }) },
            { 100, 60 }, { 180, 60 } },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        AnnotationSession s = withTool(AnnotationTool::Arrow, textAndArrow);
        CanvasGesture gesture;
        run(gesture, s, row.steps);
        EXPECT_EQ(s.annotations().at(1).start, row.expectedStart);
        EXPECT_EQ(s.annotations().at(1).end, row.expectedEnd);
        // Nothing was selected at the start, so the press itself must have selected the arrow.
        EXPECT_EQ(s.selection(), 1);
        // The arrow tool is active, so a press that missed the mark would have started a new arrow
        // instead.
        EXPECT_EQ(s.annotations().size(), 2);
    }
}

// A press outside the picture normally does nothing, but a handle of the selected mark lying there
// must stay reachable.
TEST(CanvasGesture, HandleOutsideThePictureCanBeGrabbed)
{
    AnnotationSession s = withTool(AnnotationTool::Arrow, textAndArrow);
    s.select(QPointF(140, 50), 1);
    // Puts the end 50 pixels beyond the right border of the 200 pixel wide picture.
    s.reshapeSelection(AnnotationHandle::End, QPointF(250, 50));
    CanvasGesture gesture;
    run(gesture, s, { down({ 252, 52 }), drag({ 300, 60 }) });
    EXPECT_TRUE(gesture.isInProgress());
    // The press at (252, 52) is (2, 2) away from the handle, so the pointer at (300, 60) asks for
    // (298, 58), and x is then clamped to 200.
    EXPECT_EQ(gesture.applied(s).annotations().at(1).end, QPointF(200, 58));
    run(gesture, s, { up({ 300, 60 }) });
    EXPECT_EQ(s.annotations().at(1).end, QPointF(200, 58));
}

TEST(CanvasGesture, PressOutsideThePictureKeepsTheSelection)
{
    AnnotationSession s = withTool(AnnotationTool::Arrow, textAndArrow);
    s.select(QPointF(140, 50), 1);
    CanvasGesture gesture;
    // y = 120 lies below the picture, which is 100 high.
    run(gesture, s, { down({ 140, 120 }) });
    EXPECT_EQ(s.selection(), 1);
    EXPECT_FALSE(gesture.isInProgress());
    // Inside the picture on nothing, the selection is cleared and a placement starts.
    run(gesture, s, { down({ 140, 90 }) });
    EXPECT_FALSE(s.selection());
    EXPECT_TRUE(gesture.isInProgress());
}

// Follows one text through a click, a double-click, a third press and the end of the edit. The
// steps build on each other, so their order matters.
TEST(CanvasGesture, DoubleClickEditsAText)
{
    AnnotationSession s = withTool(AnnotationTool::Arrow, textAndArrow);
    CanvasGesture gesture;
    run(gesture, s, { down({ 30, 30 }) });
    EXPECT_EQ(s.selection(), 0);
    EXPECT_TRUE(gesture.isInProgress()); // a move that does not move it
    run(gesture, s, { up({ 30, 30 }) });
    EXPECT_EQ(s.annotations().at(0).start, QPointF(20, 20));
    // A move carried out and then taken back by undo would leave something to redo.
    EXPECT_FALSE(s.canRedo());

    // The edit opens on the press, not the release, and no drag starts, so the following release
    // has nothing to finish.
    run(gesture, s, { down({ 30, 30 }, 2) });
    EXPECT_EQ(s.editing(), 0);
    EXPECT_FALSE(gesture.isInProgress());
    run(gesture, s, { up({ 30, 30 }) });

    // A third press of the same click sequence leaves the edit running, even on another mark.
    run(gesture, s, { down({ 140, 50 }, 3), up({ 140, 50 }) });
    EXPECT_EQ(s.editing(), 0);
    EXPECT_EQ(s.selection(), 0);

    // After a single click in the text field, any canvas press ends the edit, and only that.
    run(gesture, s, { textField(1), down({ 140, 50 }, 2), up({ 140, 50 }) });
    // The single click in the field began a new sequence, so this press no longer belongs to the
    // double-click that opened the edit, although its count is 2. The edit ends, but the arrow
    // under the pointer is neither selected nor moved.
    EXPECT_FALSE(s.editing());
    EXPECT_EQ(s.selection(), 0);
    EXPECT_EQ(s.annotations().at(1).start, QPointF(100, 50));
}

// The second press of a double-click may already land in the text field that the edit opened.
// Reporting it there must not make the third press on the canvas end the edit; a press with count
// 1 starts a new sequence and does.
TEST(CanvasGesture, TextFieldDoubleClickKeepsTheClickSequence)
{
    AnnotationSession s = withTool(AnnotationTool::Arrow, textAndArrow);
    CanvasGesture gesture;
    run(gesture, s,
        { down({ 30, 30 }), up({ 30, 30 }), down({ 30, 30 }, 2), up({ 30, 30 }), textField(2),
            down({ 30, 30 }, 3) });
    EXPECT_EQ(s.editing(), 0);
    run(gesture, s, { down({ 30, 30 }, 1) });
    EXPECT_FALSE(s.editing());
}

TEST(CanvasGesture, NewTextBoxRemembersItsClick)
{
    // The release that opens a text box records its press's click count, so a second press of
    // the same double-click does not end the new edit.
    AnnotationSession s = withTool(AnnotationTool::Text);
    CanvasGesture gesture;
    run(gesture, s, { down({ 50, 50 }), up({ 50, 50 }), down({ 50, 50 }, 2) });
    EXPECT_EQ(s.editing(), 0);
    run(gesture, s, { down({ 90, 50 }, 1) });
    EXPECT_FALSE(s.editing());
    // The text box was still empty, so ending the edit removes it. The ending press places no new
    // box either, although the text tool is active.
    EXPECT_TRUE(s.annotations().isEmpty());
}

// Checks the cursor while hovering, with no drag running. The grab band reaches 8 points to either
// side of an edge, inclusive: (128, 12) is 8 from the right and top edges and hits the corner,
// while (129, 12) misses. At scale 2 the band is 4 pixels, so y = 16 still grabs the top edge at
// 20 and y = 15 does not.
TEST(CanvasGesture, Cursor)
{
    struct Row
    {
        const char *name;
        AnnotationTool tool;
        QPointF at;
        double scale;
        // Empty when the gesture asks for no particular cursor.
        std::optional<Cursor> expected;
    };
    // Crop (20, 20, 100, 50) for every row.
    const Row rows[] = {
        { "top-left corner", AnnotationTool::Crop, { 14, 26 }, 1, Cursor::frameResize(Corner::TopLeft) },
        { "top-right corner", AnnotationTool::Crop, { 128, 12 }, 1, Cursor::frameResize(Corner::TopRight) },
        { "bottom-left corner", AnnotationTool::Crop, { 20, 70 }, 1,
            Cursor::frameResize(Corner::BottomLeft) },
        { "bottom-right corner", AnnotationTool::Crop, { 125, 75 }, 1,
            Cursor::frameResize(Corner::BottomRight) },
        { "left edge", AnnotationTool::Crop, { 25, 45 }, 1, Cursor::of(Shape::ResizeLeftRight) },
        { "right edge", AnnotationTool::Crop, { 120, 45 }, 1, Cursor::of(Shape::ResizeLeftRight) },
        { "bottom edge", AnnotationTool::Crop, { 70, 78 }, 1, Cursor::of(Shape::ResizeUpDown) },
        { "beyond the band of the top edge", AnnotationTool::Crop, { 129, 12 }, 1, Cursor::of(Shape::Arrow) },
        { "tolerance is in points: 4 pixels at scale 2", AnnotationTool::Crop, { 70, 15 }, 2,
            Cursor::of(Shape::Arrow) },
        { "at scale 2 within 4 pixels", AnnotationTool::Crop, { 70, 16 }, 2,
            Cursor::of(Shape::ResizeUpDown) },
        { "inside", AnnotationTool::Crop, { 70, 45 }, 1, Cursor::of(Shape::OpenHand) },
        { "outside", AnnotationTool::Crop, { 170, 45 }, 1, Cursor::of(Shape::Arrow) },
        { "any other tool asks for none", AnnotationTool::Rectangle, { 20, 20 }, 1, std::nullopt },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const AnnotationSession s
            = withTool(row.tool, [](AnnotationSession &x) { cropTo(x, QRectF(20, 20, 100, 50)); });
        const CanvasGesture gesture;
        EXPECT_EQ(gesture.cursor(Mouse { row.at, row.scale, 1 }, s), row.expected);
    }
}

TEST(CanvasGesture, CursorDuringDrags)
{
    AnnotationSession s = withTool(AnnotationTool::Crop, [](AnnotationSession &x) {
        cropTo(x, { 20, 20, 100, 50 });
    });
    CanvasGesture gesture;
    run(gesture, s, { down({ 70, 45 }) });
    // The closed hand stays although the pointer has left the crop: the running move decides, not
    // the position.
    EXPECT_EQ(gesture.cursor(Mouse { { 170, 90 }, 1, 1 }, s), Cursor::of(Shape::ClosedHand));
    run(gesture, s, { up({ 70, 45 }), down({ 20, 45 }) });
    // An edge drag asks for no cursor. Once it is cancelled, the same position gives the hover
    // cursor again.
    EXPECT_EQ(gesture.cursor(Mouse { { 20, 45 }, 1, 1 }, s), std::nullopt);
    gesture.cancel();
    EXPECT_EQ(gesture.cursor(Mouse { { 20, 45 }, 1, 1 }, s), Cursor::of(Shape::ResizeLeftRight));
}

// Checks the return values that tell the caller what to redraw: the press and the release report
// session changes, a drag reports whether the preview changed.
TEST(CanvasGesture, ReleaseReportsTheSessionChange)
{
    AnnotationSession s = withTool(AnnotationTool::Arrow);
    CanvasGesture gesture;
    EXPECT_TRUE(gesture.mouseDown(Mouse { { 10, 10 }, 1, 1 }, s).isEmpty());
    EXPECT_TRUE(gesture.mouseDragged(Mouse { { 40, 10 }, 1, 1 }, s));
    // The pointer has not moved since the last call, so nothing changed.
    EXPECT_FALSE(gesture.mouseDragged(Mouse { { 40, 10 }, 1, 1 }, s));
    const AnnotationSession::Change change = gesture.mouseUp(Mouse { { 40, 10 }, 1, 1 }, s);
    EXPECT_TRUE(change.has(AnnotationSession::Change::Part::Annotations));
    EXPECT_TRUE(change.dirtyRect.contains(QPointF(40, 10)));
    // The release ended the gesture, so further movement has nothing to drag.
    EXPECT_FALSE(gesture.mouseDragged(Mouse { { 50, 10 }, 1, 1 }, s));
}

}
