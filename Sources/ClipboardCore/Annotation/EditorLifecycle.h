#pragma once

#include "AnnotationSession.h"
#include "AnnotationTool.h"
#include "CanvasGesture.h"
#include "ClipItem.h"
#include "EditorExit.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <map>
#include <optional>
#include <variant>

// The editor's state machine and the one owner of the open annotation session.
//
// It holds at most one open editor, numbers every editing session with a generation, remembers the
// finishes (Save, Copy, Paste) still in flight and runs the discard prompt with a newer picture waiting
// behind it. It performs no input or output: handle() answers each event with an ordered list of outcomes
// for the editor controller to carry out, and results of background work come back as events tagged with
// the generation they were started for, so a result for a closed or replaced session is dropped or only
// announced by a toast.
class EditorLifecycle
{
public:
    struct Event
    {
        // A picture clip opened in the editor, with a new session over its decoded picture.
        struct Open
        {
            ClipItem item;
            AnnotationSession session;
        };
        // An exit chosen; originalExists tells whether the opened clip's picture file still exists.
        struct Finish
        {
            EditorExit exit = EditorExit::Save;
            bool originalExists = false;
        };
        // The background render ended: the stored PNG file, or none when rendering or storing failed.
        struct Flattened
        {
            std::optional<QString> path;
            int generation = 0;
        };
        // The result was added to the history as the clip `id`.
        struct Committed
        {
            QUuid id;
            int generation = 0;
        };
        struct CommitFailed
        {
            int generation = 0;
        };
        // The window's close button, or Escape.
        struct Close
        {
        };
        // "Keep Editing" in the discard prompt, or Escape while it is up.
        struct KeepEditing
        {
        };
        // "Discard" in the discard prompt, or Return while it is up.
        struct ConfirmDiscard
        {
        };

        std::variant<Open, Finish, Flattened, Committed, CommitFailed, Close, KeepEditing, ConfirmDiscard>
            value;

        static Event open(const ClipItem &item, const AnnotationSession &session)
        {
            return { Open { item, session } };
        }
        static Event finish(EditorExit exit, bool originalExists)
        {
            return { Finish { exit, originalExists } };
        }
        static Event flattened(const std::optional<QString> &path, int generation)
        {
            return { Flattened { path, generation } };
        }
        static Event committed(const QUuid &id, int generation) { return { Committed { id, generation } }; }
        static Event commitFailed(int generation) { return { CommitFailed { generation } }; }
        static Event close() { return { Close {} }; }
        static Event keepEditing() { return { KeepEditing {} }; }
        static Event confirmDiscard() { return { ConfirmDiscard {} }; }

        template <typename T> const T *get() const { return std::get_if<T>(&value); }
    };

    struct Outcome
    {
        // Render the open session to PNG in the background and answer with Flattened for the generation.
        struct Flatten
        {
            int generation = 0;
            friend bool operator==(const Flatten &, const Flatten &) = default;
        };
        // Add the picture at `path` to the history as a new picture clip derived from `original` (and, for
        // Copy and Paste, put its bytes on the clipboard); answer with Committed or CommitFailed.
        struct Commit
        {
            EditorExit exit = EditorExit::Save;
            QString path;
            ClipItem original;
            int generation = 0;
            friend bool operator==(const Commit &, const Commit &) = default;
        };
        // Paste into the application in front once the window has gone.
        struct Paste
        {
            QString snippet;
            friend bool operator==(const Paste &, const Paste &) = default;
        };
        struct Toast
        {
            QString text;
            friend bool operator==(const Toast &, const Toast &) = default;
        };
        // Hide the editor window and reopen the history panel with that clip selected.
        struct Close
        {
            QUuid selecting;
            friend bool operator==(const Close &, const Close &) = default;
        };
        // Hide the editor window; the history panel stays closed.
        struct Dismiss
        {
            friend bool operator==(const Dismiss &, const Dismiss &) = default;
        };

        std::variant<Flatten, Commit, Paste, Toast, Close, Dismiss> value;

        static Outcome flatten(int generation) { return { Flatten { generation } }; }
        static Outcome commit(EditorExit exit, const QString &path, const ClipItem &original, int generation)
        {
            return { Commit { exit, path, original, generation } };
        }
        static Outcome paste(const QString &snippet) { return { Paste { snippet } }; }
        static Outcome toast(const QString &text) { return { Toast { text } }; }
        static Outcome close(const QUuid &selecting) { return { Close { selecting } }; }
        static Outcome dismiss() { return { Dismiss {} }; }

        template <typename T> const T *get() const { return std::get_if<T>(&value); }
        friend bool operator==(const Outcome &, const Outcome &) = default;
    };

    // An editor command, reduced from a key-down event by the application layer.
    struct Key
    {
        // Leave with Paste, Copy or Save.
        struct Exit
        {
            EditorExit exit = EditorExit::Save;
            friend bool operator==(const Exit &, const Exit &) = default;
        };
        struct ChooseTool
        {
            AnnotationTool tool = AnnotationTool::Arrow;
            friend bool operator==(const ChooseTool &, const ChooseTool &) = default;
        };
        struct Escape
        {
            friend bool operator==(const Escape &, const Escape &) = default;
        };
        // Return or Enter without Command.
        struct Confirm
        {
            friend bool operator==(const Confirm &, const Confirm &) = default;
        };
        struct Undo
        {
            friend bool operator==(const Undo &, const Undo &) = default;
        };
        struct Redo
        {
            friend bool operator==(const Redo &, const Redo &) = default;
        };
        struct DeleteSelection
        {
            friend bool operator==(const DeleteSelection &, const DeleteSelection &) = default;
        };
        struct Other
        {
            friend bool operator==(const Other &, const Other &) = default;
        };

        std::variant<Exit, ChooseTool, Escape, Confirm, Undo, Redo, DeleteSelection, Other> value;

        static Key exit(EditorExit exit) { return { Exit { exit } }; }
        static Key chooseTool(AnnotationTool tool) { return { ChooseTool { tool } }; }
        static Key escape() { return { Escape {} }; }
        static Key confirm() { return { Confirm {} }; }
        static Key undo() { return { Undo {} }; }
        static Key redo() { return { Redo {} }; }
        static Key deleteSelection() { return { DeleteSelection {} }; }
        static Key other() { return { Other {} }; }

        template <typename T> const T *get() const { return std::get_if<T>(&value); }
        friend bool operator==(const Key &, const Key &) = default;
    };

    // What the controller does with a key. Every answer but NotHandled uses the key event up.
    struct KeyOutcome
    {
        // Ask for that exit (the Finish event).
        struct Finish
        {
            EditorExit exit = EditorExit::Save;
            friend bool operator==(const Finish &, const Finish &) = default;
        };
        // The event goes on to the window, e.g. to the in-place text field.
        struct NotHandled
        {
            friend bool operator==(const NotHandled &, const NotHandled &) = default;
        };
        // The lifecycle has already done what the key asks.
        struct Handled
        {
            friend bool operator==(const Handled &, const Handled &) = default;
        };
        // Send the Close event.
        struct Close
        {
            friend bool operator==(const Close &, const Close &) = default;
        };
        // Send the KeepEditing event.
        struct KeepEditing
        {
            friend bool operator==(const KeepEditing &, const KeepEditing &) = default;
        };
        // Send the ConfirmDiscard event.
        struct ConfirmDiscard
        {
            friend bool operator==(const ConfirmDiscard &, const ConfirmDiscard &) = default;
        };

        std::variant<Finish, NotHandled, Handled, Close, KeepEditing, ConfirmDiscard> value;

        static KeyOutcome finish(EditorExit exit) { return { Finish { exit } }; }
        static KeyOutcome notHandled() { return { NotHandled {} }; }
        static KeyOutcome handled() { return { Handled {} }; }
        static KeyOutcome close() { return { Close {} }; }
        static KeyOutcome keepEditing() { return { KeepEditing {} }; }
        static KeyOutcome confirmDiscard() { return { ConfirmDiscard {} }; }

        template <typename T> const T *get() const { return std::get_if<T>(&value); }
        friend bool operator==(const KeyOutcome &, const KeyOutcome &) = default;
    };

    EditorLifecycle() = default;

    QList<Outcome> handle(Event event);
    KeyOutcome handleKey(const Key &key);

    // Runs the mutation on the open session, unless the editor is closed, its discard prompt is up, a
    // canvas drag is in progress or a finish of the session is in flight.
    void edit(const std::function<void(AnnotationSession &)> &mutation);

    // The open session without the drag in progress; null when closed. Valid until the next change of the
    // lifecycle.
    const AnnotationSession *session() const;
    std::optional<int> shownGeneration() const;
    // The open session with the drag in progress applied: what the canvas paints.
    std::optional<AnnotationSession> sessionToDraw() const;
    bool isDragging() const;
    // The picture clip the open session was opened from.
    std::optional<ClipItem> original() const;
    bool isConfirmingDiscard() const;
    // An editor is open, its prompt is down and no finish of its generation is in flight.
    bool areExitsAllowed() const;

    // Mouse samples of the canvas, in picture pixels. While the prompt is up presses and releases cancel
    // the drag instead of reaching the gesture.
    void mouseDown(const CanvasGesture::Mouse &mouse);
    void mouseDragged(const CanvasGesture::Mouse &mouse);
    void mouseUp(const CanvasGesture::Mouse &mouse);
    void textFieldMouseDown(int clickCount);
    std::optional<CanvasGesture::Cursor> cursor(const CanvasGesture::Mouse &mouse) const;

private:
    struct Waiting
    {
        AnnotationSession session;
        ClipItem item;
    };
    struct OpenEditor
    {
        AnnotationSession session;
        ClipItem original;
        int generation = 0;
        bool isConfirmingDiscard = false;
        std::optional<Waiting> waiting;
        CanvasGesture gesture;
    };
    struct Finishing
    {
        EditorExit exit = EditorExit::Save;
        ClipItem original;
        // Set when the session it belongs to was closed: a rendered result is then dropped.
        bool isDiscarded = false;
    };

    QList<Outcome> handleOpen(Event::Open &&event);
    QList<Outcome> handleFinish(const Event::Finish &event);
    QList<Outcome> handleFlattened(const Event::Flattened &event);
    QList<Outcome> handleCommitted(const Event::Committed &event);
    QList<Outcome> handleCommitFailed(const Event::CommitFailed &event);
    QList<Outcome> handleClose();
    QList<Outcome> handleKeepEditing();
    QList<Outcome> handleConfirmDiscard();

    bool isEditable() const;
    void endTextEdit();
    void startSession(AnnotationSession session, ClipItem item);
    void closeSession();

    std::optional<OpenEditor> m_open;
    // The last generation issued; the first session gets 1.
    int m_generation = 0;
    // The finishes in flight, by generation.
    std::map<int, Finishing> m_finishes;
};
