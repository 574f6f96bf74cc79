#pragma once

#include "ClipItem.h"
#include "EditorExit.h"
#include "EditorLifecycle.h"
#include "EditorServices.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

class EditorModel;
class EditorWindowHost;
class QKeyEvent;

// The annotation editor's engine. Every input that reaches the editor (a picture to open, an exit
// from the toolbar or a key, the window's close button, an answer to the discard prompt, the
// result of the background render) becomes an event for the editor lifecycle; the controller
// then brings the window and the prompt in line with the lifecycle's new state and carries out the
// returned outcomes strictly in order. Outcomes are the editor's only way out: it renders, encodes
// and stores the picture on a worker thread (on a copy of the session, since the lifecycle's
// session lives only until its next change), hands the stored file to the history and the
// clipboard through callbacks, pastes, shows toasts, hides its window and asks the panel to
// reopen. An event raised while carrying out outcomes (the commit's answer) is handled at once,
// nested, before the remaining outcomes.
//
// Keys and close requests come through one event filter on the editor window: the key goes to
// the lifecycle's key map, and what it leaves unhandled goes on to the window (the text field),
// but for the text's editing shortcuts, which the controller tells by key position and hands the
// text field itself (a paste with the clipboard's text).
// The composition root makes one controller at start-up. Main thread only.
class EditorController : public QObject
{
    Q_OBJECT

public:
    using Event = EditorLifecycle::Event;
    using Outcome = EditorLifecycle::Outcome;

    // `host` and `model` must outlive the controller.
    EditorController(const QString &imagesDir, EditorModel &model, EditorWindowHost &host,
        EditorServices services, QObject *parent = nullptr);
    ~EditorController() override;

    // Set once by the composition root; each is skipped while unset. addResult adds the stored
    // picture at the path to the history as a picture clip derived from the opened clip and
    // answers the history's clip for that file, none when it could not.
    std::function<std::optional<QUuid>(const QString &path, const ClipItem &original)> addResult;
    // Puts the finished picture's PNG bytes on the clipboard as the program's own write.
    std::function<void(const QByteArray &png)> writePNG;
    // Reopens the history panel with the clip selected (none: the first row).
    std::function<void(std::optional<QUuid> selecting)> onClose;

    // The screen the next session's window is placed on; set before each open event.
    void setScreen(QScreen *screen) { m_screen = screen; }
    QScreen *screen() const { return m_screen; }

    EditorModel &model() const { return m_model; }
    QString imagesDir() const { return m_imagesDir; }

    void send(Event event);
    // Save, Copy or Paste of the open session; nothing when none is open.
    void finish(EditorExit exit);
    // True when the key was used up.
    bool handleKey(const QKeyEvent &event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void syncWindow(bool afterOpen);
    void carryOut(const QList<Outcome> &outcomes);
    void commit(const Outcome::Commit &commit);
    void startRender(int generation);
    void watchWindow();
    // A key the lifecycle left alone: the in-place text's editing shortcuts by key position; true
    // when the key is used up.
    bool handleTextKey(const QKeyEvent &event);
    bool isTypingText() const;
    // A paste shortcut: the clipboard's text into the text being typed, if any; true.
    bool pasteIntoText();

    const QString m_imagesDir;
    EditorModel &m_model;
    EditorWindowHost &m_host;
    EditorServices m_services;
    QPointer<QScreen> m_screen;
    // The generation the window was last set up for.
    std::optional<int> m_windowGeneration;
    bool m_isPromptShown = false;
    bool m_isWatchingWindow = false;
};
