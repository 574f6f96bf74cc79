/*
 * Shows a short text in a small frameless window and takes it away when a timer runs out. show()
 * hides an earlier toast, has ensureView() create the window on first use, gives the card its
 * text, fits and places the window and starts the timer, whose timeout calls hide(). The view
 * outlives the single toast, so the QML is loaded once.
 */
#include "ToastPresenter.h"

#include "QuillboxQml.h"
#include "X11Windows.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QPainter>
#include <QQuickItem>
#include <QQuickView>
#include <QRegion>
#include <QScreen>
#include <QThread>
#include <QtMath>

namespace {

constexpr qreal cornerRadius = 12;

// Without a compositing manager X11 shows the transparent corners of the card as black; off X11
// they are left to the platform.
bool isCompositing()
{
    const X11Windows windows;
    return !windows.isAvailable() || windows.hasCompositingManager();
}

QRegion roundedRegion(const QSize &size)
{
    // One bit per pixel: the region consists of the pixels painted in color1, so the corners are
    // cut without smoothing.
    QBitmap bitmap(size);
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
    m_hideTimer.setTimerType(Qt::PreciseTimer);
    m_hideTimer.setInterval(displayTime);
    connect(&m_hideTimer, &QTimer::timeout, this, &ToastPresenter::hide);
}

ToastPresenter::~ToastPresenter() = default;

void ToastPresenter::show(const QString &text)
{
    Q_ASSERT(QThread::currentThread() == qApp->thread());
    // Otherwise the earlier toast's remaining time could cut the new one short.
    m_hideTimer.stop();
    hide();
    if (!ensureView())
        return;

    QQuickItem *card = m_view->rootObject();
    card->setProperty("message", text);
    // Read after the message is set, so that a size that depends on the text is the new one;
    // rounded up so that no fraction of a pixel is cut off.
    const QSize size(qCeil(card->implicitWidth()), qCeil(card->implicitHeight()));

    QScreen *screen = QGuiApplication::primaryScreen();
    if (screen)
        m_view->setScreen(screen);
    m_view->setGeometry(QRect(screen ? position(screen->availableGeometry(), size) : QPoint(0, 0), size));
    // An empty region removes the mask, also one left by an earlier toast.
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
    // In QRectF the bottom is y + height, not one less as in QRect. An area of 1920 × 1040 at the
    // origin and a toast of 300 × 40 give x = 960 − 150 = 810 and y = 1040 − 66 − 40 = 934.
    const QRectF area(available);
    return QPoint(
        qRound(area.center().x() - size.width() * 0.5), qRound(area.bottom() - bottomMargin - size.height()));
}

bool ToastPresenter::ensureView()
{
    // A view whose QML failed to load is kept too, so later toasts are dropped without another
    // attempt or warning.
    if (m_view)
        return m_view->rootObject() != nullptr;

    m_view = m_engine ? std::make_unique<QQuickView>(m_engine, nullptr) : std::make_unique<QQuickView>();
    QuillboxQml::prepareEngine(*m_view->engine());
    // Shown by the window system without the window manager, never focused, invisible to the mouse.
    m_view->setFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
        | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
    QSurfaceFormat format = m_view->format();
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
