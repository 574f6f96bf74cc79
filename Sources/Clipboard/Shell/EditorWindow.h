#pragma once

#include "EditorWindowHost.h"

#include <QMargins>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <memory>

class EditorModel;
class QQmlComponent;
class QQmlEngine;

// The annotation editor's window: a normal window of the window manager, titled "Annotate", above
// other windows and on every workspace, with a close button, not resizable by the user, in the
// desktop's light or dark appearance. Each session gets a fresh EditorView (the toolbar, the canvas,
// the hint bar and the discard prompt) in the same window, sized for the picture on the target
// screen by EditorGeometry and centred there, with the window manager's frame asked for before the
// map; a hidden window keeps neither the view nor its native window with the backing store, made
// again for the next session. It decides nothing: the editor controller tells it what to show, and
// filters its keys and close requests. GUI thread.
class EditorWindow : public QQuickWindow, public EditorWindowHost
{
    Q_OBJECT

public:
    static constexpr auto viewUrl = "qrc:/Quillbox/qml/EditorView.qml";
    // The toolbar above the canvas, part of the window's chrome in the size arithmetic.
    static constexpr int toolbarHeight = 40;

    // `engine` (prepared for the program's QML) and `model` must outlive the window.
    EditorWindow(QQmlEngine &engine, EditorModel &model, QWindow *parent = nullptr);
    ~EditorWindow() override;

    void showSession(const QSize &picturePixels, QScreen *screen) override;
    bool hasWindow() const override { return m_isSetUp; }
    void hideWindow() override;
    void activateWindow() override;
    void showPrompt() override;
    void hidePrompt() override;
    bool isMenuOpen() const override;
    QWindow *window() const override;

    // The current session's view; null before the first session or when the view failed to load.
    QQuickItem *view() const { return m_view; }

protected:
    bool event(QEvent *event) override;

private:
    void placeOn(QScreen *screen);
    // Before the first map: the frame the window manager will give the window, when it tells.
    void requestFrameMargins();
    void dropView();

    QQmlEngine &m_engine;
    EditorModel &m_model;
    std::unique_ptr<QQmlComponent> m_component;
    QPointer<QQuickItem> m_view;
    bool m_isSetUp = false;
    QSize m_picturePixels;
    QPointer<QScreen> m_screen;
    // The window manager's frame around the window, as last measured; a guess until it is known.
    QMargins m_frameMargins { 1, 24, 1, 1 };
    bool m_frameKnown = false;
};
