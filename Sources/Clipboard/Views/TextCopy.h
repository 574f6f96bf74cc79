#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The TextCopy singleton of QML: puts a selected text on the clipboard as a plain text, the way a
// text field's own copy does, for the selectable texts that hold no keyboard focus of their own.
class TextCopy : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit TextCopy(QObject *parent = nullptr);

    // Nothing for an empty text.
    Q_INVOKABLE static void copy(const QString &text);
};
