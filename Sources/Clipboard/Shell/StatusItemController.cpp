#include "StatusItemController.h"

#include "LoginItem.h"
#include "StatusClick.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

// QMessageBox fits its width to its texts and leaves the window title only a small margin, so the
// window manager's title bar, with its icon and buttons, cut the title short. A row of the box's
// own layout holds a width for the title in a bold face (half as wide again, for a title bar's
// larger font) and for those buttons.
void holdTitleWidth(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    QFont bold = box.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const int width = metrics.horizontalAdvance(box.windowTitle()) * 3 / 2 + 8 * metrics.height();
    grid->addItem(new QSpacerItem(width, 0), grid->rowCount(), 0, 1, grid->columnCount());
}

}

StatusItemController::StatusItemController(QObject *parent)
    : QObject(parent)
    , m_tray(std::make_unique<QSystemTrayIcon>())
    , m_icon(u":/Quillbox/icons/quillbox.svg"_s)
    , m_highlightedIcon(u":/Quillbox/icons/quillbox-open.svg"_s)
{
    m_tray->setIcon(m_icon);
    m_tray->setToolTip(u"Quillbox"_s);
    connect(m_tray.get(), &QSystemTrayIcon::activated, this,
        [this](QSystemTrayIcon::ActivationReason reason) { clicked(reason); });
}

// Defined here, where QSystemTrayIcon is a complete type, which the unique_ptr needs to delete it.
StatusItemController::~StatusItemController() = default;

void StatusItemController::show()
{
    m_tray->show();
}

QRect StatusItemController::iconGeometry() const
{
    return m_tray->geometry();
}

void StatusItemController::setDialogOwner(std::function<QWindow *()> topmostWindow)
{
    m_dialogOwner = std::move(topmostWindow);
}

void StatusItemController::stackAboveProgram(QWidget &dialog) const
{
    QWindow *owner = m_dialogOwner ? m_dialogOwner() : nullptr;
    dialog.winId();
    QWindow *window = dialog.windowHandle();
    if (window->transientParent() == owner)
        return;
    // The window manager reads WM_TRANSIENT_FOR when the window is mapped.
    const bool shown = dialog.isVisible();
    if (shown)
        dialog.hide();
    window->setTransientParent(owner);
    if (shown)
        dialog.show();
}

void StatusItemController::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    m_tray->setIcon(highlighted ? m_highlightedIcon : m_icon);
}

void StatusItemController::clicked(int reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger: {
        // The click's own state where the tray passes the click on (XEmbed), else the state now.
        const Qt::KeyboardModifiers modifiers
            = QGuiApplication::keyboardModifiers() | QGuiApplication::queryKeyboardModifiers();
        if (StatusClicks::forButton(Qt::LeftButton, modifiers) == StatusClick::OpenMenu)
            showMenu();
        else
            Q_EMIT toggleRequested();
        break;
    }
    case QSystemTrayIcon::Context:
        showMenu();
        break;
    // A double or middle click asks for nothing.
    default:
        break;
    }
}

void StatusItemController::showMenu()
{
    Q_EMIT menuAboutToOpen();
    QMenu *menu = buildMenu().release();
    // popup() returns at once, so no scope here can own the menu: it is released from its
    // unique_ptr and deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(QCursor::pos());
}

std::unique_ptr<QMenu> StatusItemController::buildMenu()
{
    auto menu = std::make_unique<QMenu>();
    // Each action runs once the menu has closed, so that a modal alert does not nest in it.
    const auto later = [this](void (StatusItemController::*action)()) {
        // The queued call has this object as its receiver, so it is dropped if the controller is
        // destroyed before the event loop delivers it.
        return [this, action] { QMetaObject::invokeMethod(this, action, Qt::QueuedConnection); };
    };
    connect(menu->addAction(u"Clear History…"_s), &QAction::triggered, this,
        later(&StatusItemController::clearHistory));
    menu->addSeparator();
    QAction *login = menu->addAction(u"Launch at Login"_s);
    login->setCheckable(true);
    // Asked anew for each menu; no copy of the state is kept here that could go stale.
    login->setChecked(LoginItem::isEnabled());
    connect(login, &QAction::triggered, this, later(&StatusItemController::toggleLaunchAtLogin));
    menu->addSeparator();
    connect(menu->addAction(u"About Quillbox"_s), &QAction::triggered, this,
        later(&StatusItemController::showAbout));
    menu->addSeparator();
    QAction *quitAction = menu->addAction(u"Quit Quillbox"_s);
    quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quitAction, &QAction::triggered, this, later(&StatusItemController::quit));
    return menu;
}

std::unique_ptr<QMessageBox> StatusItemController::makeClearHistoryAlert()
{
    auto alert = std::make_unique<QMessageBox>();
    alert->setIcon(QMessageBox::Warning);
    alert->setWindowTitle(u"Quillbox"_s);
    alert->setText(u"Clear clipboard history?"_s);
    alert->setInformativeText(u"This removes all unpinned items. Pinned items are kept."_s);
    QPushButton *clear = alert->addButton(u"Clear"_s, QMessageBox::AcceptRole);
    QPushButton *cancel = alert->addButton(u"Cancel"_s, QMessageBox::RejectRole);
    alert->setDefaultButton(clear);
    alert->setEscapeButton(cancel);
    return alert;
}

void StatusItemController::clearHistory()
{
    const auto alert = makeClearHistoryAlert();
    stackAboveProgram(*alert);
    alert->show();
    alert->raise();
    alert->activateWindow();
    alert->exec();
    if (alert->clickedButton() == alert->defaultButton())
        Q_EMIT clearHistoryConfirmed();
}

void StatusItemController::toggleLaunchAtLogin()
{
    // The action's own check mark is not passed on: its menu is closing, and the next one reads
    // the state again.
    LoginItem::toggle();
}

void StatusItemController::showAbout()
{
    if (!m_about) {
        m_about = new QMessageBox(QMessageBox::NoIcon, u"About Quillbox"_s,
            u"Quillbox "_s + QStringLiteral(QUILLBOX_VERSION), QMessageBox::Ok);
        m_about->setInformativeText(u"Keeps what you copy, ready to paste again."_s);
        m_about->setIconPixmap(m_icon.pixmap(64, 64));
        holdTitleWidth(*m_about);
        m_about->setAttribute(Qt::WA_DeleteOnClose);
    }
    stackAboveProgram(*m_about);
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

void StatusItemController::quit()
{
    Q_EMIT quitRequested();
}
