#include "simulation/Player.h"

#include <algorithm>

namespace backtest {

Player::Player(const RuleSet &rules, const PlayOptions &options)
    : m_rules(rules)
    , m_options(options)
    , m_bankerWin(options.noCommission6 ? 1.0 : 1.0 - options.commission)
    , m_sessions(options.shoesPerSession != 0)
    , m_shoeRules(size_t(rules.ruleCount()))
{
    // A place for every rule, and one more: a stretch of bets writes its
    // rule at the end of the list before it knows whether it counts.
    m_touched.resize(size_t(rules.ruleCount()) + 1);
    m_signals.reserve((rules.placeCount() - rules.firstNamed()) / 3);
    for (quint32 place = rules.firstNamed(); place < rules.placeCount(); place += 3) {
        const qint32 rule = rules.ruleAt(place);
        const std::vector<PlanNode> &nodes = rules.rules()[size_t(rule)].plan.nodes;
        m_signals.push_back({nodes.empty() ? nullptr : nodes.data(), rule});
    }
    const int banker = int(BetOn::Banker), player = int(BetOn::Player);
    for (const int six : {0, 1}) {
        m_payout.units[banker][0][six] = six && options.noCommission6 ? 0.5 : m_bankerWin;
        m_payout.units[banker][1][six] = -1.0;
        m_payout.units[player][0][six] = 1.0;
        m_payout.units[player][1][six] = -1.0;
    }
    m_payout.edge[banker] = options.bankerExpectation();
    m_payout.edge[player] = options.playerExpectation();
    m_payout.variance[banker] = options.bankerBet().variance;
    m_payout.variance[player] = options.playerBet().variance;
}

void Player::playShoe(const Shoe &shoe)
{
    NoEvents none;
    playShoe(shoe, none);
}

void Player::startBlock(Tally &tally)
{
    m_tally = &tally;
    if (tally.rules.size() < size_t(m_rules.ruleCount()))
        tally.rules.resize(size_t(m_rules.ruleCount()));
    tally.shoeMoneyTrail.reserve(1024);
    tally.shoeExpectedTrail.reserve(1024);
    resetPlay();
    m_openGames.clear();
    startSession();
}

void Player::startSession()
{
    m_shoesInSession = 0;
    m_sessionMoney = 0;
    m_sessionOpen = true;
    m_stopReason = nullptr;
    m_ruined = false;
}

void Player::resetPlay()
{
    m_road = 0;
    m_pending = false;
    m_node = 0;
    m_gameMoney = 0;
}

double Player::unitsFor(const PlanNode &node, bool won, const Hand &dealt) const
{
    if (!node.atTable)
        return 0.0;
    if (node.side == BetOn::Banker)
        return won ? (m_options.noCommission6 && dealt.bankerWinsOnSix() ? 0.5 : m_bankerWin) : -1.0;
    if (node.side == BetOn::Player)
        return won ? 1.0 : -1.0;
    return 0.0;
}

void Player::playOpenGames(const Shoe &shoe)
{
    // The games of earlier shoes read this shoe's hands from its start, as
    // they would have read them at the table; nothing of it is counted but
    // their end.
    size_t kept = 0;
    for (OpenGame g : m_openGames) {
        const PlanNode *plan = m_rules.rules()[size_t(g.rule)].plan.nodes.data();
        bool open = true;
        for (const Hand &dealt : shoe) {
            if (dealt.result == Result::Tie)
                continue;
            const PlanNode &node = plan[g.node];
            const bool won = quint8(node.side) == quint8(dealt.result);
            if (node.stakeIsNumber)
                g.money += node.stake * unitsFor(node, won, dealt);
            const int hand = int(dealt.result);
            const qint32 next = node.onHand[hand];
            if (next < 0) {
                countGame(m_tally->rules[size_t(g.rule)].game, GameEnd(~next), node.endScore[hand], g.money);
                open = false;
                break;
            }
            g.node = next;
        }
        if (open)
            m_openGames[kept++] = g;
    }
    m_openGames.resize(kept);
}

void Player::sessionMoney(double m)
{
    if (!m_sessionOpen)
        return;
    m_sessionMoney += m;
    const double stopLoss = m_options.stopLoss > 0 ? m_options.stopLoss : m_options.bankroll;
    if (m_options.bankroll > 0 && m_sessionMoney <= -m_options.bankroll) {
        m_ruined = true;
        stopSession(&SessionTally::stoppedLoss);
    } else if (stopLoss > 0 && m_sessionMoney <= -stopLoss) {
        stopSession(&SessionTally::stoppedLoss);
    } else if (m_options.goal > 0 && m_sessionMoney >= m_options.goal) {
        stopSession(&SessionTally::reachedGoal);
    }
}

void Player::stopSession(quint64 SessionTally::*reason)
{
    // The session's money stays as it stopped; it is counted with its last shoe.
    m_stopReason = reason;
    m_sessionOpen = false;
}

void Player::endSession()
{
    SessionTally &s = m_tally->sessions;
    ++s.sessions;
    if (m_stopReason)
        ++(s.*m_stopReason);
    s.ruined += m_ruined;
    s.result.add(m_sessionMoney);
    s.results.add(m_sessionMoney);
    startSession();
}

void Player::closeShoe(RuleTally &t, ShoeFigures &f, bool whole)
{
    t.shoeMoney.add(f.money);
    t.shoeFlat.add(f.flat);
    t.shoesAhead += f.money > 0;
    if (f.drawdown > 0) {
        t.drawdown.add(f.drawdown);
        t.worstDrawdown = std::max(t.worstDrawdown, f.drawdown);
        if (whole) {
            if (!t.drawdowns)
                t.drawdowns = std::make_unique<LogHistogram>();
            t.drawdowns->add(f.drawdown);
        } else {
            t.newDrawdowns.push_back(f.drawdown);
        }
    }
    f = ShoeFigures();
}

void Player::endShoe(const quint64 (&counts)[3], quint64 bankerSixes)
{
    if (m_totalFollows >= 0)
        m_shoeTotal = m_shoeRules[size_t(m_totalFollows)];
    m_totalFollows = kNoBetYet;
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

    for (size_t i = 0; i < m_touchedCount; ++i) {
        const size_t r = size_t(m_touched[i]);
        closeShoe(tally.rules[r], m_shoeRules[r], tally.whole);
    }
    m_touchedCount = 0;
    tally.shoeResults.add(m_shoeTotal.money);
    if (tally.whole) {
        tally.curve.add(m_shoeTotal.money, m_shoeTotal.expected);
    } else {
        tally.shoeMoneyTrail.push_back(m_shoeTotal.money);
        tally.shoeExpectedTrail.push_back(m_shoeTotal.expected);
    }
    closeShoe(tally.total, m_shoeTotal, tally.whole);

    if (m_options.shoesPerSession && ++m_shoesInSession == m_options.shoesPerSession)
        endSession();
}

} // namespace backtest
