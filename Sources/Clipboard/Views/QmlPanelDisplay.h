#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The PanelDisplay singleton of QML: the panel views' texts and colours of PanelDisplay, and the
// clip types in filter-chip order, for bindings.
class QmlPanelDisplay : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PanelDisplay)
    QML_SINGLETON

    // Every clip type in declaration order: {type: ClipType value, name: raw value, title}.
    Q_PROPERTY(QVariantList clipTypes READ clipTypes CONSTANT)

public:
    explicit QmlPanelDisplay(QObject *parent = nullptr);

    static QVariantList clipTypes();

    // Seconds since 2001, now.
    Q_INVOKABLE static double now();
    Q_INVOKABLE static QString ageLabel(double createdAt, double now);
    Q_INVOKABLE static QString count(int n);
    Q_INVOKABLE static QString itemCount(int n);
    Q_INVOKABLE static QString chipAccessibilityLabel(const QString &caption, int n);
    // {symbol, fill, title, message}; `filter` is a raw type value, empty for none.
    Q_INVOKABLE static QVariantMap emptyState(const QString &query, const QString &filter);
    Q_INVOKABLE static QColor swatchColor(const QString &content);
    // The ClipType value of a raw value ("link"); Text for an unknown one.
    Q_INVOKABLE static int clipType(const QString &raw);
};
