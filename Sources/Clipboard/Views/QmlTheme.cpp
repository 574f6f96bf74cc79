/*
 * Exposes the colours, fonts, curves and durations of Theme to QML by plain forwarding, along with
 * a title, tint and symbol for each clip type. The single piece of state is the reduce-motion
 * flag, which is taken from ReduceMotion at construction and can be replaced later; its change
 * signal makes dependent bindings update.
 */
#include "QmlTheme.h"

#include "ReduceMotion.h"
#include "Theme.h"
#include "TypeDisplay.h"
#include "TypeSymbols.h"

QmlTheme::QmlTheme(QObject *parent)
    : QObject(parent)
    , m_reduceMotion(ReduceMotion::isOn())
{ }

QColor QmlTheme::backdrop()
{
    return Theme::backdrop();
}

QColor QmlTheme::backdropRaised()
{
    return Theme::backdropRaised();
}

QColor QmlTheme::wellFill()
{
    return Theme::wellFill();
}

QColor QmlTheme::hoverFill()
{
    return Theme::hoverFill();
}

QColor QmlTheme::hair()
{
    return Theme::hair();
}

QColor QmlTheme::chip()
{
    return Theme::chip();
}

QColor QmlTheme::text1()
{
    return Theme::text1();
}

QColor QmlTheme::text2()
{
    return Theme::text2();
}

QColor QmlTheme::text3()
{
    return Theme::text3();
}

QColor QmlTheme::brand()
{
    return Theme::brand();
}

QColor QmlTheme::accent()
{
    return Theme::accent();
}

QColor QmlTheme::focusRing()
{
    return Theme::focusRing();
}

QColor QmlTheme::success()
{
    return Theme::success();
}

QFont QmlTheme::title()
{
    return Theme::title();
}

QFont QmlTheme::body()
{
    return Theme::body();
}

QFont QmlTheme::caption()
{
    return Theme::caption();
}

QFont QmlTheme::captionStrong()
{
    return Theme::captionStrong();
}

QFont QmlTheme::section()
{
    return Theme::section();
}

QFont QmlTheme::mono()
{
    return Theme::mono();
}

QEasingCurve QmlTheme::spring()
{
    // Belongs with springDuration(): an animation needs both, since a QEasingCurve carries no
    // duration.
    return Theme::springCurve();
}

int QmlTheme::springDuration()
{
    return Theme::springDurationMs();
}

QEasingCurve QmlTheme::entrance()
{
    return Theme::entranceCurve();
}

int QmlTheme::entranceDuration()
{
    return Theme::entranceDurationMs();
}

QEasingCurve QmlTheme::quick()
{
    return Theme::quickCurve();
}

int QmlTheme::quickDuration()
{
    return Theme::quickDurationMs;
}

void QmlTheme::setReduceMotion(bool on)
{
    // Setting the same value again emits nothing, so bindings are not evaluated for no reason.
    if (on == m_reduceMotion)
        return;
    m_reduceMotion = on;
    Q_EMIT reduceMotionChanged();
}

QString QmlTheme::typeTitle(ClipType type)
{
    return TypeDisplay::meta(type).title;
}

QColor QmlTheme::tint(ClipType type)
{
    return TypeDisplay::meta(type).tint;
}

QString QmlTheme::typeSymbol(ClipType type)
{
    // The symbol's name, not its glyph.
    return TypeSymbols::name(type);
}
