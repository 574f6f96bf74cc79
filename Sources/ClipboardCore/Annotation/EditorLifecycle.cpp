/*
 * Turns editor events into lists of outcomes and holds the state between them: the open session,
 * its discard prompt and the finishes still in flight. A finish runs as Finish, then Flatten and
 * Flattened when a render is needed, then Commit and Committed or CommitFailed. Each step finds
 * its entry in m_finishes by generation, so an answer whose entry is gone is ignored. Keys take a
 * separate path: handleKey() makes edits itself, but for exits, closing and the prompt it only
 * names the event the caller must send to handle(). Edits, text ending and the exits share the
 * same guards on prompt and running finish.
 */
#include "EditorLifecycle.h"

namespace {

using Outcome = EditorLifecycle::Outcome;

QString failureText(EditorExit exit)
{
    return QStringLiteral("Couldn't ") + EditorExits::verb(exit) + QStringLiteral(" image");
}

// Names the clip that was opened, not the new one, because a Committed event carries just the new
// clip's id.
QString copiedText(const ClipItem &original)
{
    return QStringLiteral("Copied ") + original.snippet();
}

QString savedText()
{
    return QStringLiteral("Saved image");
}

}

// The event is taken by value and visited as an rvalue, so an Open payload's session and clip can
// be moved into the state. The last branch stands for ConfirmDiscard without naming it: a new
// event type without its own branch would be treated as a discard.
QList<Outcome> EditorLifecycle::handle(Event event)
{
    return std::visit(
        [this](auto &&payload) -> QList<Outcome> {
            using T = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<T, Event::Open>)
                return handleOpen(std::move(payload));
            else if constexpr (std::is_same_v<T, Event::Finish>)
                return handleFinish(payload);
            else if constexpr (std::is_same_v<T, Event::Flattened>)
                return handleFlattened(payload);
            else if constexpr (std::is_same_v<T, Event::Committed>)
                return handleCommitted(payload);
            else if constexpr (std::is_same_v<T, Event::CommitFailed>)
                return handleCommitFailed(payload);
            else if constexpr (std::is_same_v<T, Event::Close>)
                return handleClose();
            else if constexpr (std::is_same_v<T, Event::KeepEditing>)
                return handleKeepEditing();
            else
                return handleConfirmDiscard();
        },
        std::move(event.value));
}

QList<Outcome> EditorLifecycle::handleOpen(Event::Open &&event)
{
    // Must come before hasChanges(), otherwise an empty text box could bring up the prompt.
    endTextEdit();
    if (m_open && m_open->session.hasChanges()) {
        // Also while the prompt is already up: the newest picture replaces the one waiting.
        m_open->isConfirmingDiscard = true;
        m_open->waiting = Waiting { std::move(event.session), std::move(event.item) };
        return {};
    }
    startSession(std::move(event.session), std::move(event.item));
    return {};
}

QList<Outcome> EditorLifecycle::handleFinish(const Event::Finish &event)
{
    if (!areExitsAllowed())
        return {};
    // Must come before the entry is put in m_finishes: once it is there isEditable() is false and
    // the text would stay open.
    endTextEdit();
    const int generation = m_open->generation;
    const ClipItem &original = m_open->original;
    // From here until the entry is erased, areExitsAllowed() and isEditable() are false for this
    // generation, so a second exit cannot start and overwrite the entry.
    m_finishes[generation] = Finishing { event.exit, original, false };
    // An unchanged picture whose file still exists is committed as it is, without rendering it again.
    if (m_open->session.hasChanges() || !event.originalExists)
        return { Outcome::flatten(generation) };
    return { Outcome::commit(event.exit, original.content, original, generation) };
}

QList<Outcome> EditorLifecycle::handleFlattened(const Event::Flattened &event)
{
    const auto found = m_finishes.find(event.generation);
    if (found == m_finishes.end())
        return {};
    // Copied, because the erase calls below would leave a reference into the map dangling.
    const Finishing finishing = found->second;
    // Checked before isDiscarded, so a failed render is reported even when its session has been
    // closed.
    if (!event.path) {
        m_finishes.erase(found);
        return { Outcome::toast(failureText(finishing.exit)) };
    }
    // The session was closed while it rendered. Nothing is committed and no toast appears.
    if (finishing.isDiscarded) {
        m_finishes.erase(found);
        return {};
    }
    // The entry stays until the commit answers, so the exits stay disabled meanwhile.
    return { Outcome::commit(finishing.exit, *event.path, finishing.original, event.generation) };
}

QList<Outcome> EditorLifecycle::handleCommitted(const Event::Committed &event)
{
    const auto found = m_finishes.find(event.generation);
    if (found == m_finishes.end())
        return {};
    const Finishing finishing = found->second;
    m_finishes.erase(found);
    const QString snippet = finishing.original.snippet();

    // For example, generation 1 is being saved when another picture opens as generation 2:
    // Committed for 1 shows "Saved image" and leaves session 2 untouched. isDiscarded is not
    // looked at here, since the commit has already happened.
    if (!m_open || m_open->generation != event.generation) {
        // The session was closed or replaced meanwhile: the result is in the history, only announce it.
        switch (finishing.exit) {
        case EditorExit::Paste:
            return { Outcome::toast(
                copiedText(finishing.original) + QStringLiteral(" — press Ctrl+V to paste")) };
        case EditorExit::Copy:
            return { Outcome::toast(copiedText(finishing.original)) };
        case EditorExit::Save:
            return { Outcome::toast(savedText()) };
        }
        return {};
    }

    if (finishing.exit == EditorExit::Paste) {
        // A picture waiting behind the prompt is dropped with the session.
        m_open.reset();
        // Dismiss comes first because the paste goes to the application in front, which needs the
        // editor window out of the way.
        return { Outcome::dismiss(), Outcome::paste(snippet) };
    }
    const QString toast = finishing.exit == EditorExit::Copy ? copiedText(finishing.original) : savedText();
    // The prompt for a newer picture came up while this finish ran. The edits are now stored, so
    // the prompt is settled without an answer: the waiting picture takes over and the window stays
    // open.
    if (m_open->waiting) {
        Waiting waiting = std::move(*m_open->waiting);
        startSession(std::move(waiting.session), std::move(waiting.item));
        return { Outcome::toast(toast) };
    }
    m_open.reset();
    if (finishing.exit == EditorExit::Copy)
        return { Outcome::dismiss(), Outcome::toast(toast) };
    // Save returns to the history with the new clip selected, while closing without a result
    // selects the original.
    return { Outcome::toast(toast), Outcome::close(event.id) };
}

QList<Outcome> EditorLifecycle::handleCommitFailed(const Event::CommitFailed &event)
{
    const auto found = m_finishes.find(event.generation);
    if (found == m_finishes.end())
        return {};
    const EditorExit exit = found->second.exit;
    // Erasing the entry opens the exits and editing again. The session itself is untouched, so the
    // user can retry.
    m_finishes.erase(found);
    return { Outcome::toast(failureText(exit)) };
}

QList<Outcome> EditorLifecycle::handleClose()
{
    endTextEdit();
    // A second Close while the prompt is up changes nothing; only KeepEditing or ConfirmDiscard
    // answers it.
    if (!m_open || m_open->isConfirmingDiscard)
        return {};
    if (m_open->session.hasChanges()) {
        m_open->isConfirmingDiscard = true;
        return {};
    }
    // Copied first, because closeSession() destroys the open editor that holds the id.
    const QUuid selecting = m_open->original.id;
    closeSession();
    return { Outcome::close(selecting) };
}

QList<Outcome> EditorLifecycle::handleKeepEditing()
{
    if (!m_open || !m_open->isConfirmingDiscard)
        return {};
    m_open->isConfirmingDiscard = false;
    // Keeping the edits also gives up the newer picture, which is not opened later.
    m_open->waiting.reset();
    return {};
}

QList<Outcome> EditorLifecycle::handleConfirmDiscard()
{
    if (!m_open || !m_open->isConfirmingDiscard)
        return {};
    if (m_open->waiting) {
        // A finish in flight for the discarded session is not marked discarded: its result still lands.
        Waiting waiting = std::move(*m_open->waiting);
        startSession(std::move(waiting.session), std::move(waiting.item));
        return {};
    }
    const QUuid selecting = m_open->original.id;
    closeSession();
    return { Outcome::close(selecting) };
}

EditorLifecycle::KeyOutcome EditorLifecycle::handleKey(const Key &key)
{
    if (!m_open)
        return KeyOutcome::notHandled();
    const bool isPromptUp = m_open->isConfirmingDiscard;
    // These two keys are tested before the drag check, so the prompt can be answered even during a
    // drag.
    if (isPromptUp) {
        if (key.get<Key::Confirm>())
            return KeyOutcome::confirmDiscard();
        if (key.get<Key::Escape>())
            return KeyOutcome::keepEditing();
    }
    // A drag swallows the remaining keys, exits included, so none of them can act on a session
    // that lacks the drag's result.
    if (m_open->gesture.isInProgress())
        return KeyOutcome::handled();

    if (m_open->session.editing().has_value()) {
        // While a text is typed the text field gets every key but the exits it has no use for, and
        // Escape, which ends the text.
        if (const auto *exit = key.get<Key::Exit>()) {
            // Copy is left to the text field, which can copy its own selected text. Paste and Save
            // leave the editor even while typing.
            if (exit->exit == EditorExit::Copy)
                return KeyOutcome::notHandled();
            return KeyOutcome::finish(exit->exit);
        }
        if (key.get<Key::Escape>()) {
            edit([](AnnotationSession &session) { session.endEditing(); });
            return KeyOutcome::handled();
        }
        return KeyOutcome::notHandled();
    }

    // With the prompt up an exit key is used up without effect, so it does not travel on to the
    // window.
    if (const auto *exit = key.get<Key::Exit>())
        return isPromptUp ? KeyOutcome::handled() : KeyOutcome::finish(exit->exit);
    if (const auto *choice = key.get<Key::ChooseTool>()) {
        if (isPromptUp)
            return KeyOutcome::notHandled();
        const AnnotationTool tool = choice->tool;
        edit([tool](AnnotationSession &session) { session.chooseTool(tool); });
        return KeyOutcome::handled();
    }
    if (key.get<Key::Escape>())
        return KeyOutcome::close();
    // Undo and Redo count as handled even when edit() refuses them, for example while a finish is
    // in flight.
    if (key.get<Key::Undo>()) {
        edit([](AnnotationSession &session) { session.undo(); });
        return KeyOutcome::handled();
    }
    if (key.get<Key::Redo>()) {
        edit([](AnnotationSession &session) { session.redo(); });
        return KeyOutcome::handled();
    }
    if (key.get<Key::DeleteSelection>()) {
        if (isPromptUp || !m_open->session.selection().has_value())
            return KeyOutcome::notHandled();
        edit([](AnnotationSession &session) { session.deleteSelection(); });
        return KeyOutcome::handled();
    }
    // Confirm without a prompt, and every other key.
    return KeyOutcome::notHandled();
}

void EditorLifecycle::edit(const std::function<void(AnnotationSession &)> &mutation)
{
    if (isEditable())
        mutation(m_open->session);
}

const AnnotationSession *EditorLifecycle::session() const
{
    return m_open ? &m_open->session : nullptr;
}

std::optional<int> EditorLifecycle::shownGeneration() const
{
    if (!m_open)
        return std::nullopt;
    return m_open->generation;
}

std::optional<AnnotationSession> EditorLifecycle::sessionToDraw() const
{
    if (!m_open)
        return std::nullopt;
    return m_open->gesture.applied(m_open->session);
}

bool EditorLifecycle::isDragging() const
{
    return m_open && m_open->gesture.isInProgress();
}

std::optional<ClipItem> EditorLifecycle::original() const
{
    if (!m_open)
        return std::nullopt;
    return m_open->original;
}

bool EditorLifecycle::isConfirmingDiscard() const
{
    return m_open && m_open->isConfirmingDiscard;
}

// Unlike isEditable(), this ignores a running drag. A finish of an older generation does not block
// the exits of the session now open.
bool EditorLifecycle::areExitsAllowed() const
{
    return m_open && !m_open->isConfirmingDiscard && !m_finishes.contains(m_open->generation);
}

void EditorLifecycle::mouseDown(const CanvasGesture::Mouse &mouse)
{
    if (!m_open)
        return;
    if (m_open->isConfirmingDiscard)
        m_open->gesture.cancel();
    else
        m_open->gesture.mouseDown(mouse, m_open->session);
}

void EditorLifecycle::mouseDragged(const CanvasGesture::Mouse &mouse)
{
    // Also while the prompt is up: a drag that was running when it came up is cancelled at its release.
    if (m_open)
        m_open->gesture.mouseDragged(mouse, m_open->session);
}

void EditorLifecycle::mouseUp(const CanvasGesture::Mouse &mouse)
{
    // A release without a drag is ignored, such as one whose drag was already cancelled by a press
    // under the prompt.
    if (!m_open || !m_open->gesture.isInProgress())
        return;
    if (m_open->isConfirmingDiscard)
        m_open->gesture.cancel();
    else
        m_open->gesture.mouseUp(mouse, m_open->session);
}

void EditorLifecycle::textFieldMouseDown(int clickCount)
{
    if (m_open)
        m_open->gesture.textFieldMouseDown(clickCount);
}

std::optional<CanvasGesture::Cursor> EditorLifecycle::cursor(const CanvasGesture::Mouse &mouse) const
{
    if (!m_open || m_open->isConfirmingDiscard)
        return std::nullopt;
    return m_open->gesture.cursor(mouse, m_open->session);
}

bool EditorLifecycle::isEditable() const
{
    // While a finish of the open session renders or commits, its result would not hold the edit.
    return m_open && !m_open->isConfirmingDiscard && !m_open->gesture.isInProgress()
        && !m_finishes.contains(m_open->generation);
}

// Does nothing when isEditable() is false, so a text can stay open behind the prompt, during a
// drag or while a finish runs.
void EditorLifecycle::endTextEdit()
{
    // An empty text box still being typed is dropped here, so it never counts as a change.
    if (isEditable())
        m_open->session.endEditing();
}

void EditorLifecycle::startSession(AnnotationSession session, ClipItem item)
{
    // A finish in flight for a replaced session is left as it is: its result is still added and announced.
    ++m_generation;
    // Replacing the whole editor also lowers the prompt, drops a waiting picture and clears any
    // drag. The fresh number keeps late answers for earlier sessions from matching this one.
    m_open = OpenEditor { std::move(session), std::move(item), m_generation, false, std::nullopt,
        CanvasGesture() };
}

void EditorLifecycle::closeSession()
{
    if (!m_open)
        return;
    const auto found = m_finishes.find(m_open->generation);
    // Marked rather than erased: handleFlattened() needs the entry to drop the render, and a
    // commit already under way still needs it for its toast.
    if (found != m_finishes.end())
        found->second.isDiscarded = true;
    m_open.reset();
}
