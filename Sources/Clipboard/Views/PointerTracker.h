#pragma once

#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

// Where the pointer really is in its window: the scene position of the last pointer event the
// window system gave the window (an enter, a move, a press or a release). Qt Quick also sends
// hovers at that position when items appear or move under a resting pointer; a hover at
// `position` is therefore no move of the pointer. It draws nothing and takes no input.
class PointerTracker : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

    // (-1, -1) before the window has seen the pointer.
    Q_PROPERTY(QPointF position READ position NOTIFY positionChanged)

public:
    explicit PointerTracker(QQuickItem *parent = nullptr);
    ~PointerTracker() override;

    QPointF position() const { return m_position; }

Q_SIGNALS:
    void positionChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QQuickWindow *window);

    QPointer<QQuickWindow> m_window;
    QPointF m_position { -1, -1 };
};
