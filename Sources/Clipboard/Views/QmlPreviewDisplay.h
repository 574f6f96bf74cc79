#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The PreviewDisplay singleton of QML: the preview's and the command sheet's texts of
// PreviewDisplay, for bindings.
class QmlPreviewDisplay : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PreviewDisplay)
    QML_SINGLETON

public:
    explicit QmlPreviewDisplay(QObject *parent = nullptr);

    Q_INVOKABLE static QString truncationNote();
    // {hex, rgb, hsl}; empty when the content is not a colour.
    Q_INVOKABLE static QVariantMap colorRows(const QString &content);
    // {host, path, badge}.
    Q_INVOKABLE static QVariantMap linkParts(const QString &content);
    Q_INVOKABLE static QString commandCap(int index, bool highlighted);
};
