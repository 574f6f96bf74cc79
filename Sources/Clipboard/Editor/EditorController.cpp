/*
 * Feeds each editor input to the lifecycle as an event, then matches the window and prompt to the
 * new state and performs the outcomes. Saving is a chain of such rounds: a flatten outcome starts
 * a worker, its result returns as a flattened event, a commit outcome stores it in the history and
 * clipboard, and the answer goes back as committed or commitFailed. The generation number travels
 * through the whole chain, tying each answer to the session that asked.
 */
#include "EditorController.h"

#include "AnnotationRenderer.h"
#include "EditorKeyAdapter.h"
#include "EditorModel.h"
#include "EditorWindowHost.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QKeyEvent>
#include <QKeySequence>
#include <QThread>
#include <QWindow>
#include <QtConcurrent/QtConcurrentRun>

EditorController::EditorController(const QString &imagesDir, EditorModel &model, EditorWindowHost &host,
    EditorServices services, QObject *parent)
    : QObject(parent)
    , m_imagesDir(imagesDir)
    , m_model(model)
    , m_host(host)
    , m_services(std::move(services))
{
    connect(&m_model, &EditorModel::exitRequested, this, &EditorController::finish);
    connect(&m_model, &EditorModel::discardConfirmed, this, [this] { send(Event::confirmDiscard()); });
    connect(&m_model, &EditorModel::keepEditingChosen, this, [this] { send(Event::keepEditing()); });
    // The host may have no window yet; syncWindow() tries again after showing a session.
    watchWindow();
}

EditorController::~EditorController()
{
    // The host outlives the controller, so its window can still be there to deliver events.
    if (QWindow *window = m_host.window())
        window->removeEventFilter(this);
}

void EditorController::send(Event event)
{
    Q_ASSERT(QThread::currentThread() == thread());
    // Read before the event is moved into the lifecycle, after which it can no longer be asked.
    const bool isOpen = event.get<Event::Open>() != nullptr;
    m_model.notifyWillChange();
    const QList<Outcome> outcomes = m_model.lifecycle().handle(std::move(event));
    // Comes before the outcomes because carrying them out can send nested events, which sync the
    // window to a later state.
    syncWindow(isOpen);
    carryOut(outcomes);
}

void EditorController::finish(EditorExit exit)
{
    Q_ASSERT(QThread::currentThread() == thread());
    const std::optional<ClipItem> original = m_model.lifecycle().original();
    if (!original)
        return;
    // Without a fileExists service the original counts as missing.
    const bool exists = m_services.fileExists && m_services.fileExists(original->content);
    send(Event::finish(exit, exists));
}

bool EditorController::handleKey(const QKeyEvent &event)
{
    Q_ASSERT(QThread::currentThread() == thread());
    using KeyOutcome = EditorLifecycle::KeyOutcome;
    const EditorLifecycle::Key key = EditorKeyAdapter::key(event);
    // This path changes the lifecycle without going through send(), so it has to notify the model
    // itself.
    m_model.notifyWillChange();
    const KeyOutcome outcome = m_model.lifecycle().handleKey(key);
    // Outcomes that need a further step go back in as events; one that matches no branch is
    // already complete, and its key counts as used up.
    if (const auto *finishing = outcome.get<KeyOutcome::Finish>())
        finish(finishing->exit);
    else if (outcome.get<KeyOutcome::NotHandled>())
        return handleTextKey(event);
    else if (outcome.get<KeyOutcome::Close>())
        send(Event::close());
    else if (outcome.get<KeyOutcome::KeepEditing>())
        send(Event::keepEditing());
    else if (outcome.get<KeyOutcome::ConfirmDiscard>())
        send(Event::confirmDiscard());
    return true;
}

// Sorts the key in three steps: a paste is taken whether or not text is being typed, other
// commands run only while typing, and shortcuts recognised by their typed letter alone are
// swallowed. Shift+Insert gives no command but matches Paste without being a letter, so it pastes
// too.
bool EditorController::handleTextKey(const QKeyEvent &event)
{
    using TextCommand = EditorModel::TextCommand;
    const std::optional<TextCommand> command = EditorKeyAdapter::textCommand(event);
    // Shift+Insert is the same key on every layout.
    if (command == TextCommand::Paste
        || (!command && event.matches(QKeySequence::Paste) && !EditorKeyAdapter::isTypedTextShortcut(event)))
        return pasteIntoText();
    if (!isTypingText())
        return false;
    if (command) {
        m_model.runTextCommand(*command);
        return true;
    }
    // The field would take these by their typed letter, which another layout puts on other keys.
    return EditorKeyAdapter::isTypedTextShortcut(event);
}

bool EditorController::isTypingText() const
{
    const EditorLifecycle &lifecycle = m_model.lifecycle();
    const AnnotationSession *session = lifecycle.session();
    // While the discard prompt is up, an open text edit does not count as typing, so shortcuts
    // leave the text alone.
    return session && session->editing() && !lifecycle.isConfirmingDiscard();
}

bool EditorController::pasteIntoText()
{
    // Never left to the text field, whose own paste asks the clipboard's owner and waits for it.
    if (isTypingText() && m_services.clipboardText) {
        const QString text = m_services.clipboardText();
        if (!text.isEmpty())
            m_model.pasteIntoTextField(text);
    }
    // True even when nothing was pasted, or the key would go on to the field and start its own
    // paste.
    return true;
}

bool EditorController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_host.window())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        // With a menu open the key passes through unfiltered; otherwise true stops it from
        // reaching the window.
        return !m_host.isMenuOpen() && handleKey(*static_cast<QKeyEvent *>(event));
    case QEvent::Close:
        // The close button and the window manager's close key: the lifecycle decides.
        event->ignore();
        // Ignoring the event keeps the window open; it goes away only when an outcome hides it, so
        // the prompt can come first.
        send(Event::close());
        return true;
    default:
        return false;
    }
}

void EditorController::watchWindow()
{
    if (m_isWatchingWindow)
        return;
    // With no window the flag stays false, so a later call can still install the filter.
    if (QWindow *window = m_host.window()) {
        window->installEventFilter(this);
        m_isWatchingWindow = true;
    }
}

void EditorController::syncWindow(bool afterOpen)
{
    const EditorLifecycle &lifecycle = m_model.lifecycle();
    // The prompt goes first, so that it is gone before an outcome hides the window.
    if (!lifecycle.isConfirmingDiscard() && m_isPromptShown) {
        m_host.hidePrompt();
        m_isPromptShown = false;
        // A session that is still open gets the focus back from the prompt; without one the window
        // is not raised.
        if (lifecycle.session())
            m_host.activateWindow();
    }
    const std::optional<int> generation = lifecycle.shownGeneration();
    // An unchanged generation leaves the window as it is. A change to none is only recorded here;
    // hiding the window is left to the outcomes.
    if (generation != m_windowGeneration) {
        m_windowGeneration = generation;
        if (const AnnotationSession *session = lifecycle.session()) {
            m_host.showSession(session->picture().size(), m_screen);
            watchWindow();
        }
    }
    // An open event that arrives while the prompt is already up raises the window and prompt
    // again; other events leave a shown prompt alone.
    if (lifecycle.isConfirmingDiscard() && m_host.hasWindow() && (!m_isPromptShown || afterOpen)) {
        m_host.activateWindow();
        m_host.showPrompt();
        m_isPromptShown = true;
    }
}

// The list belongs to the send() call that runs this, so a nested send() works through its own
// list and this one then continues where it was.
void EditorController::carryOut(const QList<Outcome> &outcomes)
{
    for (const Outcome &outcome : outcomes) {
        if (const auto *flatten = outcome.get<Outcome::Flatten>()) {
            startRender(flatten->generation);
        } else if (const auto *commitOutcome = outcome.get<Outcome::Commit>()) {
            commit(*commitOutcome);
        } else if (const auto *paste = outcome.get<Outcome::Paste>()) {
            if (m_services.pasteAfterClose)
                m_services.pasteAfterClose(paste->snippet);
        } else if (const auto *toast = outcome.get<Outcome::Toast>()) {
            if (m_services.showToast)
                m_services.showToast(toast->text);
        } else if (const auto *close = outcome.get<Outcome::Close>()) {
            // The window is hidden before onClose runs, so the panel does not reopen beneath the
            // editor.
            if (m_host.hasWindow())
                m_host.hideWindow();
            if (onClose)
                onClose(close->selecting);
        } else if (outcome.get<Outcome::Dismiss>()) {
            if (m_host.hasWindow())
                m_host.hideWindow();
        }
    }
}

// Does the steps that can fail first: the file is read, then the history entry is added, and only
// then is the clipboard written. A failed read therefore leaves the history untouched, and a
// failed add leaves the clipboard as it was.
void EditorController::commit(const Outcome::Commit &commit)
{
    const int generation = commit.generation;
    std::optional<QByteArray> bytes;
    // Save does not touch the clipboard, so it needs no bytes, and the empty optional later skips
    // writePNG.
    if (commit.exit != EditorExit::Save) {
        bytes = m_services.readFile ? m_services.readFile(commit.path) : std::nullopt;
        if (!bytes) {
            send(Event::commitFailed(generation));
            return;
        }
    }
    const std::optional<QUuid> id = addResult ? addResult(commit.path, commit.original) : std::nullopt;
    if (!id) {
        send(Event::commitFailed(generation));
        return;
    }
    if (bytes && writePNG)
        writePNG(*bytes);
    // Sent last, so that a paste outcome returned for it finds the clipboard already written.
    send(Event::committed(*id, generation));
}

void EditorController::startRender(int generation)
{
    const AnnotationSession *open = m_model.lifecycle().session();
    if (!open)
        return;
    // The worker gets copies only: the session (sharing the read-only picture), the folder and the
    // store function.
    const AnnotationSession session = *open;
    const QString folder = m_imagesDir;
    const auto store = m_services.storePicture;
    auto *watcher = new QFutureWatcher<std::optional<QString>>(this);
    // A controller gone before the result takes the watcher with it: the result is dropped (the
    // stored file is swept as an orphan at the next start).
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        const std::optional<QString> path = watcher->result();
        // Deferred because the watcher is still emitting the signal that runs this code.
        watcher->deleteLater();
        send(Event::flattened(path, generation));
    });
    // Set after the connection is made, so a render that ends at once is still reported. A null
    // picture or a missing store function comes back as nullopt, like a failed store.
    watcher->setFuture(QtConcurrent::run([session, folder, store]() -> std::optional<QString> {
        const QImage picture = AnnotationRenderer::flatten(session);
        if (picture.isNull() || !store)
            return std::nullopt;
        return store(picture, folder);
    }));
}
