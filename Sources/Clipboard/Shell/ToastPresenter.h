#pragma once

#include <QObject>
#include <QPoint>
#include <QTimer>
#include <chrono>
#include <memory>

class QQmlEngine;
class QQuickView;
class QRect;
class QSize;
class QString;
class QWindow;

// The program's one transient message: a small dark card at the bottom centre of the primary
// screen that never takes focus, lets clicks through to the window beneath and goes away by itself.
// A new toast replaces the one on screen. The composition root owns the one instance; everything
// else reaches it through a toast callback. Main thread only.
class ToastPresenter : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds displayTime { 1900 };
    // Distance of the toast's bottom edge above the bottom of the screen's available area.
    static constexpr int bottomMargin = 66;

    // `engine` is the program's QML engine, shared so that the toast costs no engine of its own;
    // without one the toast makes its own on first use.
    explicit ToastPresenter(QQmlEngine *engine = nullptr, QObject *parent = nullptr);
    ~ToastPresenter() override;

    // Shows `text` verbatim (plain text, no markup) for displayTime, replacing a shown toast.
    void show(const QString &text);

    // The toast's window while one is shown, else null.
    QWindow *window() const;

    // Top-left corner of a toast of `size`: centred on `available`, bottomMargin above its bottom.
    static QPoint position(const QRect &available, const QSize &size);

private:
    bool ensureView();
    void hide();

    QQmlEngine *m_engine = nullptr;
    std::unique_ptr<QQuickView> m_view;
    QTimer m_hideTimer;
};
