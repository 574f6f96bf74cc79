#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Extra space between the lines of a TextEdit, which has no line-height property of its own: each
// time the edit's text changes, every block of its document gets `spacing` points of line distance.
//
//     TextEdit { id: edit; … }
//     LineSpacing { edit: edit; spacing: 4 }
class LineSpacing : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QQuickItem *edit READ edit WRITE setEdit NOTIFY editChanged)
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)

public:
    explicit LineSpacing(QObject *parent = nullptr);

    QQuickItem *edit() const { return m_edit; }
    void setEdit(QQuickItem *edit);
    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);

Q_SIGNALS:
    void editChanged();
    void spacingChanged();

private Q_SLOTS:
    void apply();

private:
    QPointer<QQuickItem> m_edit;
    QMetaObject::Connection m_textChanged;
    qreal m_spacing = 0;
    bool m_applying = false;
};
