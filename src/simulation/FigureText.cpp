/*
 * Turns doubles into display text through Qt's number conversion; an interval's three figures each
 * go through figureText, so one missing end still leaves the others readable.
 */
#include "simulation/FigureText.h"

#include "simulation/Summary.h"

#include <cmath>

namespace backtest {

QString figureText(double value, int decimals)
{
    return std::isnan(value) ? QStringLiteral("n/a") : QString::number(value, 'f', decimals);
}

QString percentText(double share)
{
    return QString::number(100 * share, 'f', 2) + QLatin1Char('%');
}

QString chanceText(double chance)
{
    // Small values switch to exponent form: 0.0000123 gives "1.2e-05", where fixed places would
    // show zero.
    return QString::number(chance, 'g', 2);
}

QString intervalText(const Interval &interval, int decimals)
{
    return QStringLiteral("%1 [%2, %3]")
        .arg(figureText(interval.value, decimals), figureText(interval.low, decimals), figureText(interval.high, decimals));
}

} // namespace backtest
