#include "EditorWindow.h"

#include "EditorGeometry.h"
#include "EditorModel.h"
#include "Theme.h"
#include "X11Windows.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>
#include <QThread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {
// How long the first opening waits for the window manager to tell the frame's size.
constexpr auto frameAnswerTime = 200ms;
}

EditorWindow::EditorWindow(QQmlEngine &engine, EditorModel &model, QWindow *parent)
    : QQuickWindow(parent)
    , m_engine(engine)
    , m_model(model)
{
    setFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
        | Qt::WindowStaysOnTopHint);
    setTitle(u"Annotate"_s);
    setColor(Theme::backdrop());
    resize(EditorGeometry::minimumContent.width(), EditorGeometry::minimumContent.height() + toolbarHeight);
    // The view is parented to the content item, which does not resize its children, so the size is
    // passed on by hand.
    const auto fit = [this] {
        if (m_view)
            m_view->setSize(size());
    };
    connect(this, &QWindow::widthChanged, this, fit);
    connect(this, &QWindow::heightChanged, this, fit);
}

EditorWindow::~EditorWindow()
{
    // setParentItem() gives a visual parent, not an owner, so the view is deleted here, while the
    // engine and model still exist.
    delete m_view;
}

QWindow *EditorWindow::window() const
{
    return m_isSetUp ? const_cast<EditorWindow *>(this) : nullptr;
}

void EditorWindow::showSession(const QSize &picturePixels, QScreen *screen)
{
    Q_ASSERT(QThread::currentThread() == qApp->thread());
    m_isSetUp = true;
    m_picturePixels = picturePixels;
    m_screen = screen ? screen : QGuiApplication::primaryScreen();

    // A fresh view for every session.
    dropView();
    if (!m_component)
        m_component = std::make_unique<QQmlComponent>(&m_engine, QUrl(QString::fromLatin1(viewUrl)));
    // Qt 6.4 crashes in createWithInitialProperties() on a component that failed to load.
    QObject *created = m_component->isReady()
        ? m_component->createWithInitialProperties({ { u"model"_s, QVariant::fromValue(&m_model) } })
        : nullptr;
    m_view = qobject_cast<QQuickItem *>(created);
    if (!m_view) {
        delete created;
        qWarning().noquote() << "The editor's view failed to load:" << m_component->errorString();
    } else {
        m_view->setParentItem(contentItem());
        m_view->setSize(size());
    }

    placeOn(m_screen);
    activateWindow();
}

void EditorWindow::placeOn(QScreen *screen)
{
    if (!screen)
        return;
    setScreen(screen);
    if (!m_frameKnown && !isVisible())
        requestFrameMargins();
    const QSizeF chrome(m_frameMargins.left() + m_frameMargins.right(),
        m_frameMargins.top() + m_frameMargins.bottom() + toolbarHeight);
    const QSize content = EditorGeometry::contentSize(
        m_picturePixels, screen->devicePixelRatio(), screen->availableGeometry(), chrome);
    const QSize windowSize(content.width(), content.height() + toolbarHeight);
    setMinimumSize(windowSize);
    setMaximumSize(windowSize);
    resize(windowSize);
    const QSizeF frame = windowSize.grownBy(m_frameMargins);
    setFramePosition(EditorGeometry::centredOrigin(screen->availableGeometry(), frame).toPoint());
}

void EditorWindow::requestFrameMargins()
{
    // The frame follows the window's hints: fixed in size, it has no resize handles.
    create();
    setMinimumSize(size());
    setMaximumSize(size());
    if (const auto extents = X11Windows().requestFrameExtents(winId(), frameAnswerTime)) {
        m_frameMargins = *extents;
        m_frameKnown = true;
    }
}

void EditorWindow::hideWindow()
{
    hide();
    // A hidden editor keeps nothing of its last session: neither its view, nor the native window
    // with its backing store (on X11 a shared-memory image of the window's size), which the next
    // session makes again.
    dropView();
    // The scene graph keeps the backing store until the window object goes, but resizes it to
    // the window's size at each frame: a frame of one pixel gives its memory back.
    resize(1, 1);
    grabWindow();
    releaseResources();
    destroy();
}

void EditorWindow::dropView()
{
    // It may still be on the stack of its own event.
    if (!m_view)
        return;
    m_view->setParentItem(nullptr);
    m_view->setVisible(false);
    m_view->deleteLater();
    m_view = nullptr;
}

void EditorWindow::activateWindow()
{
    if (!isVisible()) {
        create();
        X11Windows().setOnAllWorkspacesBeforeMap(winId());
    }
    show();
    raise();
    requestActivate();
}

void EditorWindow::showPrompt()
{
    if (m_view)
        m_view->setProperty("promptVisible", true);
}

void EditorWindow::hidePrompt()
{
    if (m_view)
        m_view->setProperty("promptVisible", false);
}

bool EditorWindow::isMenuOpen() const
{
    return m_view && m_view->property("menuOpen").toBool();
}

bool EditorWindow::event(QEvent *event)
{
    // The frame is known once the window manager has framed the window; a frame other than the
    // guess places the window again, so that it is centred and the screen margins hold.
    if (event->type() == QEvent::Expose && isExposed()) {
        const QMargins measured = frameMargins();
        if (!measured.isNull()) {
            // Also a frame equal to the guess: later openings need not ask the window manager.
            m_frameKnown = true;
            if (measured != m_frameMargins) {
                m_frameMargins = measured;
                placeOn(m_screen);
            }
        }
    }
    return QQuickWindow::event(event);
}
