#include "FloatingPanel.h"

#include "Theme.h"
#include "X11Windows.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QSurfaceFormat>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The grab fails while another client still holds the keyboard (a menu, a tray's click);
// retry briefly, then give up and close.
constexpr int grabRetryMs = 5;
constexpr int grabAttempts = 40;

}

FloatingPanel::FloatingPanel(QWindow *parent)
    : QQuickWindow(parent)
{
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    setTitle(u"Quillbox"_s);
    resize(panelWidth, maximumPanelHeight);
    if (isCompositing()) {
        QSurfaceFormat surface = format();
        surface.setAlphaBufferSize(8);
        setFormat(surface);
        setColor(Qt::transparent);
    } else {
        // Without a compositor a transparent corner would show black: stay opaque.
        setColor(Theme::backdrop());
    }
    m_grabRetry.setInterval(grabRetryMs);
    connect(&m_grabRetry, &QTimer::timeout, this, &FloatingPanel::takeGrabs);
}

FloatingPanel::~FloatingPanel() = default;

QRect FloatingPanel::frameUnder(const QRect &anchor, const QRect &available)
{
    const int height
        = std::max(0, std::min(available.height() - topMargin - bottomMargin, maximumPanelHeight));
    int x = anchor.x() + anchor.width() / 2 - panelWidth / 2;
    x = std::min(x, available.x() + available.width() - panelWidth - sideMargin);
    x = std::max(x, available.x() + sideMargin);
    int top = std::max(anchor.y() + anchor.height() + gapBelowAnchor, available.y() + topMargin);
    if (top + height > available.y() + available.height())
        top = available.y() + available.height() - height;
    return QRect(x, top, panelWidth, height);
}

QRect FloatingPanel::frameUnder(const QRect &trayIconGeometry) const
{
    const bool hasAnchor = trayIconGeometry.isValid() && !trayIconGeometry.isEmpty();
    QScreen *screen = QGuiApplication::screenAt(hasAnchor ? trayIconGeometry.center() : QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : geometry();
    if (hasAnchor)
        return frameUnder(trayIconGeometry, available);
    // As if a status item sat above the area's top right corner.
    return frameUnder(
        QRect(available.x() + available.width(), available.y() - gapBelowAnchor, 0, 0), available);
}

void FloatingPanel::present(const QRect &frame, const std::function<void()> &willShow)
{
    resize(frame.size());
    if (willShow)
        willShow();
    setPosition(frame.topLeft());
    show();
    raise();
    m_keyboardGrabbed = false;
    m_grabAttempts = 0;
    takeGrabs();
}

bool FloatingPanel::isCompositing()
{
    return X11Windows().hasCompositingManager();
}

void FloatingPanel::takeGrabs()
{
    if (!isVisible()) {
        m_grabRetry.stop();
        return;
    }
    if (!m_keyboardGrabbed)
        m_keyboardGrabbed = setKeyboardGrabEnabled(true);
    if (m_keyboardGrabbed) {
        m_grabRetry.stop();
        setMouseGrabEnabled(true);
        return;
    }
    if (++m_grabAttempts < grabAttempts) {
        m_grabRetry.start();
        return;
    }
    // A panel without the keyboard would take no keys, and without the pointer grab a click
    // outside could not close it. Platforms without grabs at all (offscreen) keep it open.
    m_grabRetry.stop();
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        hide();
}

void FloatingPanel::releaseGrabs()
{
    m_grabRetry.stop();
    setMouseGrabEnabled(false);
    setKeyboardGrabEnabled(false);
    m_keyboardGrabbed = false;
}

bool FloatingPanel::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Hide:
        m_heldStatusButton = Qt::NoButton;
        releaseGrabs();
        Q_EMIT willClose();
        break;
    case QEvent::MouseButtonPress: {
        // With the pointer grabbed, a press anywhere on the screen comes here.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (QRectF(QPointF(0, 0), size()).contains(mouse->position()))
            break;
        const QRect statusItem = m_statusItemArea ? m_statusItemArea() : QRect();
        if (statusItem.contains(mouse->globalPosition().toPoint())) {
            // Closing now would hand the release to the tray, which may take it for a new click.
            m_heldStatusButton = mouse->button();
            return true;
        }
        hide();
        Q_EMIT closedByPressOutside();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_heldStatusButton == Qt::NoButton || mouse->button() != m_heldStatusButton)
            break;
        const Qt::MouseButton button = m_heldStatusButton;
        hide();
        Q_EMIT statusItemClicked(button, mouse->modifiers());
        return true;
    }
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (m_keyHandler && m_keyHandler(key)) {
            key->accept();
            return true;
        }
        key->ignore();
        const bool handled = QQuickWindow::event(event);
        // The "cancel" of a panel: Escape that no control took.
        if (!key->isAccepted() && key->key() == Qt::Key_Escape)
            hide();
        return handled;
    }
    default:
        break;
    }
    return QQuickWindow::event(event);
}
