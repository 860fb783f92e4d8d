/*
 * Works out the exact score and money distributions of one game by following each path of the plan
 * with a chance above zero, instead of sampling. An explicit stack carries a path's chance, score
 * and money from bet to bet; a path that ends is tallied by how it ended and by its totals. Means
 * of bets and money build up during the walk, the score's figures afterwards from its tally.
 */
#include "simulation/ExactGame.h"

#include <cmath>
#include <vector>

namespace backtest {

ExactGame exactGame(const CompiledPlan &plan, const PlayOptions &options)
{
    ExactGame game;
    // The walk starts by reading node 0, so an empty plan has to leave here.
    if (plan.nodes.empty())
        return game;
    const CoupOdds &odds = options.odds;
    const double decided = odds.banker + odds.player;
    // Ties settle nothing, so chances are taken among decided hands: 0.46 banker and 0.44 player
    // give 0.46 / 0.90, about 0.511.
    const double bankerWins = odds.banker / decided;
    // A banker win pays 1 - commission, or, without commission, 1 except
    // with a 6, which pays 1/2.
    const double bankerWinUnits = options.noCommission6
                                      ? ((odds.banker - odds.bankerSix) + 0.5 * odds.bankerSix) / odds.banker
                                      : 1.0 - options.commission;
    // The spread of that payout about its mean: 0 but without commission.
    const double bankerWinSpread = options.noCommission6
                                       ? ((odds.banker - odds.bankerSix) + 0.25 * odds.bankerSix) / odds.banker
                                             - bankerWinUnits * bankerWinUnits
                                       : 0.0;

    // `spread`: the variance of the money the path's banker wins add
    // beside their mean payout.
    struct Visit { qint32 node; double chance; qint16 score; double money; double spread; };
    std::vector<Visit> pending{{0, 1.0, 0, 0.0, 0.0}};
    double moneySquare = 0;
    // The mean square of an uncertain amount is its mean squared plus its variance, hence `spread`
    // beside the square.
    const auto end = [&game, &moneySquare](double chance, qint16 score, double money, double spread) {
        game.scores[score] += chance;
        game.money[money] += chance;
        moneySquare += chance * (money * money + spread);
    };
    while (!pending.empty()) {
        const Visit v = pending.back();
        pending.pop_back();
        const PlanNode &node = plan.nodes[size_t(v.node)];
        // The game stops before this bet, so it adds no bet and no money.
        if (!node.stakeIsNumber) {
            game.stakeNoNumber += v.chance;
            end(v.chance, v.score, v.money, v.spread);
            continue;
        }
        const double win = node.side == BetOn::Banker ? bankerWins
                           : node.side == BetOn::Player ? 1.0 - bankerWins
                                                       : 0.0;
        // A bet no table takes moves the score only.
        const double winUnits = node.side == BetOn::Banker ? bankerWinUnits : 1.0;
        if (node.atTable) {
            game.meanBets += v.chance;
            // Means add up over bets whatever the path: stake 10 reached with chance 0.5, win 0.5
            // paying 0.95, adds 0.5 x 10 x (0.475 - 0.5) = -0.125.
            game.meanMoney += v.chance * node.stake * (win * winUnits - (1.0 - win));
        }
        for (int o = 0; o < 2; ++o) {
            const double chance = v.chance * (o == 0 ? win : 1.0 - win);
            // Drops the win branch of a bet on neither side, which would leave zero-chance entries
            // in the tallies.
            if (chance == 0.0)
                continue;
            const double money = v.money + (node.atTable ? node.stake * (o == 0 ? winUnits : -1.0) : 0.0);
            const double spread = v.spread
                                  + (node.atTable && o == 0 && node.side == BetOn::Banker
                                         ? node.stake * node.stake * bankerWinSpread
                                         : 0.0);
            const ScoreAfter after = nextScore(node, v.score, o == 0);
            const qint16 score = after.score;
            if (after.step == ScoreStep::OutOfRange) {
                // The score stays as before the bet, yet the money includes it: 32760 plus 10
                // passes 32767, so 32760 is tallied.
                game.scoreOutOfRange += chance;
                end(chance, v.score, money, spread);
                continue;
            }
            const qint32 next = node.next[o];
            if (next >= 0) {
                pending.push_back({next, chance, score, money, spread});
                continue;
            }
            (next == OverWithResult ? game.withResult : game.withoutResult) += chance;
            end(chance, score, money, spread);
        }
    }
    // Rounding can push a zero variance slightly below 0, where the root would be NaN.
    game.moneyDeviation = std::sqrt(std::max(0.0, moneySquare - game.meanMoney * game.meanMoney));
    double square = 0;
    for (const auto &[score, chance] : game.scores) {
        game.meanScore += chance * score;
        square += chance * double(score) * score;
        if (score > 0)
            game.ahead += chance;
    }
    game.deviation = std::sqrt(std::max(0.0, square - game.meanScore * game.meanScore));
    return game;
}

} // namespace backtest
