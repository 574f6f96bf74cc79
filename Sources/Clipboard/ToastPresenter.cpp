/*
 * Puts a short message into a window that is made once and then shown and hidden again for each
 * toast. show() runs in a fixed order: end the earlier toast, make sure of the view, set the text,
 * measure the card, place and mask the window, start the timer. On X11 the mask depends on whether
 * a compositing manager runs, which isCompositing() asks the X server each time, so a manager
 * started or stopped between two toasts is noticed.
 */
#include "ToastPresenter.h"

#include "QuillboxQml.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QPainter>
#include <QQuickItem>
#include <QQuickView>
#include <QRegion>
#include <QScreen>
#include <QThread>
#include <QtMath>

#include <cstdlib>
#include <xcb/xcb.h>

namespace {

constexpr qreal cornerRadius = 12;

// Null when the program does not run on X11. The connection belongs to Qt, so callers must not
// close it.
xcb_connection_t *x11Connection()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Without a compositing manager X11 shows the transparent corners of the card as black.
bool isCompositing()
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return true;
    int screen = 0;
    char *host = nullptr;
    int display = 0;
    // A result of 0 means that DISPLAY could not be parsed; screen 0 is then assumed. ":0.1" gives
    // screen 1 and so the name _NET_WM_CM_S1.
    if (xcb_parse_display(qgetenv("DISPLAY").constData(), &host, &display, &screen) == 0)
        screen = 0;
    // xcb_parse_display() allocates the host name for the caller to free; free() accepts the null
    // it starts with.
    std::free(host);
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    // With only_if_exists set, a name nobody has used yet comes back as XCB_ATOM_NONE instead of
    // being created; no manager can then own it.
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, true, quint16(name.size()), name.constData()), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    if (selection == XCB_ATOM_NONE)
        return false;
    // A compositing manager makes itself known by owning this selection. A missing reply counts as
    // no manager, which leads to the mask.
    xcb_get_selection_owner_reply_t *owner
        = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool owned = owner && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return owned;
}

QRegion roundedRegion(const QSize &size)
{
    QBitmap bitmap(size);
    // color0 stays outside the region, color1 becomes part of it.
    bitmap.fill(Qt::color0);
    QPainter painter(&bitmap);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::color1);
    painter.drawRoundedRect(QRectF(QPointF(0, 0), size), cornerRadius, cornerRadius);
    painter.end();
    return QRegion(bitmap);
}

} // namespace

ToastPresenter::ToastPresenter(QQmlEngine *engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
{
    m_hideTimer.setSingleShot(true);
    // A coarse timer may be off by 5 %, which is 95 ms of these 1900.
    m_hideTimer.setTimerType(Qt::PreciseTimer);
    m_hideTimer.setInterval(displayTime);
    connect(&m_hideTimer, &QTimer::timeout, this, &ToastPresenter::hide);
}

ToastPresenter::~ToastPresenter() = default;

void ToastPresenter::show(const QString &text)
{
    Q_ASSERT(QThread::currentThread() == qApp->thread());
    // Stopped before the new toast is set up, so that a timeout meant for the old one cannot hide
    // it.
    m_hideTimer.stop();
    hide();
    if (!ensureView())
        return;

    QQuickItem *card = m_view->rootObject();
    card->setProperty("message", text);
    // The card's own wish for its size, taken once the message is in place.
    const QSize size(qCeil(card->implicitWidth()), qCeil(card->implicitHeight()));

    QScreen *screen = QGuiApplication::primaryScreen();
    if (screen)
        m_view->setScreen(screen);
    m_view->setGeometry(QRect(screen ? position(screen->availableGeometry(), size) : QPoint(0, 0), size));
    m_view->setMask(isCompositing() ? QRegion() : roundedRegion(size));
    m_view->show();
    m_hideTimer.start();
}

QWindow *ToastPresenter::window() const
{
    return m_view && m_view->isVisible() ? m_view.get() : nullptr;
}

QPoint ToastPresenter::position(const QRect &available, const QSize &size)
{
    const QRectF area(available);
    return QPoint(
        qRound(area.center().x() - size.width() * 0.5), qRound(area.bottom() - bottomMargin - size.height()));
}

bool ToastPresenter::ensureView()
{
    // The null root object of a failed load is the lasting sign of failure: the view exists, and
    // show() gives up each time.
    if (m_view)
        return m_view->rootObject() != nullptr;

    m_view = m_engine ? std::make_unique<QQuickView>(m_engine, nullptr) : std::make_unique<QQuickView>();
    QuillboxQml::prepareEngine(*m_view->engine());
    // Shown by the window system without the window manager, never focused, invisible to the mouse.
    m_view->setFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
        | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
    QSurfaceFormat format = m_view->format();
    // Asked for before the first show(), since the format is fixed when the native window is
    // created; without alpha the transparent background has no effect.
    format.setAlphaBufferSize(8);
    m_view->setFormat(format);
    m_view->setColor(Qt::transparent);
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->setSource(QUrl(QStringLiteral("qrc:/Quillbox/qml/Toast.qml")));
    if (!m_view->rootObject()) {
        qWarning() << "Toast view failed to load:" << m_view->errors();
        return false;
    }
    return true;
}

void ToastPresenter::hide()
{
    if (m_view)
        m_view->hide();
}
