#pragma once

#include "AnnotationColor.h"
#include "AnnotationSize.h"
#include "AnnotationTool.h"
#include "EditorExit.h"
#include "EditorLifecycle.h"

#include <QObject>
#include <QVariantList>

// The editor's shared state: the lifecycle, with the open session, read and changed by the
// controller, the toolbar, the canvas and the text field. Whoever changes the lifecycle calls
// notifyWillChange() just before; willChange() is sent at once, and changed() once on a later turn
// of the event loop, after any number of changes, when the views read the new state. A canvas drag
// changes the lifecycle without either, and repaints only the canvas.
//
// For the views it offers the open session's tool, colour and size and the lifecycle's states as
// properties (kept from the last open session while none is open), the toolbar's choices as
// invokables, and the exits and the prompt's answers as signals for the controller.
class EditorModel : public QObject
{
    Q_OBJECT

    Q_PROPERTY(bool hasSession READ hasSession NOTIFY changed)
    // Index into AnnotationTools::allCases.
    Q_PROPERTY(int tool READ tool NOTIFY changed)
    // Index into AnnotationColor::palette().
    Q_PROPERTY(int colorIndex READ colorIndex NOTIFY changed)
    // Index into AnnotationSizes::allCases.
    Q_PROPERTY(int sizeIndex READ sizeIndex NOTIFY changed)
    Q_PROPERTY(bool isEditingText READ isEditingText NOTIFY changed)
    Q_PROPERTY(bool isConfirmingDiscard READ isConfirmingDiscard NOTIFY changed)
    // Tools, colours and sizes; off while the discard prompt is up.
    Q_PROPERTY(bool controlsEnabled READ controlsEnabled NOTIFY changed)
    // Save, Copy and Paste; off during the prompt and while a finish is in flight.
    Q_PROPERTY(bool exitsEnabled READ exitsEnabled NOTIFY changed)
    // The palette in menu order: { id, name ("Red"), color }.
    Q_PROPERTY(QVariantList palette READ palette CONSTANT)

public:
    // An editing shortcut of the in-place text field, told by key position like the editor's keys.
    enum class TextCommand { SelectAll, Cut, Copy, Paste, Undo, Redo };
    Q_ENUM(TextCommand)

    explicit EditorModel(QObject *parent = nullptr);

    EditorLifecycle &lifecycle() { return m_lifecycle; }
    const EditorLifecycle &lifecycle() const { return m_lifecycle; }

    void notifyWillChange();

    bool hasSession() const { return m_lifecycle.session() != nullptr; }
    int tool() const { return m_shown.tool; }
    int colorIndex() const { return m_shown.colorIndex; }
    int sizeIndex() const { return m_shown.sizeIndex; }
    bool isEditingText() const { return m_shown.isEditingText; }
    bool isConfirmingDiscard() const { return m_shown.isConfirmingDiscard; }
    bool controlsEnabled() const { return !m_shown.isConfirmingDiscard; }
    bool exitsEnabled() const { return m_shown.exitsEnabled; }
    // A Save, Copy or Paste of the open session is being rendered or committed.
    bool isFinishing() const;
    QVariantList palette() const;

    // The toolbar's choices: each an edit of the open session (refused during the prompt or a
    // drag); a colour and a size are remembered for the next session even when refused.
    Q_INVOKABLE void chooseTool(int index);
    Q_INVOKABLE void chooseColor(int paletteIndex);
    Q_INVOKABLE void chooseSize(int index);
    void setColor(const AnnotationColor &color);
    void setSize(AnnotationSize size);

    Q_INVOKABLE void requestExit(EditorExits::EditorExit exit) { Q_EMIT exitRequested(exit); }
    Q_INVOKABLE void confirmDiscard() { Q_EMIT discardConfirmed(); }
    Q_INVOKABLE void keepEditing() { Q_EMIT keepEditingChosen(); }
    // Has the in-place text field paste `text` over its selection.
    void pasteIntoTextField(const QString &text) { Q_EMIT textFieldPasteRequested(text); }
    // Has the in-place text field carry out the command (Paste goes through pasteIntoTextField).
    void runTextCommand(TextCommand command) { Q_EMIT textFieldCommandRequested(command); }

Q_SIGNALS:
    void willChange();
    void changed();
    void exitRequested(EditorExits::EditorExit exit);
    void discardConfirmed();
    void keepEditingChosen();
    void textFieldPasteRequested(const QString &text);
    void textFieldCommandRequested(EditorModel::TextCommand command);

private:
    struct Shown
    {
        int tool = 1;
        int colorIndex = 0;
        int sizeIndex = 1;
        bool isEditingText = false;
        bool isConfirmingDiscard = false;
        bool exitsEnabled = false;
    };

    void refreshShown();

    EditorLifecycle m_lifecycle;
    Shown m_shown;
    bool m_changePending = false;
};
