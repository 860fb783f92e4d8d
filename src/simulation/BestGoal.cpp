// Policy iteration over the fortune's grid: a policy (a side and a stake for
// every fortune) is valued exactly by Gauss-Seidel sweeps, then every fortune
// takes the best bet against those values, until no bet changes. In a game
// that favours the house every policy ends, so this finds the highest chance
// there is; it starts from bold play, which is that best for even-money bets
// without a minimum, and so needs few rounds.

#include "simulation/BestGoal.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace backtest {

namespace {

constexpr int kLargestPerStep = 400;

bool whole(double v)
{
    return std::fabs(v - std::round(v)) <= 1e-9 * std::max(1.0, std::fabs(v));
}

// Grid points per stake step on which every outcome of both laws lands.
int gridPerStep(const BetLaw &banker, const BetLaw &player, bool *exact)
{
    for (int d = 1; d <= kLargestPerStep; ++d) {
        bool all = true;
        for (const BetLaw *law : {&banker, &player})
            for (int o = 0; o < law->outcomeCount; ++o)
                all = all && whole(law->outcomes[o].units * d);
        if (all) {
            *exact = true;
            return d;
        }
    }
    *exact = false;
    return kLargestPerStep;
}

// A bet of `law` as moves on the grid per stake step.
struct GridLaw
{
    int moves[3] = {0, 0, 0};
    double chances[3] = {0, 0, 0};
    int count = 0;
    int smallestWin = 0; // the smallest move up, at least 1
};

GridLaw gridLaw(const BetLaw &law, int perStep)
{
    GridLaw g;
    g.smallestWin = 1 << 30;
    for (int o = 0; o < law.outcomeCount; ++o) {
        // Rounded up where the grid cannot hold a payout: the bound can
        // only rise.
        const double units = law.outcomes[o].units * perStep;
        const int move = whole(units) ? int(std::lround(units)) : int(std::ceil(units));
        g.moves[g.count] = move;
        g.chances[g.count] = law.outcomes[o].chance;
        ++g.count;
        if (move > 0)
            g.smallestWin = std::min(g.smallestWin, move);
    }
    if (g.smallestWin == 1 << 30)
        g.smallestWin = 0; // a bet that never wins
    return g;
}

} // namespace

double goalStakeStep(const GoalBetting &betting, const BetLaw &banker, const BetLaw &player)
{
    double step = betting.minStake;
    for (int decimals = 0; decimals <= 3; ++decimals) {
        const double scale = std::pow(10.0, decimals);
        if (whole(betting.minStake * scale) && whole(betting.bankroll * scale) && whole(betting.goal * scale)) {
            step = 1.0 / scale;
            break;
        }
    }
    bool exact = true;
    const int perStep = gridPerStep(banker, player, &exact);
    const double points = (betting.bankroll + betting.goal) / step * perStep;
    if (points > kGoalFortunes)
        step *= std::ceil(points / kGoalFortunes);
    return step;
}

BestGoal bestGoalChance(const BetLaw &banker, const BetLaw &player, const GoalBetting &betting)
{
    BestGoal best;
    const double step = betting.stakeStep > 0 ? betting.stakeStep : goalStakeStep(betting, banker, player);
    best.stakeStep = step;
    const int perStep = gridPerStep(banker, player, &best.exactPayouts);
    const double grid = step / perStep;
    const long target = std::lround((betting.bankroll + betting.goal) / grid);
    const long start = std::lround(betting.bankroll / grid);
    best.fortunes = int(std::min<long>(target + 1, 1L << 30));
    const long lowest = std::max<long>(1, long(std::ceil(betting.minStake / step - 1e-9)));
    const long highest = betting.maxStake > 0 ? long(std::floor(betting.maxStake / step + 1e-9)) : target;
    best.minStake = double(lowest) * step;
    best.maxStake = betting.maxStake > 0 ? double(highest) * step : 0.0;
    if (start >= target) {
        best.chance = 1.0;
        return best;
    }
    if (highest < lowest || start <= 0)
        return best;

    const GridLaw sides[2] = {gridLaw(banker, perStep), gridLaw(player, perStep)};
    const size_t n = size_t(target);
    // Values of the fortunes 0..target - 1; target and beyond are worth 1.
    std::vector<double> value(n, 0.0);
    const auto at = [&value, target](long i) { return i >= target ? 1.0 : value[size_t(i)]; };
    const auto worth = [&](long i, int side, long stakeSteps) {
        const GridLaw &law = sides[side];
        double v = 0;
        for (int o = 0; o < law.count; ++o)
            v += law.chances[o] * at(i + law.moves[o] * stakeSteps);
        return v;
    };
    // The stakes worth trying at a fortune: from the minimum to what it
    // holds, and no more than the stake whose smallest win reaches the goal
    // (a larger one wins nothing more and loses more).
    const auto stakes = [&](long i, int side, long *from, long *to) {
        *from = lowest;
        *to = std::min(highest, i / perStep);
        const int up = sides[side].smallestWin;
        if (up > 0)
            *to = std::min(*to, std::max(lowest, (target - i + up - 1) / up));
        return *to >= *from && up > 0;
    };

    // Bold play to begin with: the largest useful stake on the side that
    // loses less.
    struct Bet { int side = -1; long stake = 0; };
    std::vector<Bet> policy(n);
    const int better = banker.mean >= player.mean ? 0 : 1;
    for (long i = 1; i < target; ++i) {
        long from = 0, to = 0;
        if (stakes(i, better, &from, &to))
            policy[size_t(i)] = {better, to};
        else if (stakes(i, 1 - better, &from, &to))
            policy[size_t(i)] = {1 - better, to};
    }

    for (int round = 0; round < 500; ++round) {
        // The policy's values: sweeps until nothing moves.
        for (int sweep = 0; sweep < 100000; ++sweep) {
            double moved = 0;
            for (long i = target - 1; i >= 1; --i) {
                const Bet &b = policy[size_t(i)];
                if (b.side < 0)
                    continue;
                const double v = worth(i, b.side, b.stake);
                moved = std::max(moved, std::fabs(v - value[size_t(i)]));
                value[size_t(i)] = v;
            }
            if (moved <= 1e-15)
                break;
        }
        // Every fortune takes the best bet against them.
        long changed = 0;
        for (long i = 1; i < target; ++i) {
            Bet &b = policy[size_t(i)];
            double bestValue = b.side < 0 ? 0.0 : worth(i, b.side, b.stake);
            for (int side = 0; side < 2; ++side) {
                long from = 0, to = 0;
                if (!stakes(i, side, &from, &to))
                    continue;
                for (long s = from; s <= to; ++s) {
                    const double v = worth(i, side, s);
                    if (v > bestValue + 1e-13) {
                        bestValue = v;
                        b = {side, s};
                        ++changed;
                    }
                }
            }
            // At once, as a sweep of value iteration: a fortune further on
            // sees the better value already. Values only rise this way, and
            // never above the best there is.
            if (b.side >= 0)
                value[size_t(i)] = std::max(value[size_t(i)], bestValue);
        }
        if (changed == 0)
            break;
    }
    best.chance = at(start);
    return best;
}

} // namespace backtest
