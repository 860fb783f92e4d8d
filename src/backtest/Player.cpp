/*
 * Prices settled bets and gathers them, first by shoe and then into the Tally of a block.
 * startBlock() must come first, since it sets the tally that the other methods write to. money()
 * then books each bet to its rule, the shoe and the open session, and endShoe() moves the shoe's
 * sums into the tally and clears them for the next shoe.
 */
#include "backtest/Player.h"

#include <algorithm>

namespace backtest {

double PlayOptions::bankerExpectation() const
{
    const double decided = odds.banker + odds.player;
    // A tie returns the stake, so only decided hands count. With banker 0.46, player 0.44 and
    // commission 0.05: (0.46 * 0.95 - 0.44) / 0.90 = -0.0033 per unit staked.
    const double won = noCommission6 ? (odds.banker - odds.bankerSix) + 0.5 * odds.bankerSix
                                     : odds.banker * (1.0 - commission);
    return (won - odds.player) / decided;
}

double PlayOptions::playerExpectation() const
{
    return (odds.player - odds.banker) / (odds.banker + odds.player);
}

Player::Player(const RuleSet &rules, const PlayOptions &options)
    : m_rules(rules)
    , m_options(options)
    , m_bankerWin(options.noCommission6 ? 1.0 : 1.0 - options.commission)
    , m_bankerEdge(options.bankerExpectation())
    , m_playerEdge(options.playerExpectation())
    , m_shoeRules(size_t(rules.ruleCount()))
{
    m_touched.reserve(size_t(rules.ruleCount()));
}

void Player::startBlock(Tally &tally)
{
    m_tally = &tally;
    // The list only grows, so a tally that already holds counts keeps them.
    if (tally.rules.size() < size_t(m_rules.ruleCount()))
        tally.rules.resize(size_t(m_rules.ruleCount()));
    tally.shoeMoneyTrail.reserve(1024);
    tally.shoeExpectedTrail.reserve(1024);
    resetPlay();
    m_shoesInSession = 0;
    m_sessionMoney = 0;
    m_sessionOpen = true;
}

void Player::resetPlay()
{
    m_road = 0;
    m_pending = false;
    m_score = 0;
    m_node = 0;
}

// Needs m_rule and m_ruleTally set to the rule that bets.
void Player::money(const PlanNode &node, bool won, const Hand &dealt)
{
    // A side that is neither banker nor player is no bet at the table.
    double units = 0.0;
    double edge = 0.0;
    if (node.side == BetOn::Banker) {
        edge = m_bankerEdge;
        const double winUnits = m_options.noCommission6 && dealt.bankerWinsOnSix() ? 0.5 : m_bankerWin;
        units = won ? winUnits : -1.0;
    } else if (node.side == BetOn::Player) {
        edge = m_playerEdge;
        units = won ? 1.0 : -1.0;
    }
    const double stake = node.stake;
    const double m = stake * units;
    const double e = stake * edge;
    RuleTally &t = *m_ruleTally;
    ++t.bets;
    t.wins += won;
    t.losses += !won;
    t.losingRun.settle(won);
    m_tally->total.losingRun.settle(won);
    // Such a bet has counted as won or lost and in the losing runs, but it moves no money.
    if (node.side == BetOn::Neither)
        return;
    ++(node.side == BetOn::Banker ? t.bankerBets : t.playerBets);
    t.largestStake = std::max(t.largestStake, stake);
    t.staked += stake;
    t.money += m;
    t.expected += e;
    t.flatUnits += units;

    ShoeFigures &f = m_shoeRules[size_t(m_rule)];
    // Notes each rule once per shoe, so endShoe() closes only the rules that bet.
    if (!f.touched) {
        f.touched = true;
        m_touched.push_back(m_rule);
    }
    f.settle(m, e, units);
    m_shoeTotal.settle(m, e, units);

    if (m_options.shoesPerSession && m_sessionOpen) {
        m_sessionMoney += m;
        // Without a stop-loss the bankroll is the limit.
        const double stopLoss = m_options.stopLoss > 0 ? m_options.stopLoss : m_options.bankroll;
        SessionTally &s = m_tally->sessions;
        // Ruin is tested first and counts as a stop too. With bankroll 100 and stop-loss 40, a
        // fall from -30 to -110 adds to both counts, one to -50 only to the second.
        if (m_options.bankroll > 0 && m_sessionMoney <= -m_options.bankroll) {
            ++s.ruined;
            ++s.stoppedLoss;
            endSession(m_sessionMoney);
        } else if (stopLoss > 0 && m_sessionMoney <= -stopLoss) {
            ++s.stoppedLoss;
            endSession(m_sessionMoney);
        } else if (m_options.goal > 0 && m_sessionMoney >= m_options.goal) {
            ++s.reachedGoal;
            endSession(m_sessionMoney);
        }
    }
}

void Player::endSession(double result)
{
    SessionTally &s = m_tally->sessions;
    ++s.sessions;
    s.result.add(result);
    s.results.add(result);
    // Later bets in this session's shoes still count for the rules, but no longer for the session.
    m_sessionOpen = false;
}

void Player::closeShoe(RuleTally &t, ShoeFigures &f)
{
    t.shoeMoney.add(f.money);
    t.shoeExcess.add(f.money - f.expected);
    t.shoeFlat.add(f.flat);
    t.shoesAhead += f.money > 0;
    // Shoes without a drawdown are not added, so t.drawdown holds only those above zero.
    if (f.drawdown > 0) {
        t.drawdown.add(f.drawdown);
        t.worstDrawdown = std::max(t.worstDrawdown, f.drawdown);
        t.newDrawdowns.push_back(f.drawdown);
    }
    f = ShoeFigures();
}

void Player::endShoe(const quint64 (&counts)[3], quint64 bankerSixes)
{
    Tally &tally = *m_tally;
    ++tally.shoes;
    for (int i = 0; i < 3; ++i)
        tally.hands[i] += counts[i];
    tally.bankerSixes += bankerSixes;
    const quint64 bankerWins = counts[0];
    const quint64 playerWins = counts[1];
    const double bankerUnits = m_options.noCommission6
                                   ? double(bankerWins - bankerSixes) + 0.5 * double(bankerSixes) - double(playerWins)
                                   : double(bankerWins) * m_bankerWin - double(playerWins);
    tally.shoeBankerUnits.add(bankerUnits);

    for (const int r : m_touched)
        closeShoe(tally.rules[size_t(r)], m_shoeRules[size_t(r)]);
    m_touched.clear();
    tally.shoeResults.add(m_shoeTotal.money);
    tally.shoeMoneyTrail.push_back(m_shoeTotal.money);
    tally.shoeExpectedTrail.push_back(m_shoeTotal.expected);
    closeShoe(tally.total, m_shoeTotal);

    // Sessions keep to fixed blocks of shoes: one that ended early is not followed by a new one
    // until its shoes are used up.
    if (m_options.shoesPerSession && ++m_shoesInSession == m_options.shoesPerSession) {
        if (m_sessionOpen)
            endSession(m_sessionMoney);
        m_shoesInSession = 0;
        m_sessionMoney = 0;
        m_sessionOpen = true;
    }
}

} // namespace backtest
