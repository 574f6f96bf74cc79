#pragma once

#include <QString>

// Relative age texts of clips ("now", "5m", "3h", "yesterday", "2d").
namespace RelativeTime {
// `from` and `to` are seconds on one clock (the clip's date and now).
QString label(double from, double to);
}
