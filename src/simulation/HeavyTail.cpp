// The half of the variance that lies farthest out, found by walking the
// outcomes from both ends of the distribution inwards, the farther first.

#include "simulation/HeavyTail.h"

#include <cmath>
#include <vector>

namespace backtest {

TailCheck checkTail(const std::map<double, double> &outcomes, double games)
{
    TailCheck check;
    if (outcomes.empty())
        return check;
    double mass = 0, mean = 0;
    for (const auto &[value, chance] : outcomes) {
        mass += chance;
        mean += chance * value;
    }
    if (mass <= 0)
        return check;
    mean /= mass;
    double variance = 0;
    for (const auto &[value, chance] : outcomes)
        variance += chance / mass * (value - mean) * (value - mean);

    check.worst = outcomes.begin()->first;
    check.worstChance = outcomes.begin()->second / mass;
    check.worstExpected = games * check.worstChance;
    if (variance <= 0)
        return check;

    // The map is ordered by value, so the outcomes farthest from the mean
    // are at its ends.
    auto low = outcomes.begin();
    auto high = std::prev(outcomes.end());
    double carried = 0, chance = 0;
    for (;;) {
        const bool takeLow = std::fabs(low->first - mean) >= std::fabs(high->first - mean);
        const auto &[value, p] = takeLow ? *low : *high;
        carried += p / mass * (value - mean) * (value - mean);
        chance += p;
        if (carried >= 0.5 * variance || low == high)
            break;
        if (takeLow)
            ++low;
        else
            --high;
    }
    check.halfVarianceChance = chance / mass;
    check.halfVarianceExpected = games * check.halfVarianceChance;
    check.understated = check.halfVarianceExpected < kTailExpected;
    return check;
}

} // namespace backtest
