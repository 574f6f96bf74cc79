#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class DesktopAppearance;
class QJSEngine;
class QQmlEngine;

// The EditorTheme singleton of QML: the editor's light or dark tokens (EditorTheme) as the
// desktop's appearance says, and the desktop palette's highlight as the accent; `lookChanged`
// when either changes. One per QML engine: it follows the DesktopAppearance that the engine holds
// as a direct child (the composition root puts it there before any editor view loads); an engine
// without one shows the light set.
class QmlEditorTheme : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(EditorTheme)
    QML_SINGLETON

    Q_PROPERTY(bool dark READ isDark NOTIFY lookChanged)
    Q_PROPERTY(QColor backdrop READ backdrop NOTIFY lookChanged)
    Q_PROPERTY(QColor raised READ raised NOTIFY lookChanged)
    Q_PROPERTY(QColor hair READ hair NOTIFY lookChanged)
    Q_PROPERTY(QColor hoverFill READ hoverFill NOTIFY lookChanged)
    Q_PROPERTY(QColor selectedFill READ selectedFill NOTIFY lookChanged)
    Q_PROPERTY(QColor text1 READ text1 NOTIFY lookChanged)
    Q_PROPERTY(QColor text2 READ text2 NOTIFY lookChanged)
    Q_PROPERTY(QColor text3 READ text3 NOTIFY lookChanged)
    Q_PROPERTY(QColor scrim READ scrim NOTIFY lookChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY lookChanged)
    // Text and symbols on the accent.
    Q_PROPERTY(QColor accentText READ accentText NOTIFY lookChanged)

public:
    explicit QmlEditorTheme(DesktopAppearance *appearance, QObject *parent = nullptr);
    static QmlEditorTheme *create(QQmlEngine *engine, QJSEngine *);

    bool isDark() const;
    QColor backdrop() const;
    QColor raised() const;
    QColor hair() const;
    QColor hoverFill() const;
    QColor selectedFill() const;
    QColor text1() const;
    QColor text2() const;
    QColor text3() const;
    QColor scrim() const;
    QColor accent() const;
    QColor accentText() const;

Q_SIGNALS:
    void lookChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<DesktopAppearance> m_appearance;
};
