/*
 * Sends one key to an EditorLifecycle that is already in a known state, then checks the returned
 * KeyOutcome and what the key did to the session. Each table row names a Setup, which make turns
 * into a lifecycle, the key, the expected outcome and, where the session should change, a check on
 * it. A row without a check is held to a stricter rule: the state observed before and after the
 * key must be equal. Rows that expect finish, close, confirmDiscard or keepEditing have no check
 * either, so handleKey only reports these and leaves the editor as it was.
 */
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

using namespace EditorTest;
using Event = EditorLifecycle::Event;
using Key = EditorLifecycle::Key;
using KeyOutcome = EditorLifecycle::KeyOutcome;

namespace {

// The states are split where the same key has to mean something else. Escape closes in Editing,
// ends the text in Typing, is taken without effect in Dragging, and answers the prompt in Asking.
enum class Setup {
    Closed,
    Editing, // one arrow, nothing selected
    Undone, // the arrow undone
    Selected, // the arrow selected
    Typing, // a text box holding "ab" being typed into
    Dragging, // a placement drag in progress
    Asking, // the discard prompt up
    AskingWhileDragging, // the prompt came up during a drag
};

// Reaches each state through the lifecycle's own events, edits and mouse calls, so a row starts
// from a state the editor can really get into. Closed sends nothing at all.
EditorLifecycle make(Setup setup)
{
    const ClipItem clipA = pictureClip('A');
    EditorLifecycle lifecycle;
    switch (setup) {
    case Setup::Closed:
        break;
    case Setup::Editing:
        lifecycle.handle(Event::open(clipA, changedSession()));
        break;
    case Setup::Undone:
        lifecycle.handle(Event::open(clipA, changedSession()));
        // Taking back the only arrow leaves an empty canvas with one step to redo, which the Redo
        // row relies on.
        lifecycle.edit([](AnnotationSession &session) { session.undo(); });
        break;
    case Setup::Selected:
        lifecycle.handle(Event::open(clipA, selectedSession()));
        break;
    case Setup::Typing:
        lifecycle.handle(Event::open(clipA, typingSession(QStringLiteral("ab"))));
        break;
    case Setup::Dragging:
        lifecycle.handle(Event::open(clipA, changedSession()));
        // There is no matching release, so the drag is still running when the key arrives.
        lifecycle.mouseDown({ QPointF(150, 90), 1, 1 });
        break;
    case Setup::Asking:
        lifecycle.handle(Event::open(clipA, changedSession()));
        // The session has changes, so this raises the prompt and leaves the editor open.
        lifecycle.handle(Event::close());
        break;
    case Setup::AskingWhileDragging:
        lifecycle.handle(Event::open(clipA, changedSession()));
        // The press has to come before the second open, because a press made under the prompt
        // starts no drag.
        lifecycle.mouseDown({ QPointF(150, 90), 1, 1 });
        // A has changes, so B has to wait behind the prompt; the running drag goes on.
        lifecycle.handle(Event::open(pictureClip('B'), freshSession()));
        break;
    }
    return lifecycle;
}

// What a key may change, compared before and after keys that must change nothing.
struct Observed
{
    std::optional<int> generation;
    bool isConfirmingDiscard = false;
    bool isDragging = false;
    // From here down the values come from the session. With no session they keep their defaults,
    // so two snapshots of a closed editor compare equal.
    QList<Annotation> annotations;
    AnnotationTool tool = AnnotationTool::Arrow;
    std::optional<int> selection;
    std::optional<int> editing;
    bool canUndo = false;
    bool canRedo = false;

    // Being defaulted, it takes in any field added above. observe must fill that field as well, or
    // both snapshots hold the default and a change goes unnoticed.
    friend bool operator==(const Observed &, const Observed &) = default;
};

// The const reference keeps the snapshot to const members of the lifecycle. session() is null
// while no editor is open, hence the test before reading from it.
Observed observe(const EditorLifecycle &lifecycle)
{
    Observed observed;
    observed.generation = lifecycle.shownGeneration();
    observed.isConfirmingDiscard = lifecycle.isConfirmingDiscard();
    observed.isDragging = lifecycle.isDragging();
    if (const AnnotationSession *session = lifecycle.session()) {
        observed.annotations = session->annotations();
        observed.tool = session->tool();
        observed.selection = session->selection();
        observed.editing = session->editing();
        observed.canUndo = session->canUndo();
        observed.canRedo = session->canRedo();
    }
    return observed;
}

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages. -1 means no
// value, which cannot be mistaken for the first annotation at index 0. Generation, prompt, drag
// and undo state are compared but not printed.
void PrintTo(const Observed &o, std::ostream *os)
{
    *os << "{annotations " << o.annotations.size() << ", tool " << int(o.tool) << ", selection "
        << o.selection.value_or(-1) << ", editing " << o.editing.value_or(-1) << "}";
}

using Check = void (*)(const AnnotationSession &);

// An aggregate, so the field order is the order inside the braces of the table. A row that stops
// after the outcome gets the null check.
struct Row
{
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // characters GoogleTest accepts there, such as letters and digits.
    const char *name;
    Setup setup;
    Key key;
    KeyOutcome expected;
    // None: the key changes nothing at all.
    Check check = nullptr;
};

// Without this GoogleTest would print the parameter as raw bytes.
void PrintTo(const Row &row, std::ostream *os)
{
    *os << row.name;
}

// The outcome depends on the state first and on the key second. handled() without a check means
// the key is taken but has no effect, as for each key tried during a drag and for save, undo and
// redo under the prompt. notHandled() leaves the key to the caller, as with undo while text is
// being typed.
const Row rows[] = {
    { "ClosedExit", Setup::Closed, Key::exit(EditorExit::Save), KeyOutcome::notHandled() },
    { "ClosedEscape", Setup::Closed, Key::escape(), KeyOutcome::notHandled() },
    { "ClosedTool", Setup::Closed, Key::chooseTool(AnnotationTool::Crop), KeyOutcome::notHandled() },

    { "DraggingEscape", Setup::Dragging, Key::escape(), KeyOutcome::handled() },
    { "DraggingSave", Setup::Dragging, Key::exit(EditorExit::Save), KeyOutcome::handled() },
    { "DraggingUndo", Setup::Dragging, Key::undo(), KeyOutcome::handled() },
    { "DraggingTool", Setup::Dragging, Key::chooseTool(AnnotationTool::Counter), KeyOutcome::handled() },
    { "DraggingConfirm", Setup::Dragging, Key::confirm(), KeyOutcome::handled() },
    { "DraggingOther", Setup::Dragging, Key::other(), KeyOutcome::handled() },

    { "TypingToolLetterIsTyped", Setup::Typing, Key::chooseTool(AnnotationTool::Text),
        KeyOutcome::notHandled() },
    { "TypingEscapeEndsTheText", Setup::Typing, Key::escape(), KeyOutcome::handled(),
        [](const AnnotationSession &session) {
            EXPECT_FALSE(session.editing().has_value());
            // Stops here on failure, since first() needs a list that is not empty.
            ASSERT_EQ(session.annotations().size(), 1);
            EXPECT_EQ(session.annotations().first().text, QStringLiteral("ab"));
        } },
    { "TypingSave", Setup::Typing, Key::exit(EditorExit::Save), KeyOutcome::finish(EditorExit::Save) },
    { "TypingPaste", Setup::Typing, Key::exit(EditorExit::Paste), KeyOutcome::finish(EditorExit::Paste) },
    { "TypingCopyCopiesTheText", Setup::Typing, Key::exit(EditorExit::Copy), KeyOutcome::notHandled() },
    { "TypingReturnIsANewLine", Setup::Typing, Key::confirm(), KeyOutcome::notHandled() },
    { "TypingUndoIsTheTextFields", Setup::Typing, Key::undo(), KeyOutcome::notHandled() },
    { "TypingRedo", Setup::Typing, Key::redo(), KeyOutcome::notHandled() },
    { "TypingDelete", Setup::Typing, Key::deleteSelection(), KeyOutcome::notHandled() },
    { "TypingOther", Setup::Typing, Key::other(), KeyOutcome::notHandled() },

    { "AskingReturnDiscards", Setup::Asking, Key::confirm(), KeyOutcome::confirmDiscard() },
    { "AskingEscapeKeepsEditing", Setup::Asking, Key::escape(), KeyOutcome::keepEditing() },
    { "AskingSaveIsSwallowed", Setup::Asking, Key::exit(EditorExit::Save), KeyOutcome::handled() },
    { "AskingToolLetter", Setup::Asking, Key::chooseTool(AnnotationTool::Rectangle),
        KeyOutcome::notHandled() },
    { "AskingUndoIsSwallowed", Setup::Asking, Key::undo(), KeyOutcome::handled() },
    { "AskingRedoIsSwallowed", Setup::Asking, Key::redo(), KeyOutcome::handled() },
    { "AskingDelete", Setup::Asking, Key::deleteSelection(), KeyOutcome::notHandled() },
    { "AskingOther", Setup::Asking, Key::other(), KeyOutcome::notHandled() },
    // The prompt's keys come before the drag's.
    { "AskingWhileDraggingEscape", Setup::AskingWhileDragging, Key::escape(), KeyOutcome::keepEditing() },
    { "AskingWhileDraggingReturn", Setup::AskingWhileDragging, Key::confirm(), KeyOutcome::confirmDiscard() },
    { "AskingWhileDraggingSave", Setup::AskingWhileDragging, Key::exit(EditorExit::Save),
        KeyOutcome::handled() },

    { "Save", Setup::Editing, Key::exit(EditorExit::Save), KeyOutcome::finish(EditorExit::Save) },
    { "Copy", Setup::Editing, Key::exit(EditorExit::Copy), KeyOutcome::finish(EditorExit::Copy) },
    { "Paste", Setup::Editing, Key::exit(EditorExit::Paste), KeyOutcome::finish(EditorExit::Paste) },
    { "EscapeCloses", Setup::Editing, Key::escape(), KeyOutcome::close() },
    { "ReturnWithoutPrompt", Setup::Editing, Key::confirm(), KeyOutcome::notHandled() },
    { "Other", Setup::Editing, Key::other(), KeyOutcome::notHandled() },
    { "DeleteWithNothingSelected", Setup::Editing, Key::deleteSelection(), KeyOutcome::notHandled() },
    { "ChooseTool", Setup::Editing, Key::chooseTool(AnnotationTool::Rectangle), KeyOutcome::handled(),
        [](const AnnotationSession &session) { EXPECT_EQ(session.tool(), AnnotationTool::Rectangle); } },
    { "Undo", Setup::Editing, Key::undo(), KeyOutcome::handled(),
        [](const AnnotationSession &session) {
            // The session held one arrow, so a single undo empties it and leaves that arrow to
            // redo.
            EXPECT_TRUE(session.annotations().isEmpty());
            EXPECT_TRUE(session.canRedo());
        } },
    { "Redo", Setup::Undone, Key::redo(), KeyOutcome::handled(),
        [](const AnnotationSession &session) { EXPECT_EQ(session.annotations().size(), 1); } },
    { "DeleteSelection", Setup::Selected, Key::deleteSelection(), KeyOutcome::handled(),
        [](const AnnotationSession &session) { EXPECT_TRUE(session.annotations().isEmpty()); } },
    { "CropToolClearsTheSelection", Setup::Selected, Key::chooseTool(AnnotationTool::Crop),
        KeyOutcome::handled(),
        [](const AnnotationSession &session) {
            EXPECT_EQ(session.tool(), AnnotationTool::Crop);
            EXPECT_FALSE(session.selection().has_value());
        } },
    { "OtherToolKeepsTheSelection", Setup::Selected, Key::chooseTool(AnnotationTool::Counter),
        KeyOutcome::handled(),
        [](const AnnotationSession &session) {
            EXPECT_EQ(session.tool(), AnnotationTool::Counter);
            // 0 is the index of the only arrow. An empty optional does not equal 0, so this also
            // fails if the selection was lost.
            EXPECT_EQ(session.selection(), 0);
        } },
};

// Only carries the Row parameter. The lifecycle is built in the test body, so no state passes from
// row to row.
class EditorKeys : public ::testing::TestWithParam<Row>
{
};

TEST_P(EditorKeys, Outcome)
{
    const Row &row = GetParam();
    EditorLifecycle lifecycle = make(row.setup);
    // Has to be taken before handleKey, which may change the lifecycle in place.
    const Observed before = observe(lifecycle);
    EXPECT_EQ(lifecycle.handleKey(row.key), row.expected);
    // This also holds for keys that ask for a close or a finish: after EscapeCloses the same
    // generation must still be shown.
    if (!row.check) {
        EXPECT_EQ(observe(lifecycle), before);
        return;
    }
    // A check takes the session by reference, so the test must stop here if there is none.
    ASSERT_NE(lifecycle.session(), nullptr);
    row.check(*lifecycle.session());
}

// The row name completes the test name, for example EditorLifecycle/EditorKeys.Outcome/Undo, which
// can be used to filter for one row.
INSTANTIATE_TEST_SUITE_P(EditorLifecycle, EditorKeys, ::testing::ValuesIn(rows),
    [](const auto &info) { return std::string(info.param.name); });

}
