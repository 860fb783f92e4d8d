#pragma once

// What a bet does under the null model of the backtest: hands independent of
// each other and of the road, each at the exact chances of the drawing rules.
// A decided bet (a tie pushes and settles nothing) then has a known law given
// its side and the table's payout, whatever a plan did before it: the basis
// of every verdict on whether a plan did anything but pay the house edge.

#include "shoes/Odds.h"

namespace backtest {

// How the table pays a banker win: 1 - commission, or without commission
// 1:1, except a win on a total of six, which pays 1:2.
struct TablePayout
{
    double commission = 0.05;
    bool noCommission6 = false;
};

// The law of one decided bet of stake 1: at most three outcomes (a win, a
// win on six paying half, a loss), in money per unit staked.
struct BetLaw
{
    struct Outcome
    {
        double units = 0;
        double chance = 0;
    };
    Outcome outcomes[3];
    int outcomeCount = 0;
    double mean = 0;     // per unit staked: the house edge, negative
    double variance = 0; // per unit staked, squared
};

BetLaw bankerLaw(const CoupOdds &odds, const TablePayout &payout);
BetLaw playerLaw(const CoupOdds &odds);

} // namespace backtest
