/*
 * Turns an age in seconds into a short label, testing ever larger limits and rounding down.
 */
#include "RelativeTime.h"

#include <cmath>
#include <limits>

namespace RelativeTime {

QString label(double from, double to)
{
    const double elapsed = to - from;
    // Negated so that NaN, like a clip dated in the future, gives "now".
    if (!(elapsed >= 60))
        return QStringLiteral("now");
    if (elapsed < 3600)
        return QString::number(qint64(elapsed / 60)) + QLatin1Char('m');
    if (elapsed < 86400)
        return QString::number(qint64(elapsed / 3600)) + QLatin1Char('h');
    if (elapsed < 172800)
        return QStringLiteral("yesterday");
    // Ages beyond any representable count of days are clamped.
    const double days = std::floor(elapsed / 86400);
    // Converting a double beyond qint64 is undefined, hence the clamp first; 200000 s is 2.3 days
    // and gives "2d".
    const qint64 whole = days >= double(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                             : qint64(days);
    return QString::number(whole) + QLatin1Char('d');
}

}
