#pragma once

#include <QObject>
#include <QPointF>
#include <QtQml/qqmlregistration.h>

// The rounded rectangle (0, 0, width, height) with corner radius `radius` (at most half the
// shorter side, so half the height makes a capsule), as an item's containmentMask: the control's
// pointer handlers then press, hover and release only inside the shape it draws.
class RoundedMask : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qreal width MEMBER m_width NOTIFY shapeChanged)
    Q_PROPERTY(qreal height MEMBER m_height NOTIFY shapeChanged)
    Q_PROPERTY(qreal radius MEMBER m_radius NOTIFY shapeChanged)

public:
    explicit RoundedMask(QObject *parent = nullptr);

    // Edges count as inside.
    Q_INVOKABLE bool contains(const QPointF &point) const;

Q_SIGNALS:
    void shapeChanged();

private:
    qreal m_width = 0;
    qreal m_height = 0;
    qreal m_radius = 0;
};
