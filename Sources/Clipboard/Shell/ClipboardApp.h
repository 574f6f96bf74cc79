#pragma once

#include "ClipItem.h"
#include "DesktopEntries.h"
#include "ExitHook.h"
#include "FrontmostApp.h"
#include "QuitSignals.h"
#include "StatusClick.h"
#include "SystemClipboard.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

class EditorController;
class EditorModel;
class EditorWindow;
class FloatingPanel;
class GlobalHotKey;
class HistoryViewModel;
class JSONHistoryStore;
class PasteService;
class PasteboardWatcher;
class QImage;
class QKeyEvent;
class QQmlEngine;
class XSettings;
class QQuickItem;
class SmartActionRunner;
class StatusItemController;
class ToastPresenter;

// The composition root: creates the program's long-lived parts in order, owns them until the
// process ends and connects them. Every connection holds its target weakly (a QPointer, or a part
// this object owns and outlives), so no part holds another. It makes no decisions of its own:
// keys go to the view model, placement to FloatingPanel, the menu to StatusItemController, what
// a click on the status item means to StatusClicks.
// Create it after the QApplication, on the GUI thread.
class ClipboardApp : public QObject
{
    Q_OBJECT

public:
    // The folder of the history and its pictures ("Quillbox" in the user's data folder, normally
    // ~/.local/share/Quillbox); empty when the system names no data folder.
    static QString supportFolder();

    // The panel's root view.
    static constexpr auto panelViewUrl = "qrc:/Quillbox/qml/PanelView.qml";

    explicit ClipboardApp(QObject *parent = nullptr);
    ~ClipboardApp() override;

    // Places the panel under the status item, resets the view model for this opening with `id`
    // (else the first row) selected, and shows the panel with its keyboard and pointer grabs.
    // An open panel is placed and reset again.
    void show(std::optional<QUuid> id = std::nullopt);
    // The hot key's and the status item's left click (the latter past the toggle guard): closes
    // an open panel, else show().
    void togglePanel();

    // For tests and benchmarks.
    FloatingPanel *panel() const { return m_panel.get(); }
    HistoryViewModel *viewModel() const { return m_viewModel.get(); }
    StatusItemController *statusItem() const { return m_statusItem.get(); }
    EditorController *editor() const { return m_editor.get(); }
    EditorWindow *editorWindow() const { return m_editorWindow.get(); }

private:
    void buildPanelView();
    void wireStatusItem();
    bool routeKey(QKeyEvent *event);
    void buildEditor(const QString &imagesDir);
    // Hands a picture clip from the panel to the editor, on the panel's screen.
    void annotate(const ClipItem &clip, const QImage &picture);

    QuitSignals m_quitSignals;
    DesktopEntries m_desktopEntries;
    FrontmostApp m_frontmostApp;
    SystemClipboard m_clipboard;
    // Destroyed in reverse order: the views go before the view model they show, the view model
    // before the store it reads, the QML engine after everything it loaded.
    std::unique_ptr<JSONHistoryStore> m_store;
    std::unique_ptr<HistoryViewModel> m_viewModel;
    std::unique_ptr<PasteboardWatcher> m_watcher;
    std::unique_ptr<QQmlEngine> m_engine;
    // Destroyed before the engine: its watch calls the appearance that the engine holds.
    std::unique_ptr<XSettings> m_xsettings;
    std::unique_ptr<ToastPresenter> m_toasts;
    std::unique_ptr<PasteService> m_paste;
    std::unique_ptr<SmartActionRunner> m_runner;
    std::unique_ptr<StatusItemController> m_statusItem;
    std::unique_ptr<FloatingPanel> m_panel;
    std::unique_ptr<QQuickItem> m_panelView;
    std::unique_ptr<EditorModel> m_editorModel;
    std::unique_ptr<EditorWindow> m_editorWindow;
    std::unique_ptr<EditorController> m_editor;
    std::unique_ptr<GlobalHotKey> m_hotKey;
    QElapsedTimer m_clock;
    StatusClicks::ToggleGuard m_toggleGuard;
    // The history's final write when the X server goes away.
    std::unique_ptr<ExitHook> m_exitHook;
};
