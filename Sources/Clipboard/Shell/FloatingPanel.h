#pragma once

#include <QQuickWindow>
#include <QRect>
#include <QTimer>
#include <functional>

class QKeyEvent;

// The history panel's window: frameless, above other windows, never the active window, so the
// application in front keeps its place and a paste goes to it. X11 has no "key but not active"
// window; the one recipe that works is an override-redirect window that grabs the keyboard and
// the pointer while it is shown: _NET_ACTIVE_WINDOW and the X focus stay with the application
// in front, the panel receives every key, and a press outside the panel arrives here and closes
// it. The one exception is the status item's area: a press there would otherwise only close the
// panel, so the panel keeps that whole click (the tray sees neither its press nor its release),
// closes on its release and reports it. Keys go to the key handler first; one it handles goes no
// further, any other is delivered as usual, and an Escape that nobody takes closes the panel.
// Closing hides the window, so one X window serves every opening (QWindow::close() would destroy
// it); callers close with hide(). GUI thread.
class FloatingPanel : public QQuickWindow
{
    Q_OBJECT

public:
    static constexpr int panelWidth = 620;
    static constexpr int maximumPanelHeight = 540;
    // Between the status item's bottom edge and the panel's top edge.
    static constexpr int gapBelowAnchor = 6;
    // Margins inside the screen's available area (the bottom one counts into the height).
    static constexpr int topMargin = 6;
    static constexpr int bottomMargin = 8;
    static constexpr int sideMargin = 8;

    // Returns true when it handled the key.
    using KeyHandler = std::function<bool(QKeyEvent *)>;
    // The status item's place on the screen, asked at each press outside the panel; an empty
    // rectangle when it is not known.
    using AreaProvider = std::function<QRect()>;

    explicit FloatingPanel(QWindow *parent = nullptr);
    ~FloatingPanel() override;

    void setKeyHandler(KeyHandler handler) { m_keyHandler = std::move(handler); }
    void setStatusItemArea(AreaProvider area) { m_statusItemArea = std::move(area); }

    // The panel's frame under `anchor` (the status item's geometry) within `available` (the
    // available geometry of its screen): 620 wide, as high as the area allows up to 540, centred
    // under the anchor but kept inside the side margins (the left one wins on a narrow screen),
    // 6 below the anchor and at least 6 below the area's top, resting on the area's bottom when
    // it would reach below it. Screen coordinates, y down.
    static QRect frameUnder(const QRect &anchor, const QRect &available);
    // The same for the running desktop: under the tray icon's geometry on its screen, or, when
    // the tray gives none, under the top edge of the screen holding the pointer, at its right
    // end. Without any screen, the panel's current geometry stands in for the area.
    QRect frameUnder(const QRect &trayIconGeometry) const;

    // Shows the panel at `frame`: sets its size, calls `willShow` (which may lay out the
    // content for that size), moves it, shows it and takes the keyboard and pointer grabs. When
    // the keyboard cannot be had within a moment (another program holds it), the panel closes
    // again.
    void present(const QRect &frame, const std::function<void()> &willShow = {});
    // Whether the keyboard grab was granted on the last showing.
    bool hasKeyboardGrab() const { return m_keyboardGrabbed; }

    // Whether X11 windows of this display can be translucent (a compositing manager runs).
    static bool isCompositing();

Q_SIGNALS:
    // Every close of a shown panel (a click outside, Escape, close() or hide() by a caller), as
    // it is hidden.
    void willClose();
    // A press outside the panel, not on the status item, closed it (after willClose()).
    void closedByPressOutside();
    // A click on the status item's area closed the panel (after willClose()); the button and
    // the modifiers held at its release.
    void statusItemClicked(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

protected:
    bool event(QEvent *event) override;

private:
    void takeGrabs();
    void releaseGrabs();

    KeyHandler m_keyHandler;
    AreaProvider m_statusItemArea;
    // The button of a press on the status item, until its release.
    Qt::MouseButton m_heldStatusButton = Qt::NoButton;
    QTimer m_grabRetry;
    int m_grabAttempts = 0;
    bool m_keyboardGrabbed = false;
};
