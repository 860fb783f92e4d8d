#pragma once

// Whether a number of games can have sampled the outcomes that make a rule's
// spread. A plan that wins a little often and loses much rarely (a doubling
// plan) has most of its variance in outcomes so rare that a run sees them a
// few times or never: then the spread the run shows, and any interval built
// on the normal law, understate the risk, however many games were played.

#include <map>

namespace backtest {

struct TailCheck
{
    // The outcomes farthest from the mean that together carry half the
    // variance: their chance per game, and how often `games` games expect
    // to see one of them.
    double halfVarianceChance = 0;
    double halfVarianceExpected = 0;
    // The worst outcome, its chance per game and how often it is expected.
    double worst = 0;
    double worstChance = 0;
    double worstExpected = 0;
    // Fewer than `kTailExpected` of the outcomes carrying half the variance
    // are expected: the interval understates the risk.
    bool understated = false;
};

// The expected occurrences below which a tail counts as unsampled.
inline constexpr double kTailExpected = 10.0;

// `outcomes` maps each result of one game to its chance (summing to 1, or
// less where games that end no way are left out); `games` games played.
TailCheck checkTail(const std::map<double, double> &outcomes, double games);

} // namespace backtest
