#pragma once

#include "ClipType.h"

#include <QColor>
#include <QEasingCurve>
#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The Theme singleton of QML: the tokens of Theme, the type display of TypeDisplay and the
// desktop's reduce-motion setting, as read-only values for bindings. One per QML engine.
class QmlTheme : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON

    Q_PROPERTY(QColor backdrop READ backdrop CONSTANT)
    Q_PROPERTY(QColor backdropRaised READ backdropRaised CONSTANT)
    Q_PROPERTY(QColor wellFill READ wellFill CONSTANT)
    Q_PROPERTY(QColor hoverFill READ hoverFill CONSTANT)
    Q_PROPERTY(QColor hair READ hair CONSTANT)
    Q_PROPERTY(QColor chip READ chip CONSTANT)
    Q_PROPERTY(QColor text1 READ text1 CONSTANT)
    Q_PROPERTY(QColor text2 READ text2 CONSTANT)
    Q_PROPERTY(QColor text3 READ text3 CONSTANT)
    Q_PROPERTY(QColor brand READ brand CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor focusRing READ focusRing CONSTANT)
    Q_PROPERTY(QColor success READ success CONSTANT)

    Q_PROPERTY(QFont title READ title CONSTANT)
    Q_PROPERTY(QFont body READ body CONSTANT)
    Q_PROPERTY(QFont caption READ caption CONSTANT)
    Q_PROPERTY(QFont captionStrong READ captionStrong CONSTANT)
    Q_PROPERTY(QFont section READ section CONSTANT)
    Q_PROPERTY(QFont mono READ mono CONSTANT)

    // For animations: `easing: Theme.spring; duration: Theme.springDuration`.
    Q_PROPERTY(QEasingCurve spring READ spring CONSTANT)
    Q_PROPERTY(int springDuration READ springDuration CONSTANT)
    Q_PROPERTY(QEasingCurve entrance READ entrance CONSTANT)
    Q_PROPERTY(int entranceDuration READ entranceDuration CONSTANT)
    Q_PROPERTY(QEasingCurve quick READ quick CONSTANT)
    Q_PROPERTY(int quickDuration READ quickDuration CONSTANT)

    // When true, the panel and the command sheet animate nothing. Read from the desktop once;
    // writable so that tests can switch it.
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)

public:
    explicit QmlTheme(QObject *parent = nullptr);

    static QColor backdrop();
    static QColor backdropRaised();
    static QColor wellFill();
    static QColor hoverFill();
    static QColor hair();
    static QColor chip();
    static QColor text1();
    static QColor text2();
    static QColor text3();
    static QColor brand();
    static QColor accent();
    static QColor focusRing();
    static QColor success();
    static QFont title();
    static QFont body();
    static QFont caption();
    static QFont captionStrong();
    static QFont section();
    static QFont mono();
    static QEasingCurve spring();
    static int springDuration();
    static QEasingCurve entrance();
    static int entranceDuration();
    static QEasingCurve quick();
    static int quickDuration();

    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool on);

    // ClipType's title ("Links"), tint and symbol name.
    Q_INVOKABLE static QString typeTitle(ClipType type);
    Q_INVOKABLE static QColor tint(ClipType type);
    Q_INVOKABLE static QString typeSymbol(ClipType type);

Q_SIGNALS:
    void reduceMotionChanged();

private:
    bool m_reduceMotion;
};
