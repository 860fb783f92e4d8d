// The laws of a decided banker or player bet from the chances of one coup.

#include "simulation/NullModel.h"

namespace backtest {

namespace {

BetLaw lawOf(std::initializer_list<BetLaw::Outcome> outcomes)
{
    BetLaw law;
    for (const BetLaw::Outcome &o : outcomes) {
        if (o.chance <= 0)
            continue;
        law.outcomes[law.outcomeCount++] = o;
        law.mean += o.chance * o.units;
    }
    // Around the mean, so that no large squares cancel.
    for (int i = 0; i < law.outcomeCount; ++i) {
        const double d = law.outcomes[i].units - law.mean;
        law.variance += law.outcomes[i].chance * d * d;
    }
    return law;
}

} // namespace

BetLaw bankerLaw(const CoupOdds &odds, const TablePayout &payout)
{
    const double decided = odds.banker + odds.player;
    const double lose = odds.player / decided;
    if (payout.noCommission6) {
        const double six = odds.bankerSix / decided;
        return lawOf({{1.0, odds.banker / decided - six}, {0.5, six}, {-1.0, lose}});
    }
    return lawOf({{1.0 - payout.commission, odds.banker / decided}, {-1.0, lose}});
}

BetLaw playerLaw(const CoupOdds &odds)
{
    const double decided = odds.banker + odds.player;
    return lawOf({{1.0, odds.player / decided}, {-1.0, odds.banker / decided}});
}

} // namespace backtest
