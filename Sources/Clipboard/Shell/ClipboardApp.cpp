#include "ClipboardApp.h"

#include "AnnotationSession.h"
#include "DesktopAppearance.h"
#include "EditorController.h"
#include "EditorModel.h"
#include "EditorStyle.h"
#include "EditorWindow.h"
#include "FloatingPanel.h"
#include "GlobalHotKey.h"
#include "HistoryStore.h"
#include "HistoryViewModel.h"
#include "IconCache.h"
#include "ImageBlobs.h"
#include "PanelKeyAdapter.h"
#include "PanelServices.h"
#include "PasteService.h"
#include "PasteboardWatcher.h"
#include "PrivateFiles.h"
#include "QuillboxQml.h"
#include "SmartActionRunner.h"
#include "StatusItemController.h"
#include "SystemClipboard.h"
#include "Thumbs.h"
#include "ToastPresenter.h"
#include "XSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

using namespace std::chrono_literals;

namespace {
constexpr qsizetype historyCap = 500;
constexpr auto saveDelay = 1000ms;
// CLIPBOARD_SHOW_PANEL opens the panel this long after the start.
constexpr auto showPanelDelay = 400ms;

// A toast shown while the presenter lives.
std::function<void(const QString &)> toastOn(ToastPresenter *toasts)
{
    return [weakToasts = QPointer<ToastPresenter>(toasts)](const QString &text) {
        if (weakToasts)
            weakToasts->show(text);
    };
}

// A paste after the panel or editor closes, while the service lives.
std::function<void(const QString &)> pasteThrough(PasteService *paste)
{
    return [weakPaste = QPointer<PasteService>(paste)](const QString &snippet) {
        if (weakPaste)
            weakPaste->pasteAfterClose(snippet);
    };
}

// The view model's desktop services; the objects must outlive the view model's use of them (a
// destroyed one is skipped).
PanelServices desktopServices(
    SystemClipboard *clipboard, ToastPresenter *toasts, PasteService *paste, SmartActionRunner *runner)
{
    PanelServices services;
    const QPointer<SystemClipboard> weakClipboard(clipboard);
    const QPointer<SmartActionRunner> weakRunner(runner);
    services.writeText = [weakClipboard](const QString &text) {
        if (weakClipboard)
            weakClipboard->writeText(text);
    };
    services.writeFile = [weakClipboard](const QString &path) {
        if (weakClipboard)
            weakClipboard->writeFile(path);
    };
    services.writePng = [weakClipboard](const QByteArray &png) {
        if (weakClipboard)
            weakClipboard->writePng(png);
    };
    services.clipboardText = [weakClipboard] { return weakClipboard ? weakClipboard->text() : QString(); };
    services.showToast = toastOn(toasts);
    services.pasteAfterClose = pasteThrough(paste);
    services.performEffect = [weakRunner](const SmartActionEffect &effect, HistoryViewModel &viewModel) {
        if (weakRunner)
            weakRunner->perform(effect, viewModel);
    };
    return services;
}

}

QString ClipboardApp::supportFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : data + QStringLiteral("/Quillbox");
}

ClipboardApp::ClipboardApp(QObject *parent)
    : QObject(parent)
    , m_frontmostApp(X11Windows(), m_desktopEntries)
{
    Q_ASSERT(QThread::currentThread() == qApp->thread());
    // Before any thread reads a picture: captures, thumbnails and the editor read large ones too.
    ImageBlobs::raiseDecodeLimit();
    // The views' application icons come from the same scan of the desktop entries.
    IconCache::shared().setLookup(IconCache::lookupIn(m_desktopEntries));
    const QDir support(supportFolder());
    // A failure here shows later as silently failing writes.
    PrivateFiles::makeFolder(support.path());
    const QString imagesDir = support.filePath(QStringLiteral("images"));
    // Folders made before, or by someone else, may be open to others.
    PrivateFiles::restrictFolder(support.path());
    PrivateFiles::restrictFolder(imagesDir);
    // History records name picture files by path: only those in this folder are ever touched.
    ImageBlobs::useFolder(imagesDir);

    m_store = std::make_unique<JSONHistoryStore>(
        support.filePath(QStringLiteral("history.json")), historyCap, saveDelay);

    // The services the view model reaches the desktop through; the toast shares the panel's engine.
    m_engine = std::make_unique<QQmlEngine>();
    QuillboxQml::prepareEngine(*m_engine);
    // The editor's views follow the desktop's appearance that their engine holds.
    m_xsettings = std::make_unique<XSettings>();
    auto *appearance = new DesktopAppearance([settings = m_xsettings.get()] { return settings->themeName(); },
        QDBusConnection::sessionBus(), m_engine.get());
    m_xsettings->watch([appearance] { appearance->reloadThemeName(); });
    m_toasts = std::make_unique<ToastPresenter>(m_engine.get());
    m_paste = std::make_unique<PasteService>(X11Windows(), KeystrokeSender(), toastOn(m_toasts.get()));
    m_paste->setCopyToPrimary([clipboard = &m_clipboard] { return clipboard->copyTextToPrimary(); });
    RunnerServices runnerServices;
    runnerServices.writeText
        = [clipboard = &m_clipboard](const QString &text) { clipboard->writeText(text); };
    runnerServices.writePng = [clipboard = &m_clipboard](const QByteArray &png) { clipboard->writePng(png); };
    runnerServices.showToast = toastOn(m_toasts.get());
    m_runner = std::make_unique<SmartActionRunner>(std::move(runnerServices));
    m_viewModel = std::make_unique<HistoryViewModel>(
        *m_store, desktopServices(&m_clipboard, m_toasts.get(), m_paste.get(), m_runner.get()));

    m_watcher = std::make_unique<PasteboardWatcher>(m_clipboard, *m_store, imagesDir, m_frontmostApp);
    // After a history that could not be read, every picture file would look orphaned; the
    // pictures named in one kept aside earlier are kept.
    if (!m_store->loadFailed())
        ImageBlobs::sweepOrphans(imagesDir, m_store->items(), m_store->keptAsideFiles());

    m_statusItem = std::make_unique<StatusItemController>();
    m_panel = std::make_unique<FloatingPanel>();
    buildPanelView();
    m_statusItem->show();

    const QPointer<HistoryViewModel> viewModel(m_viewModel.get());
    const QPointer<FloatingPanel> panel(m_panel.get());
    const QPointer<PasteboardWatcher> watcher(m_watcher.get());

    connect(m_watcher.get(), &PasteboardWatcher::changed, m_viewModel.get(), [viewModel] {
        if (viewModel)
            viewModel->refresh();
    });
    m_watcher->start();

    m_viewModel->onRequestClose = [panel] {
        if (panel)
            panel->hide();
    };
    m_viewModel->markOwnChange = [watcher] {
        if (watcher)
            watcher->markOwnChange();
    };
    buildEditor(imagesDir);
    // Alerts go above the editor, else above the panel.
    m_statusItem->setDialogOwner(
        [editor = QPointer<QWindow>(m_editorWindow.get()), panel = QPointer<QWindow>(m_panel.get())]() -> QWindow * {
            for (QWindow *window : { editor.data(), panel.data() }) {
                if (window && window->isVisible())
                    return window;
            }
            return nullptr;
        });

    wireStatusItem();
    connect(m_statusItem.get(), &StatusItemController::clearHistoryConfirmed, m_viewModel.get(), [viewModel] {
        if (viewModel)
            viewModel->clearHistory();
    });
    // The store's final write runs on aboutToQuit.
    connect(m_statusItem.get(), &StatusItemController::quitRequested, QCoreApplication::instance(),
        &QCoreApplication::quit, Qt::QueuedConnection);

    m_panel->setKeyHandler([this](QKeyEvent *event) { return routeKey(event); });

    if (qEnvironmentVariableIsSet("CLIPBOARD_SHOW_PANEL")) {
        QTimer::singleShot(showPanelDelay, this, [this] {
            Q_ASSERT(QThread::currentThread() == qApp->thread());
            show();
        });
    }

    const QPointer<ClipboardApp> self(this);
    m_hotKey = std::make_unique<GlobalHotKey>([self] {
        if (self)
            self->togglePanel();
    });

    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { m_store->flush(); });
    m_exitHook = std::make_unique<ExitHook>([this] { m_store->flush(); });
    connect(&m_quitSignals, &QuitSignals::received, QCoreApplication::instance(), &QCoreApplication::quit);
}

ClipboardApp::~ClipboardApp()
{
    IconCache::shared().setLookup({});
    ImageBlobs::useFolder({});
}

void ClipboardApp::buildEditor(const QString &imagesDir)
{
    m_editorModel = std::make_unique<EditorModel>();
    m_editorWindow = std::make_unique<EditorWindow>(*m_engine, *m_editorModel);
    EditorServices services;
    services.showToast = toastOn(m_toasts.get());
    services.pasteAfterClose = pasteThrough(m_paste.get());
    services.clipboardText = [clipboard = &m_clipboard] { return clipboard->text(); };
    m_editor = std::make_unique<EditorController>(imagesDir, *m_editorModel, *m_editorWindow, services);

    const QPointer<ClipboardApp> self(this);
    const QPointer<HistoryViewModel> viewModel(m_viewModel.get());
    m_viewModel->onAnnotate = [self](const ClipItem &clip, const QImage &picture) {
        if (self)
            self->annotate(clip, picture);
    };
    m_editor->addResult = [viewModel](const QString &path, const ClipItem &original) -> std::optional<QUuid> {
        if (!viewModel)
            return std::nullopt;
        return viewModel->addAnnotateResult(path, original);
    };
    m_editor->writePNG = [viewModel, clipboard = &m_clipboard](const QByteArray &png) {
        if (!viewModel)
            return;
        clipboard->writePng(png);
        if (viewModel->markOwnChange)
            viewModel->markOwnChange();
    };
    m_editor->onClose = [self](std::optional<QUuid> selecting) {
        if (self)
            self->show(selecting);
    };
}

void ClipboardApp::annotate(const ClipItem &clip, const QImage &picture)
{
    Q_ASSERT(QThread::currentThread() == qApp->thread());
    QScreen *screen = m_panel->screen();
    m_panel->hide();
    // The hidden panel's preview of the picture (up to 1600 pixels, 10 MB) is not needed while the
    // editor shows it: without a selection the preview lets go of its copy, and the cache drops its
    // own. The panel selects again whenever it opens.
    m_viewModel->setSelectedID(std::nullopt);
    Thumbs::forget(Thumbs::key(clip.content, Thumbs::previewPixels));
    m_editor->setScreen(screen);
    AnnotationSession session(picture, EditorStyle::color(), EditorStyle::size());
    m_editor->send(EditorLifecycle::Event::open(clip, session));
}

void ClipboardApp::buildPanelView()
{
    QQmlComponent component(m_engine.get(), QUrl(QString::fromLatin1(panelViewUrl)));
    // Qt 6.4 crashes in createWithInitialProperties() on a component that failed to load.
    QObject *view = component.isReady() ? component.createWithInitialProperties(
                        { { QStringLiteral("viewModel"), QVariant::fromValue(m_viewModel.get()) } })
                                        : nullptr;
    m_panelView.reset(qobject_cast<QQuickItem *>(view));
    if (!m_panelView) {
        delete view;
        // The panel still opens and closes, empty.
        qWarning().noquote() << "The panel's view failed to load:" << component.errorString();
        return;
    }
    m_panelView->setParentItem(m_panel->contentItem());
    m_panelView->setSize(m_panel->size());
    m_panelView->setFocus(true);
    const auto fit = [this] {
        if (m_panelView)
            m_panelView->setSize(m_panel->size());
    };
    connect(m_panel.get(), &QWindow::widthChanged, m_panelView.get(), fit);
    connect(m_panel.get(), &QWindow::heightChanged, m_panelView.get(), fit);
}

// The status item's clicks, also those that the open panel's pointer grab takes.
void ClipboardApp::wireStatusItem()
{
    m_clock.start();
    const QPointer<StatusItemController> statusItem(m_statusItem.get());
    const QPointer<FloatingPanel> panel(m_panel.get());
    m_panel->setStatusItemArea([statusItem] { return statusItem ? statusItem->iconGeometry() : QRect(); });
    connect(m_panel.get(), &FloatingPanel::willClose, m_statusItem.get(), [statusItem] {
        if (statusItem)
            statusItem->setHighlighted(false);
    });
    connect(m_panel.get(), &FloatingPanel::closedByPressOutside, this, [this] {
        m_toggleGuard.panelClosedByPress(m_clock.elapsed(), !m_statusItem->iconGeometry().isEmpty());
    });
    // The panel's close was that click's toggle; a menu click still opens the menu.
    connect(m_panel.get(), &FloatingPanel::statusItemClicked, m_statusItem.get(),
        [statusItem](Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
            if (statusItem && StatusClicks::forButton(button, modifiers) == StatusClick::OpenMenu)
                statusItem->showMenu();
        });
    connect(m_statusItem.get(), &StatusItemController::toggleRequested, this, [this] {
        if (m_toggleGuard.admitsToggle(m_clock.elapsed()))
            togglePanel();
    });
    connect(m_statusItem.get(), &StatusItemController::menuAboutToOpen, m_panel.get(), [panel] {
        if (panel && panel->isVisible())
            panel->hide();
    });
}

void ClipboardApp::show(std::optional<QUuid> id)
{
    Q_ASSERT(QThread::currentThread() == qApp->thread());
    m_toggleGuard.panelShown();
    const QRect frame = m_panel->frameUnder(m_statusItem->iconGeometry());
    // The window in front now receives the paste; the panel never becomes the active window.
    m_paste->rememberTarget();
    m_panel->present(frame, [this, frame, id] {
        // Laid out for the new height before the view model's reset renders it.
        if (m_panelView)
            m_panelView->setSize(frame.size());
        m_viewModel->panelWillShow(id);
    });
    m_statusItem->setHighlighted(true);
}

void ClipboardApp::togglePanel()
{
    Q_ASSERT(QThread::currentThread() == qApp->thread());
    if (m_panel->isVisible())
        m_panel->hide();
    else
        show();
}

bool ClipboardApp::routeKey(QKeyEvent *event)
{
    const PanelKey key = PanelKeyAdapter::key(*event, PanelKeyAdapter::caretOf(m_panel->activeFocusItem()));
    return m_viewModel->handleKey(key);
}
