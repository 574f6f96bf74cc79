#include "EditorTestSupport.h"

#include <gtest/gtest.h>
#include <vector>

using namespace EditorTest;
using Event = EditorLifecycle::Event;
using Outcome = EditorLifecycle::Outcome;
using Outcomes = QList<Outcome>;

namespace {

// By habit of the table, A is the picture opened first and B and C are the ones that come over it.
// State compares their ids to tell which one is shown.
const ClipItem clipA = pictureClip('A');
const ClipItem clipB = pictureClip('B');
const ClipItem clipC = pictureClip('C');
// Handed in as the result of a render and expected back in the commit outcome. A commit that
// carries clipA.content instead shows that the original file was reused.
const QString rendered = QStringLiteral("/pictures/rendered.png");
// The id a commit reports after a render. The close that follows a save must carry this id, where
// a close without saving carries the original's.
const QUuid added(QStringLiteral("11111111-2222-3333-4444-555555555555"));

// The word between curly double quotes, given by code point. It must be defined before copied,
// which is built from it: globals in one file are initialized in the order of their definitions.
const QString image = QChar(0x201C) + QStringLiteral("image") + QChar(0x201D);
const QString saved = QStringLiteral("Saved image");
const QString copied = QStringLiteral("Copied ") + image;
// Expected instead of a paste outcome when the session that asked for the paste has been replaced
// by the time its commit succeeds.
const QString copiedPressToPaste = copied + QStringLiteral(" — press Ctrl+V to paste");

// couldNot("save") gives "Couldn't save image". The rows pass the same words that
// EditorExits::verb returns for the exits, which the last test pins down.
QString couldNot(const char *verb)
{
    return QStringLiteral("Couldn't ") + QLatin1String(verb) + QStringLiteral(" image");
}

// One call of handle and the exact list it must return, order included. An empty list only says
// that nothing is asked of the caller; the event may still change the state, as an open does.
struct Step
{
    Event event;
    Outcomes expected;
};

// The lifecycle's state after the last step; no generation means closed.
struct State
{
    std::optional<int> generation;
    // The id of the picture the shown session was opened from, not of one waiting behind the
    // prompt.
    std::optional<QUuid> original;
    bool isConfirmingDiscard = false;
    // False while closed, while the prompt is up, and while a finish of the shown session is still
    // waiting for its render or commit. An unfinished one from a replaced session does not count.
    bool areExitsAllowed = false;
};

const State closed {};
// Pass false for the last argument when the steps end with a render or commit of this session
// still pending. After a failed one exits are allowed again, so the default applies.
State editing(int generation, const ClipItem &original, bool areExitsAllowed = true)
{
    return { generation, original.id, false, areExitsAllowed };
}
// Generation and original are those of the picture still on screen. Exits are barred until the
// prompt is answered, which is why false is fixed here.
State confirming(int generation, const ClipItem &original)
{
    return { generation, original.id, true, false };
}

// Lives in the unnamed namespace because the key tests define a different Row. With external
// linkage the two would break the one-definition rule if linked into one program.
struct Row
{
    const char *name;
    std::vector<Step> steps;
    // Compared once, after the last step. To pin down a state in the middle of a sequence, add a
    // row that ends there.
    State after;
};

// Keeps failure output to the row's name, since GoogleTest has no readable form of its own for
// this struct.
void PrintTo(const Row &row, std::ostream *os)
{
    *os << row.name;
}

// Generations count the pictures shown, starting at 1; one that only waits takes no number. With
// changes in A, opening B and then C and discarding shows C as generation 2, because C took B's
// place before B was shown. Counting goes on after a close: A opens as 1 and closes, then B opens
// as 2, so a late result numbered 1 does not match B.
std::vector<Row> rows()
{
    // For a late result this list means it is dropped. A finished render is dropped once its
    // session was closed or discarded to nothing, even if another picture opens afterwards. If a
    // picture took the session's place directly, the render is still committed and the result
    // announced by a toast. A failed render is reported even after a close, but only once, and
    // only if a finish was pending for that generation.
    const Outcomes none;
    // The flag in finish says whether the original file is still there. If it is and nothing
    // changed, the commit comes at once with clipA.content; otherwise a flatten comes first. An
    // empty text box being typed is no change. On success save gives toast then close, copy gives
    // dismiss then toast, and paste gives dismiss then paste. With a picture waiting, save and
    // copy give only the toast and that picture opens, while paste drops it.
    return {
        // Opening and replacing.
        { "FirstOpenIsGenerationOne", { { Event::open(clipA, freshSession()), none } }, editing(1, clipA) },
        { "OpenOverUnchangedReplacesIt",
            { { Event::open(clipA, freshSession()), none }, { Event::open(clipB, freshSession()), none } },
            editing(2, clipB) },
        { "OpenOverChangesAsksFirst",
            { { Event::open(clipA, changedSession()), none }, { Event::open(clipB, freshSession()), none } },
            confirming(1, clipA) },
        { "NewerPictureReplacesTheWaitingOne",
            { { Event::open(clipA, changedSession()), none }, { Event::open(clipB, freshSession()), none },
                { Event::open(clipC, freshSession()), none }, { Event::confirmDiscard(), none } },
            editing(2, clipC) },
        { "GenerationsAreNeverReused",
            { { Event::open(clipA, freshSession()), none }, { Event::close(), { Outcome::close(clipA.id) } },
                { Event::open(clipB, freshSession()), none } },
            editing(2, clipB) },
        { "EmptyTextBeingTypedIsNoChange",
            { { Event::open(clipA, typingSession()), none }, { Event::open(clipB, freshSession()), none } },
            editing(2, clipB) },

        // Closing and the discard prompt.
        { "CloseUnchanged",
            { { Event::open(clipA, freshSession()), none },
                { Event::close(), { Outcome::close(clipA.id) } } },
            closed },
        { "CloseWhileTypingAnEmptyText",
            { { Event::open(clipA, typingSession()), none },
                { Event::close(), { Outcome::close(clipA.id) } } },
            closed },
        { "CloseWithChangesAsks",
            { { Event::open(clipA, changedSession()), none }, { Event::close(), none } },
            confirming(1, clipA) },
        { "CloseWhileTypedTextAsks",
            { { Event::open(clipA, typingSession(QStringLiteral("ab"))), none }, { Event::close(), none } },
            confirming(1, clipA) },
        { "CloseAgainWhileAskingDoesNothing",
            { { Event::open(clipA, changedSession()), none }, { Event::close(), none },
                { Event::close(), none } },
            confirming(1, clipA) },
        { "DiscardWithNothingWaitingCloses",
            { { Event::open(clipA, changedSession()), none }, { Event::close(), none },
                { Event::confirmDiscard(), { Outcome::close(clipA.id) } } },
            closed },
        { "DiscardOpensTheWaitingPicture",
            { { Event::open(clipA, changedSession()), none }, { Event::open(clipB, freshSession()), none },
                { Event::confirmDiscard(), none } },
            editing(2, clipB) },
        { "KeepEditingDropsTheWaitingPicture",
            { { Event::open(clipA, changedSession()), none }, { Event::open(clipB, freshSession()), none },
                { Event::keepEditing(), none }, { Event::close(), none },
                { Event::confirmDiscard(), { Outcome::close(clipA.id) } } },
            closed },
        { "PromptAnswersWithoutPromptDoNothing",
            { { Event::open(clipA, changedSession()), none }, { Event::keepEditing(), none },
                { Event::confirmDiscard(), none } },
            editing(1, clipA) },
        { "EventsWhileClosedDoNothing",
            { { Event::close(), none }, { Event::finish(EditorExit::Save, true), none },
                { Event::keepEditing(), none }, { Event::confirmDiscard(), none } },
            closed },

        // Finishing.
        { "SaveChanged",
            { { Event::open(clipA, changedSession()), none },
                { Event::finish(EditorExit::Save, true), { Outcome::flatten(1) } },
                { Event::flattened(rendered, 1), { Outcome::commit(EditorExit::Save, rendered, clipA, 1) } },
                { Event::committed(added, 1), { Outcome::toast(saved), Outcome::close(added) } } },
            closed },
        { "SaveUnchangedReusesTheFile",
            { { Event::open(clipA, freshSession()), none },
                { Event::finish(EditorExit::Save, true),
                    { Outcome::commit(EditorExit::Save, clipA.content, clipA, 1) } },
                { Event::committed(clipA.id, 1), { Outcome::toast(saved), Outcome::close(clipA.id) } } },
            closed },
        { "SaveWhileTypingAnEmptyTextReusesTheFile",
            { { Event::open(clipA, typingSession()), none },
                { Event::finish(EditorExit::Save, true),
                    { Outcome::commit(EditorExit::Save, clipA.content, clipA, 1) } } },
            editing(1, clipA, false) },
        { "SaveUnchangedWithTheFileGoneRenders",
            { { Event::open(clipA, freshSession()), none },
                { Event::finish(EditorExit::Save, false), { Outcome::flatten(1) } } },
            editing(1, clipA, false) },
        { "CopyChanged",
            { { Event::open(clipA, changedSession()), none },
                { Event::finish(EditorExit::Copy, true), { Outcome::flatten(1) } },
                { Event::flattened(rendered, 1), { Outcome::commit(EditorExit::Copy, rendered, clipA, 1) } },
                { Event::committed(added, 1), { Outcome::dismiss(), Outcome::toast(copied) } } },
            closed },
        { "PasteChanged",
            { { Event::open(clipA, changedSession()), none },
                { Event::finish(EditorExit::Paste, true), { Outcome::flatten(1) } },
                { Event::flattened(rendered, 1), { Outcome::commit(EditorExit::Paste, rendered, clipA, 1) } },
                { Event::committed(added, 1), { Outcome::dismiss(), Outcome::paste(image) } } },
            closed },
        { "PasteDropsTheWaitingPicture",
            { { Event::open(clipA, changedSession()), none },
                { Event::finish(EditorExit::Paste, true), { Outcome::flatten(1) } },
                { Event::open(clipB, freshSession()), none },
                { Event::flattened(rendered, 1), { Outcome::commit(EditorExit::Paste, rendered, clipA, 1) } },
                { Event::committed(added, 1), { Outcome::dismiss(), Outcome::paste(image) } } },
            closed },
        { "CopyThenTheWaitingPictureOpens",
            { { Event::open(clipA, changedSession()), none },
                { Event::finish(EditorExit::Copy, true), { Outcome::flatten(1) } },
                { Event::open(clipB, freshSession()), none },
                { Event::flattened(rendered, 1), { Outcome::commit(EditorExit::Copy, rendered, clipA, 1) } },
                { Event::committed(added, 1), { Outcome::toast(copied) } } },
            editing(2, clipB) },
        { "SaveThenTheWaitingPictureOpens",
            { { Event::open(clipA, changedSession()), none },
                { Event::finish(EditorExit::Save, true), { Outcome::flatten(1) } },
                { Event::open(clipB, freshSession()), none },
                { Event::flattened(rendered, 1), { Outcome::commit(EditorExit::Save, rendered, clipA, 1) } },
                { Event::committed(added, 1), { Outcome::toast(saved) } } },
            editing(2, clipB) },
        { "SaveClosesEvenWhileAsking",
            { { Event::open(clipA, changedSession()), none },
                { Event::finish(EditorExit::Save, true), { Outcome::flatten(1) } }, { Event::close(), none },
                { Event::flattened(rendered, 1), { Outcome::commit(EditorExit::Save, rendered, clipA, 1) } },
                { Event::committed(added, 1), { Outcome::toast(saved), Outcome::close(added) } } },
            closed },

        // One finish at a time, and failures.
        { "SecondExitWhileInFlightDoesNothing",
            { { Event::open(clipA, changedSession()), none },
                { Event::finish(EditorExit::Save, true), { Outcome::flatten(1) } },
                { Event::finish(EditorExit::Copy, true), none } },
            editing(1, clipA, false) },
        { "ExitsWaitForTheCommit",
            { { Event::open(clipA, changedSession()), none },
                { Event::finish(EditorExit::Save, true), { Outcome::flatten(1) } },
                { Event::flattened(rendered, 1), { Outcome::commit(EditorExit::Save, rendered, clipA, 1) } },
                { Event::finish(EditorExit::Save, true), none } },
            editing(1, clipA, false) },
        { "FailedRenderToastsAndKeepsTheEditor",
            { { Event::open(clipA, changedSession()), none },
                { Event::finish(EditorExit::Save, true), { Outcome::flatten(1) } },
                { Event::flattened(std::nullopt, 1), { Outcome::toast(couldNot("save")) } } },
            editing(1, clipA) },
        { "FailedCommitToastsAndAllowsARetry",
            { { Event::open(clipA, changedSession()), none },
                { Event::finish(EditorExit::Copy, true), { Outcome::flatten(1) } },
                { Event::flattened(rendered, 1), { Outcome::commit(EditorExit::Copy, rendered, clipA, 1) } },
                { Event::commitFailed(1), { Outcome::toast(couldNot("copy")) } },
                { Event::finish(EditorExit::Paste, true), { Outcome::flatten(1) } } },
            editing(1, clipA, false) },
        { "FinishWhileAskingDoesNothing",
            { { Event::open(clipA, changedSession()), none }, { Event::close(), none },
                { Event::finish(EditorExit::Save, true), none } },
            confirming(1, clipA) },

        // Late results: the generation guard.
        { "ResultsWithoutAFinishAreIgnored",
            { { Event::open(clipA, changedSession()), none }, { Event::flattened(rendered, 1), none },
                { Event::committed(added, 1), none }, { Event::commitFailed(1), none },
                { Event::flattened(std::nullopt, 7), none } },
            editing(1, clipA) },
        { "RepeatedResultsAreIgnored",
            { { Event::open(clipA, changedSession()), none },
                { Event::finish(EditorExit::Copy, true), { Outcome::flatten(1) } },
                { Event::flattened(std::nullopt, 1), { Outcome::toast(couldNot("copy")) } },
                { Event::flattened(std::nullopt, 1), none }, { Event::commitFailed(1), none } },
            editing(1, clipA) },
        { "RenderOfAClosedSessionIsDropped",
            { { Event::open(clipA, freshSession()), none },
                { Event::finish(EditorExit::Copy, false), { Outcome::flatten(1) } },
                { Event::close(), { Outcome::close(clipA.id) } }, { Event::flattened(rendered, 1), none },
                { Event::committed(added, 1), none } },
            closed },
        { "FailedRenderOfAClosedSessionStillToasts",
            { { Event::open(clipA, freshSession()), none },
                { Event::finish(EditorExit::Paste, false), { Outcome::flatten(1) } },
                { Event::close(), { Outcome::close(clipA.id) } },
                { Event::flattened(std::nullopt, 1), { Outcome::toast(couldNot("paste")) } } },
            closed },
        { "RenderOfADiscardedSessionIsDropped",
            { { Event::open(clipA, changedSession()), none },
                { Event::finish(EditorExit::Save, true), { Outcome::flatten(1) } }, { Event::close(), none },
                { Event::confirmDiscard(), { Outcome::close(clipA.id) } },
                { Event::flattened(rendered, 1), none } },
            closed },
        { "RenderOfADiscardedSessionDroppedAfterANewOpen",
            { { Event::open(clipA, changedSession()), none },
                { Event::finish(EditorExit::Save, true), { Outcome::flatten(1) } }, { Event::close(), none },
                { Event::confirmDiscard(), { Outcome::close(clipA.id) } },
                { Event::open(clipB, freshSession()), none }, { Event::flattened(rendered, 1), none } },
            editing(2, clipB) },
        { "CommitOfAClosedSessionIsOnlyAnnounced",
            { { Event::open(clipA, changedSession()), none },
                { Event::finish(EditorExit::Save, true), { Outcome::flatten(1) } },
                { Event::flattened(rendered, 1), { Outcome::commit(EditorExit::Save, rendered, clipA, 1) } },
                { Event::close(), none }, { Event::confirmDiscard(), { Outcome::close(clipA.id) } },
                { Event::committed(added, 1), { Outcome::toast(saved) } } },
            closed },
        { "PasteOfAReplacedSessionIsNotMade",
            { { Event::open(clipA, changedSession()), none },
                { Event::finish(EditorExit::Paste, true), { Outcome::flatten(1) } },
                { Event::open(clipB, freshSession()), none }, { Event::confirmDiscard(), none },
                { Event::flattened(rendered, 1), { Outcome::commit(EditorExit::Paste, rendered, clipA, 1) } },
                { Event::committed(added, 1), { Outcome::toast(copiedPressToPaste) } } },
            editing(2, clipB) },
        { "CopyOfAReplacedSessionIsAnnounced",
            { { Event::open(clipA, changedSession()), none },
                { Event::finish(EditorExit::Copy, true), { Outcome::flatten(1) } },
                { Event::open(clipB, freshSession()), none }, { Event::confirmDiscard(), none },
                { Event::flattened(rendered, 1), { Outcome::commit(EditorExit::Copy, rendered, clipA, 1) } },
                { Event::committed(added, 1), { Outcome::toast(copied) } } },
            editing(2, clipB) },
        { "SaveOfAReplacedSessionIsAnnounced",
            { { Event::open(clipA, freshSession()), none },
                { Event::finish(EditorExit::Save, false), { Outcome::flatten(1) } },
                { Event::open(clipB, freshSession()), none },
                { Event::flattened(rendered, 1), { Outcome::commit(EditorExit::Save, rendered, clipA, 1) } },
                { Event::committed(added, 1), { Outcome::toast(saved) } } },
            editing(2, clipB) },
        { "FailedCommitOfAReplacedSessionToasts",
            { { Event::open(clipA, freshSession()), none },
                { Event::finish(EditorExit::Copy, false), { Outcome::flatten(1) } },
                { Event::open(clipB, freshSession()), none },
                { Event::flattened(rendered, 1), { Outcome::commit(EditorExit::Copy, rendered, clipA, 1) } },
                { Event::commitFailed(1), { Outcome::toast(couldNot("copy")) } } },
            editing(2, clipB) },
        { "NewSessionMayFinishWhileTheOldOneIsInFlight",
            { { Event::open(clipA, freshSession()), none },
                { Event::finish(EditorExit::Save, false), { Outcome::flatten(1) } },
                { Event::open(clipB, changedSession()), none },
                { Event::finish(EditorExit::Copy, true), { Outcome::flatten(2) } },
                { Event::flattened(rendered, 2), { Outcome::commit(EditorExit::Copy, rendered, clipB, 2) } },
                { Event::flattened(rendered, 1), { Outcome::commit(EditorExit::Save, rendered, clipA, 1) } },
                { Event::committed(added, 1), { Outcome::toast(saved) } } },
            editing(2, clipB, false) },
    };
}

// Carries the Row parameter and nothing else; each test makes its own lifecycle.
class LifecycleTransitions : public ::testing::TestWithParam<Row>
{
};

// A single lifecycle goes through all steps of a row, so each expected list depends on the events
// before it. The order of the steps is part of the test.
TEST_P(LifecycleTransitions, OutcomesAndState)
{
    const Row &row = GetParam();
    EditorLifecycle lifecycle;
    for (size_t i = 0; i < row.steps.size(); ++i) {
        // Counts from 1, so that "step 3" is the third event in the row. Without the trace a
        // failure would not tell which of the handle calls it came from.
        SCOPED_TRACE(::testing::Message() << "step " << i + 1);
        // Does not stop at a mismatch, so one wrong step can make later steps and the final state
        // fail as well. Start with the lowest step reported.
        EXPECT_EQ(lifecycle.handle(row.steps[i].event), row.steps[i].expected);
    }
    EXPECT_EQ(lifecycle.shownGeneration(), row.after.generation);
    // Ties the two ways of asking whether an editor is open: there must be a session exactly when
    // there is a generation.
    EXPECT_EQ(lifecycle.session() != nullptr, row.after.generation.has_value());
    const std::optional<ClipItem> original = lifecycle.original();
    // Only the id is compared. The explicit optional gives both branches a common type, since a
    // bare QUuid and nullopt have none.
    EXPECT_EQ(original ? std::optional<QUuid>(original->id) : std::nullopt, row.after.original);
    EXPECT_EQ(lifecycle.isConfirmingDiscard(), row.after.isConfirmingDiscard);
    EXPECT_EQ(lifecycle.areExitsAllowed(), row.after.areExitsAllowed);
}

// Row names end up in the test names, so two rows with the same name are refused by GoogleTest
// when it registers them.
INSTANTIATE_TEST_SUITE_P(EditorLifecycle, LifecycleTransitions, ::testing::ValuesIn(rows()),
    [](const auto &info) { return std::string(info.param.name); });

// Finishing, closing and replacing end the text being typed first, so the box is dropped or kept.
TEST(EditorLifecycle, FinishEndsTheTextEdit)
{
    // The typed "ab" has to survive as an annotation, since the picture is rendered after the edit
    // has ended.
    EditorLifecycle lifecycle;
    lifecycle.handle(Event::open(clipA, typingSession(QStringLiteral("ab"))));
    // The file is there, yet a flatten is expected: text in the box counts as a change, unlike an
    // empty box, which lets the original be reused.
    EXPECT_EQ(lifecycle.handle(Event::finish(EditorExit::Save, true)), Outcomes { Outcome::flatten(1) });
    // The session stays open until the commit succeeds, so it can still be read here. If it were
    // gone, the test must stop before the dereferences below.
    ASSERT_NE(lifecycle.session(), nullptr);
    EXPECT_FALSE(lifecycle.session()->editing().has_value());
    // Must hold before first() is called, which needs a list with at least one element.
    ASSERT_EQ(lifecycle.session()->annotations().size(), 1);
    EXPECT_EQ(lifecycle.session()->annotations().first().text, QStringLiteral("ab"));
}

// Goes through three states in which edit must not run its callback: no editor open, prompt up,
// drag running. All share one lifecycle, so each part builds on the tool and the arrow left by the
// part before.
TEST(EditorLifecycle, EditIsRefusedWhileAskingOrDragging)
{
    const auto chooseRectangle
        = [](AnnotationSession &session) { session.chooseTool(AnnotationTool::Rectangle); };

    EditorLifecycle lifecycle;
    bool ran = false;
    // There is no session to inspect yet, so a flag shows whether the callback was called.
    lifecycle.edit([&](AnnotationSession &) { ran = true; });
    EXPECT_FALSE(ran) << "no editor open";

    lifecycle.handle(Event::open(clipA, changedSession()));
    // An edit that is accepted, as a contrast. It also sets the tool that the last check expects
    // to find unchanged.
    lifecycle.edit(chooseRectangle);
    EXPECT_EQ(lifecycle.session()->tool(), AnnotationTool::Rectangle);

    lifecycle.handle(Event::close());
    ASSERT_TRUE(lifecycle.isConfirmingDiscard());
    // Had this undo run, the count below would be 0; had the next edit run, the color would be
    // blue. Two edits are tried because each leaves its trace in a different place.
    lifecycle.edit([](AnnotationSession &session) { session.undo(); });
    lifecycle.edit([](AnnotationSession &session) { session.setColor(AnnotationColors::blue()); });
    EXPECT_EQ(lifecycle.session()->annotations().size(), 1);
    EXPECT_EQ(lifecycle.session()->color(), AnnotationColors::red());

    // The prompt has to be answered first, because a press made while it is up would start no
    // drag.
    lifecycle.handle(Event::keepEditing());
    lifecycle.mouseDown({ QPointF(150, 80), 1, 1 });
    ASSERT_TRUE(lifecycle.isDragging());
    lifecycle.edit([](AnnotationSession &session) { session.chooseTool(AnnotationTool::Counter); });
    // Still the tool chosen before the prompt, so the switch to Counter was refused.
    EXPECT_EQ(lifecycle.session()->tool(), AnnotationTool::Rectangle);
}

// A finish renders the session as it was asked for: an edit made before its result returns would be
// lost when the result closes the editor.
TEST(EditorLifecycle, EditIsRefusedWhileAFinishIsInFlight)
{
    using Key = EditorLifecycle::Key;
    using KeyOutcome = EditorLifecycle::KeyOutcome;
    EditorLifecycle lifecycle;
    lifecycle.handle(Event::open(clipA, selectedSession()));
    ASSERT_EQ(lifecycle.handle(Event::finish(EditorExit::Save, true)), Outcomes { Outcome::flatten(1) });
    lifecycle.edit([](AnnotationSession &session) { session.setColor(AnnotationColors::blue()); });
    EXPECT_EQ(lifecycle.handleKey(Key::undo()), KeyOutcome::handled());
    EXPECT_EQ(lifecycle.handleKey(Key::deleteSelection()), KeyOutcome::handled());
    EXPECT_EQ(lifecycle.handleKey(Key::chooseTool(AnnotationTool::Counter)), KeyOutcome::handled());
    EXPECT_EQ(lifecycle.session()->annotations().size(), 1);
    EXPECT_EQ(lifecycle.session()->color(), AnnotationColors::red());
    EXPECT_EQ(lifecycle.session()->tool(), AnnotationTool::Arrow);

    // A failed render ends the finish: the user may edit and try again.
    lifecycle.handle(Event::flattened(std::nullopt, 1));
    lifecycle.edit([](AnnotationSession &session) { session.setColor(AnnotationColors::blue()); });
    EXPECT_EQ(lifecycle.session()->color(), AnnotationColors::blue());
}

// Until the release a drag exists only in what is drawn. sessionToDraw gives the session with the
// drag applied, so at the same moment it holds one annotation while the session itself holds none.
TEST(EditorLifecycle, DragIsDrawnThenAppliedOnRelease)
{
    EditorLifecycle lifecycle;
    lifecycle.handle(Event::open(clipA, freshSession()));
    lifecycle.mouseDown({ QPointF(10, 10), 1, 1 });
    lifecycle.mouseDragged({ QPointF(60, 40), 1, 1 });
    ASSERT_TRUE(lifecycle.isDragging());
    EXPECT_TRUE(lifecycle.session()->annotations().isEmpty()) << "the session holds no drag";
    // Dereferencing an empty optional is undefined, so the test stops here if there is nothing to
    // draw.
    ASSERT_TRUE(lifecycle.sessionToDraw().has_value());
    EXPECT_EQ(lifecycle.sessionToDraw()->annotations().size(), 1);

    // Releases where the last move ended. Only now does the annotation enter the session, and the
    // count there goes from 0 to 1.
    lifecycle.mouseUp({ QPointF(60, 40), 1, 1 });
    EXPECT_FALSE(lifecycle.isDragging());
    EXPECT_EQ(lifecycle.session()->annotations().size(), 1);
}

// Uses one and the same point before and after the prompt comes up, so a different answer can only
// be due to the prompt.
TEST(EditorLifecycle, PromptCancelsPressesAndHidesTheCursor)
{
    EditorLifecycle lifecycle;
    lifecycle.handle(Event::open(clipA, changedSession()));
    lifecycle.edit([](AnnotationSession &session) { session.chooseTool(AnnotationTool::Crop); });
    const CanvasGesture::Mouse inside { QPointF(100, 50), 1, 1 };
    // Shows that the point has a cursor of its own with the crop tool. Without this, the missing
    // cursor below would prove nothing.
    EXPECT_EQ(lifecycle.cursor(inside), CanvasGesture::Cursor::of(CanvasGesture::Cursor::Shape::OpenHand));

    lifecycle.handle(Event::close());
    ASSERT_TRUE(lifecycle.isConfirmingDiscard());
    EXPECT_EQ(lifecycle.cursor(inside), std::nullopt);
    // Pressed while the prompt is up: the press must be ignored, not kept for later.
    lifecycle.mouseDown(inside);
    EXPECT_FALSE(lifecycle.isDragging());
}

// A drag still running when the prompt comes up follows the pointer but is dropped at its release.
TEST(EditorLifecycle, DragRunningWhenThePromptComesUpIsDropped)
{
    // The session starts with one arrow. While the drag runs two annotations are drawn, the arrow
    // and the dragged one; after the release one is left. Without the prompt the same release
    // would have added the second to the session.
    EditorLifecycle lifecycle;
    lifecycle.handle(Event::open(clipA, changedSession()));
    lifecycle.mouseDown({ QPointF(150, 90), 1, 1 });
    ASSERT_TRUE(lifecycle.isDragging());
    // The changes in A make B wait, so the drag still belongs to A's session.
    lifecycle.handle(Event::open(clipB, freshSession()));
    ASSERT_TRUE(lifecycle.isConfirmingDiscard());

    lifecycle.mouseDragged({ QPointF(190, 20), 1, 1 });
    // The prompt does not freeze the drag: moves are still followed and drawn until the release.
    EXPECT_EQ(lifecycle.sessionToDraw()->annotations().size(), 2);
    lifecycle.mouseUp({ QPointF(190, 20), 1, 1 });
    EXPECT_FALSE(lifecycle.isDragging());
    EXPECT_EQ(lifecycle.session()->annotations().size(), 1);
}

// The mouse calls may come at any time, even with no editor open. They must then do nothing, and
// the queries must answer with empty values.
TEST(EditorLifecycle, ClosedEditorIgnoresTheMouse)
{
    EditorLifecycle lifecycle;
    const CanvasGesture::Mouse mouse { QPointF(10, 10), 1, 1 };
    lifecycle.mouseDown(mouse);
    lifecycle.mouseDragged(mouse);
    lifecycle.mouseUp(mouse);
    // The press on a text field arrives by a call of its own, so it needs the same check for a
    // missing session.
    lifecycle.textFieldMouseDown(1);
    EXPECT_FALSE(lifecycle.isDragging());
    EXPECT_EQ(lifecycle.cursor(mouse), std::nullopt);
    EXPECT_FALSE(lifecycle.sessionToDraw().has_value());
}

// The error toasts expected in the table use these same words, so changing a verb means changing
// the rows that call couldNot too.
TEST(EditorExit, Verbs)
{
    EXPECT_EQ(EditorExits::verb(EditorExit::Paste), QStringLiteral("paste"));
    EXPECT_EQ(EditorExits::verb(EditorExit::Copy), QStringLiteral("copy"));
    EXPECT_EQ(EditorExits::verb(EditorExit::Save), QStringLiteral("save"));
}

}
