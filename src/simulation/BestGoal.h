#pragma once

// The highest chance that any way of betting on banker or player turns a
// bankroll B into B + G before losing it: a bound that no plan, however it
// reads the road, can beat, since under the null model every hand is
// independent of what came before. Worked out exactly by dynamic programming
// over the bankroll: the fortune on a grid on which every payout lands
// exactly (a twentieth of the stake step for a 0.95 banker win), stakes in
// whole steps from the table minimum up to the table maximum, never more
// than the fortune at hand; a fortune below the minimum can bet no more.

#include "simulation/NullModel.h"

namespace backtest {

struct GoalBetting
{
    double bankroll = 0;  // B > 0
    double goal = 0;      // G > 0
    double minStake = 1;  // the table minimum, > 0
    double maxStake = 0;  // the table maximum; 0 for none
    // Stakes are whole multiples of this; 0 picks one (goalStakeStep).
    double stakeStep = 0;
};

struct BestGoal
{
    double chance = 0;     // the highest chance of reaching B + G
    double stakeStep = 0;  // the step the stakes were taken in
    double minStake = 0, maxStake = 0; // as played: whole steps
    int fortunes = 0;      // grid points of the fortune
    // Every payout landed on the grid: the figure is exact for stakes in
    // these steps. False only for a commission that needs a finer grid than
    // the program will hold; the payouts are then rounded up, which can
    // only raise the bound.
    bool exactPayouts = true;
};

// The stake step chosen when none is given: whole units where the
// minimum, bankroll and goal are whole, else the coarsest tenth or hundredth
// that holds them, made coarser until the grid has at most `kGoalFortunes`
// points.
double goalStakeStep(const GoalBetting &betting, const BetLaw &banker, const BetLaw &player);
inline constexpr int kGoalFortunes = 40000;

BestGoal bestGoalChance(const BetLaw &banker, const BetLaw &player, const GoalBetting &betting);

} // namespace backtest
