#include "PasteService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <algorithm>

namespace {

constexpr std::chrono::milliseconds activationPollInterval { 10 };

} // namespace

PasteService::PasteService(X11Windows windows, KeystrokeSender keys, ToastFunction showToast, QObject *parent)
    : QObject(parent)
    , m_windows(windows)
    , m_keys(keys)
    , m_showToast(std::move(showToast))
{ }

void PasteService::rememberTarget()
{
    Q_ASSERT(QThread::currentThread() == qApp->thread());
    const std::optional<X11Windows::WindowId> active = m_windows.activeWindow();
    // The editor may still be the active window when the panel reopens after Save; a paste into
    // a window of this program would vanish, so the previous target stays.
    if (active && isOwnWindow(*active))
        return;
    m_target = active;
}

bool PasteService::isOwnWindow(X11Windows::WindowId window) const
{
    const QWindowList windows = QGuiApplication::allWindows();
    const bool isQtWindow = std::any_of(windows.begin(), windows.end(), [window](const QWindow *own) {
        // winId() would create a native window for one that has none.
        return own->handle() && own->winId() == window;
    });
    return isQtWindow || m_windows.pid(window) == QCoreApplication::applicationPid();
}

void PasteService::pasteAfterClose(const QString &snippet)
{
    Q_ASSERT(QThread::currentThread() == qApp->thread());
    if (!m_keys.isAvailable()) {
        m_showToast(copiedToast(snippet));
        return;
    }
    QTimer::singleShot(
        keystrokeDelay, Qt::PreciseTimer, this, [this, snippet] { activateTargetThenType(snippet); });
}

QString PasteService::pastedToast(const QString &snippet)
{
    return QStringLiteral("Pasted ") + snippet;
}

QString PasteService::copiedToast(const QString &snippet)
{
    return QStringLiteral("Copied ") + snippet + QStringLiteral(" — press Ctrl+V to paste");
}

// Another window (the editor, say) may have become active since the panel opened: ask the window
// manager to bring the target back and give it a moment before typing.
void PasteService::activateTargetThenType(const QString &snippet)
{
    if (!m_target || m_windows.activeWindow() == m_target || !m_windows.activate(*m_target)) {
        type(snippet);
        return;
    }
    const X11Windows::WindowId target = *m_target;
    auto *poll = new QTimer(this);
    poll->setInterval(activationPollInterval);
    QElapsedTimer waited;
    waited.start();
    connect(poll, &QTimer::timeout, this, [this, poll, waited, target, snippet] {
        if (m_windows.activeWindow() != target && !waited.hasExpired(activationTimeout.count()))
            return;
        poll->deleteLater();
        poll->stop();
        type(snippet);
    });
    poll->start();
}

void PasteService::type(const QString &snippet)
{
    PasteChord chord = PasteChord::CtrlV;
    if (const auto window = m_windows.activeWindow()) {
        if (const auto wmClass = m_windows.wmClass(*window))
            chord = PasteChords::forWindowClass(wmClass->instance, wmClass->className);
    }
    if (chord == PasteChord::ShiftInsert && !(m_copyToPrimary && m_copyToPrimary())) {
        m_showToast(copiedToast(snippet));
        return;
    }
    m_showToast(m_keys.send(chord) ? pastedToast(snippet) : copiedToast(snippet));
}
