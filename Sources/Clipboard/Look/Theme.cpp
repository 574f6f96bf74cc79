/*
 * Supplies the fixed colours and fonts and turns the spring parameters into easing curves that Qt
 * animations can run. A curve maps progress 0 to 1 onto the spring's settling time and evaluates
 * springStep() there, so it has to be paired with its matching duration function for the motion to
 * keep its real speed. Fonts are built on first use and then kept.
 */
#include "Theme.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPointF>
#include <cmath>
#include <numbers>

namespace {

QColor white(double opacity)
{
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

// The application's font is the desktop's general font unless the program sets another (tests
// pin one, so that what they draw does not depend on the machine's fonts).
QFont systemFont(int pixelSize, QFont::Weight weight)
{
    // Only the family is taken over; the desktop's own size, weight and style do not carry into
    // the panel.
    QFont font(QGuiApplication::font().family());
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// Radians per second: a response of 0.28 s gives about 22.4.
double angularFrequency(const Theme::Spring &spring)
{
    return 2 * std::numbers::pi / spring.response;
}

// QEasingCurve takes a plain function pointer, hence one function per spring.
qreal springProgress(qreal progress)
{
    // At the settling time the spring is still up to 0.1 % off its target, so the end is set to
    // exactly 1 and the animated value lands where it should.
    return progress >= 1 ? 1
                         : Theme::springStep(Theme::spring, progress * Theme::settlingTime(Theme::spring));
}

qreal entranceProgress(qreal progress)
{
    return progress >= 1
        ? 1
        : Theme::springStep(Theme::entrance, progress * Theme::settlingTime(Theme::entrance));
}

}

namespace Theme {

QColor backdrop()
{
    return QColor::fromRgbF(0.059f, 0.071f, 0.133f);
}

QColor backdropRaised()
{
    return QColor::fromRgbF(0.086f, 0.098f, 0.173f);
}

QColor wellFill()
{
    return QColor::fromRgbF(0, 0, 0, 0.28f);
}

QColor hoverFill()
{
    return white(0.05);
}

QColor hair()
{
    return white(0.10);
}

QColor chip()
{
    return white(0.08);
}

QColor text1()
{
    return white(1);
}

QColor text2()
{
    return white(0.70);
}

QColor text3()
{
    return white(0.45);
}

QColor brand()
{
    return QColor::fromRgbF(0.40f, 0.47f, 1.00f);
}

QColor accent()
{
    return brand();
}

QColor focusRing()
{
    return white(0.90);
}

QColor success()
{
    return QColor::fromRgbF(0.302f, 0.851f, 0.616f);
}

QFont title()
{
    // Built at the first call, so a later change of the application's font does not reach it; the
    // other fonts here work the same way.
    static const QFont font = systemFont(13, QFont::DemiBold);
    return font;
}

QFont body()
{
    static const QFont font = systemFont(13, QFont::Normal);
    return font;
}

QFont caption()
{
    static const QFont font = systemFont(11, QFont::Normal);
    return font;
}

QFont captionStrong()
{
    static const QFont font = systemFont(11, QFont::Medium);
    return font;
}

QFont section()
{
    static const QFont font = systemFont(10, QFont::DemiBold);
    return font;
}

QFont mono()
{
    static const QFont font = [] {
        QFont font(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
        font.setPixelSize(12);
        font.setStyleHint(QFont::Monospace);
        return font;
    }();
    return font;
}

double springStep(const Spring &spring, double t)
{
    const double omega = angularFrequency(spring);
    const double zeta = spring.dampingFraction;
    // At a ratio of 1 the damped frequency below is zero and dividing by it would give NaN, so the
    // critically damped formula takes over. Ratios above 1 are treated as critical too.
    if (zeta >= 1)
        return 1 - std::exp(-omega * t) * (1 + omega * t);
    const double damped = omega * std::sqrt(1 - zeta * zeta);
    const double decay = std::exp(-zeta * omega * t);
    // At t = 0 the decay and the cosine are 1 and the sine is 0, which gives 0. With a ratio of
    // 0.82 the peak overshoots the target by about 1.1 %.
    return 1 - decay * (std::cos(damped * t) + zeta * omega / damped * std::sin(damped * t));
}

double settlingTime(const Spring &spring)
{
    // The step response's envelope, e^(-zeta omega t) / sqrt(1 - zeta^2), down to 0.1 %.
    const double zeta = std::min(spring.dampingFraction, 0.999);
    // The cap at 0.999 keeps the square root above zero and the result finite. For `spring` this
    // gives about 0.406 s, for `entrance` about 0.449 s.
    return std::log(1000.0 / std::sqrt(1 - zeta * zeta)) / (zeta * angularFrequency(spring));
}

QEasingCurve springCurve()
{
    QEasingCurve curve;
    curve.setCustomType(springProgress);
    return curve;
}

int springDurationMs()
{
    return int(std::lround(settlingTime(spring) * 1000));
}

QEasingCurve entranceCurve()
{
    QEasingCurve curve;
    curve.setCustomType(entranceProgress);
    return curve;
}

int entranceDurationMs()
{
    return int(std::lround(settlingTime(entrance) * 1000));
}

QEasingCurve quickCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The start point (0, 0) is implied; the arguments are the two control points and the end
    // point.
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

}
