#pragma once

// How the backtest writes a figure wherever it shows: the terminal's table,
// CSV, the report page, the labels of its pictures and the verdict in
// words. Written in one place, they agree to the digit.

#include <QString>

namespace backtest {

struct Interval;

// A figure with `decimals` places; NaN, a figure that cannot be given (an
// interval's end from one draw), is "n/a".
QString figureText(double value, int decimals = 2);
// A share as a percentage with two places: 0.4899 is "48.99%".
QString percentText(double share);
// A chance that may be very small: two significant digits.
QString chanceText(double chance);
// "value [low, high]".
QString intervalText(const Interval &interval, int decimals = 2);

} // namespace backtest
