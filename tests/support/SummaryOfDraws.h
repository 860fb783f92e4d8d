#pragma once

// The summary of a run whose shoes' results are given as their mean and a
// deviation of 10, with the null model's deviation 10 a shoe too and no
// edge, for tests of what a summary says and how it is written.

#include "simulation/Summary.h"

namespace backtest {

inline Summary summaryOfDraws(int shoes, double mean, bool recorded)
{
    const RuleSet rules = RuleSet::fromRules({});
    RunResult run;
    run.tally = std::make_unique<Tally>();
    Tally &tally = *run.tally;
    tally.shoes = quint64(shoes);
    // Draws of mean `mean` and deviation 10, as sums.
    const double n = shoes;
    Moments x;
    x.sum = n * mean;
    x.sumSq = (n - 1) * 100 + n * mean * mean;
    tally.total.shoeMoney = x;
    // The bets' counts are the rules' own.
    tally.rules.resize(1);
    tally.rules[0].money = n * mean;
    tally.rules[0].nullVariance = n * 100;
    return summarize(rules, PlayOptions(), run, recorded);
}

} // namespace backtest
