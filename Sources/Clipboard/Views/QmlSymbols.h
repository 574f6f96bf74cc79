#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The Symbols singleton of QML: the symbol font's family and each symbol's glyph, for Symbol.qml.
class QmlSymbols : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Symbols)
    QML_SINGLETON

    Q_PROPERTY(QString family READ family CONSTANT)

public:
    explicit QmlSymbols(QObject *parent = nullptr);

    static QString family();
    // Empty for an unknown name.
    Q_INVOKABLE static QString glyph(const QString &name);
};
