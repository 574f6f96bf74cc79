#pragma once

class QScreen;
class QSize;
class QWindow;

// What the editor controller asks of its window; the composition root gives it the real window
// (with the QML views), tests a recording fake. Main thread only.
class EditorWindowHost
{
public:
    virtual ~EditorWindowHost();

    // Puts a fresh view of the open session into the window (created on first use), sizes it
    // for a picture of `picturePixels` on `screen` (null: the primary screen), centres it there,
    // shows it in front and gives it the keyboard focus.
    virtual void showSession(const QSize &picturePixels, QScreen *screen) = 0;
    // Whether the window was ever set up.
    virtual bool hasWindow() const = 0;
    virtual void hideWindow() = 0;
    // Brings the shown window to the front and gives it the keyboard focus.
    virtual void activateWindow() = 0;
    // The discard prompt over the window.
    virtual void showPrompt() = 0;
    virtual void hidePrompt() = 0;
    // While a menu of the window is open its keys go to the menu, not to the editor.
    virtual bool isMenuOpen() const = 0;
    // The window the controller filters keys and close requests of; null before hasWindow().
    virtual QWindow *window() const = 0;
};
