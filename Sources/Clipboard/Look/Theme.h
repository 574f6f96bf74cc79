#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QFont>

// The design tokens of the panel, its preview and the toast: colours for a dark background, the
// fonts and the animation curves. Sizes are in points, which are the scene's logical pixels, so
// the fonts use pixel sizes (a point size would be a third larger at 96 dpi). QML reaches the
// same values through the Theme singleton (QmlTheme). Fonts need a QGuiApplication.
namespace Theme {

QColor backdrop();
QColor backdropRaised();
QColor wellFill();
QColor hoverFill();
QColor hair();
QColor chip();
QColor text1();
QColor text2();
QColor text3();
QColor brand();
QColor accent();
QColor focusRing();
QColor success();

// "System font" is the desktop's default sans family; mono is its default fixed-pitch family.
QFont title();
QFont body();
QFont caption();
QFont captionStrong();
QFont section();
QFont mono();

// A spring animation: `response` is the period of the undamped oscillation in seconds,
// `dampingFraction` the damping ratio (below 1: a slight overshoot).
struct Spring
{
    double response;
    double dampingFraction;
    double blendDuration;
};
inline constexpr Spring spring { 0.28, 0.82, 0.0 };
inline constexpr Spring entrance { 0.32, 0.86, 0.0 };
inline constexpr int quickDurationMs = 140;

// The spring's step response over its settling time (within 0.1 % of the target), as an easing
// curve, and that settling time in milliseconds.
QEasingCurve springCurve();
int springDurationMs();
QEasingCurve entranceCurve();
int entranceDurationMs();
// Ease-out, cubic Bézier (0, 0, 0.58, 1), over quickDurationMs.
QEasingCurve quickCurve();

// The spring's position at time t seconds after a unit step (0 at t = 0, tending to 1).
double springStep(const Spring &spring, double t);
double settlingTime(const Spring &spring);

}
