#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <functional>
#include <memory>

class QMenu;
class QMessageBox;
class QSystemTrayIcon;
class QWidget;
class QWindow;

// The program's status item: its tray icon and the status menu. A left click asks to toggle the
// panel; a right click, or a left click with Meta held, opens the menu, built afresh each time
// ("Clear History…", "Launch at Login", "About Quillbox", "Quit Quillbox"). What the clicks and
// the menu do beyond the icon, the menu, the alert and the login item goes out as signals, so
// that the composition root does the wiring. The icon shows its highlighted variant while the
// composition root says the panel is open. GUI thread; needs a QApplication.
class StatusItemController : public QObject
{
    Q_OBJECT

public:
    explicit StatusItemController(QObject *parent = nullptr);
    ~StatusItemController() override;

    // Puts the icon into the tray (it appears when a tray is there, also later).
    void show();

    // The icon's place on the screen; empty when the tray does not tell.
    QRect iconGeometry() const;

    // The program's topmost window on screen, asked each time an alert or dialog opens: the window
    // manager keeps the alert above it and gives it the keyboard. None: the alert stands alone.
    void setDialogOwner(std::function<QWindow *()> topmostWindow);

    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }

    // Opens the status menu, built afresh, at the pointer; menuAboutToOpen() goes first.
    void showMenu();
    // The status menu as it would open now (for the popup, and for tests).
    std::unique_ptr<QMenu> buildMenu();
    // The clear-history alert: warning, "Clear" (default) and "Cancel" (also Escape).
    static std::unique_ptr<QMessageBox> makeClearHistoryAlert();

    // The menu's actions; public so that tests can run them.
    void clearHistory();
    void toggleLaunchAtLogin();
    void showAbout();
    void quit();

Q_SIGNALS:
    // A plain left click.
    void toggleRequested();
    // Just before the status menu opens (an open panel is to close first).
    void menuAboutToOpen();
    // The user confirmed "Clear History…".
    void clearHistoryConfirmed();
    // "Quit Quillbox" was chosen.
    void quitRequested();

private:
    void clicked(int reason);
    // Makes `dialog` transient for the dialog owner's window before it is shown.
    void stackAboveProgram(QWidget &dialog) const;

    std::unique_ptr<QSystemTrayIcon> m_tray;
    QIcon m_icon;
    QIcon m_highlightedIcon;
    bool m_highlighted = false;
    QPointer<QMessageBox> m_about;
    std::function<QWindow *()> m_dialogOwner;
};
