#pragma once

// The exact distribution of one game of a rule under independent hands:
// a walk of the compiled plan in which a bet on a side wins with that
// side's chance over banker plus player (ties push and change nothing).
// Every node is reached by one path only, so the walk is as long as the plan.

#include "simulation/CompiledPlan.h"
#include "simulation/Player.h"

#include <map>

namespace backtest {

struct ExactGame
{
    // Chance of each final window score, over the games that end.
    std::map<qint16, double> scores;
    double withResult = 0, withoutResult = 0, stakeNoNumber = 0, scoreOutOfRange = 0;
    double meanScore = 0;
    double ahead = 0;       // P(score > 0)
    double meanBets = 0;    // bets settled per game
    double meanMoney = 0;   // money per game at the table's payout
    double deviation = 0;   // of the score
    double moneyDeviation = 0;
    // Chance of each game's money. Without commission a banker win counts
    // here at its mean payout (its 1 or 1/2 would split every path); the
    // money's mean and deviation are exact all the same.
    std::map<double, double> money;
};

ExactGame exactGame(const CompiledPlan &plan, const PlayOptions &options);

} // namespace backtest
