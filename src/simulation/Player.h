#pragma once

// Plays a rule set over dealt hands by the main window's rules: a banker or
// player hand while waiting for a signal goes on the road and matching runs;
// with a bet pending, the next banker or player hand settles it, won when it
// is the announced side; a tie enters nothing and leaves a bet pending. The
// plan's score is the window's; money is counted beside it with the table's
// payout.

#include "simulation/CompiledPlan.h"
#include "simulation/NullModel.h"
#include "shoes/Hand.h"
#include "shoes/Odds.h"
#include "simulation/Tally.h"

#include <algorithm>
#include <vector>

namespace backtest {

struct PlayOptions
{
    double commission = 0.05;
    bool noCommission6 = false; // banker wins pay 1:1, with 6 they pay 1:2
    bool carryOver = false;     // road and pending plan go on to the next shoe
    // Sessions of consecutive shoes; none when 0.
    quint64 shoesPerSession = 0;
    double bankroll = 0;
    double stopLoss = 0; // stop when down this much; 0: at the bankroll
    double goal = 0;     // stop when up this much; 0: no goal
    // The table's limits for the highest chance of the goal that any way of
    // betting has: 0 for the smallest stake the rules bet, and for none.
    double minStake = 0;
    double maxStake = 0;
    // Chances of one coup; the 8-deck ones unless set.
    CoupOdds odds{0.458597423, 0.446246609, 0.095155968, 0.053863716};

    // The law of a decided bet of stake 1 under the null model.
    BetLaw bankerBet() const { return bankerLaw(odds, {commission, noCommission6}); }
    BetLaw playerBet() const { return playerLaw(odds); }
    // Expected money per unit staked on a decided bet (negative: the edge).
    double bankerExpectation() const { return bankerBet().mean; }
    double playerExpectation() const { return playerBet().mean; }
};

// How a game ended.
enum class GameEnd : quint8 {
    WithResult,      // the bet had no branch: the window logs the result
    WithoutResult,   // no branch for this outcome
    StakeNoNumber,   // the window cannot settle the bet; the game is abandoned
    ScoreOutOfRange, // the window's score would leave 16 bits; abandoned
    Unfinished       // still open when play ended
};

// Told about every game; the default hears nothing and costs nothing.
struct NoEvents
{
    void gameStarted(int rule) { Q_UNUSED(rule) }
    void gameEnded(int rule, GameEnd end, qint16 score) { Q_UNUSED(rule) Q_UNUSED(end) Q_UNUSED(score) }
    // Hand `hand` of the shoe settled a bet on `side`, or pushed it (a tie).
    void betSettled(size_t hand, BetOn side, bool won) { Q_UNUSED(hand) Q_UNUSED(side) Q_UNUSED(won) }
    void betPushed(size_t hand, BetOn side) { Q_UNUSED(hand) Q_UNUSED(side) }
};

// What became of a bet: the next node, or -1 when the game ended, and then
// how in `end`; the window's score after it; and whether the bet was
// settled at all (the window settles none whose stake is no number).
struct BetPlayed
{
    qint32 next = -1;
    qint16 score = 0;
    GameEnd end = GameEnd::WithResult;
    bool settled = false;
};

// The bet of `node` won or lost in a game with the window's `score`; the
// score moves as the window's.
inline BetPlayed playBet(const PlanNode &node, bool won, qint16 score)
{
    const ScoreAfter after = nextScore(node, score, won);
    switch (after.step) {
    case ScoreStep::NotANumber:
        return {-1, score, GameEnd::StakeNoNumber, false};
    case ScoreStep::OutOfRange:
        // The bet was made at the table; only the window cannot show it.
        return {-1, score, GameEnd::ScoreOutOfRange, true};
    case ScoreStep::Ok:
        break;
    }
    const qint32 branch = node.next[won ? 0 : 1];
    return {branch < 0 ? -1 : branch, after.score,
            branch == OverWithResult ? GameEnd::WithResult : GameEnd::WithoutResult, true};
}

class Player
{
public:
    Player(const RuleSet &rules, const PlayOptions &options);

    // Starts a block of shoes counted into `tally`, as after "重来".
    void startBlock(Tally &tally);
    template<class Events = NoEvents>
    void playShoe(const Shoe &shoe, Events &events);
    void playShoe(const Shoe &shoe)
    {
        NoEvents none;
        playShoe(shoe, none);
    }
    // Ends the block: a game still open is unfinished, and left out of the
    // game figures with those played on from earlier shoes.
    template<class Events = NoEvents>
    void endBlock(Events &events);
    void endBlock()
    {
        NoEvents none;
        endBlock(none);
    }

    bool betPending() const { return m_pending; }
    qint16 score() const { return m_score; }

private:
    struct ShoeFigures
    {
        double money = 0, peak = 0, drawdown = 0, expected = 0, flat = 0;
        bool touched = false;
        void settle(double m, double e, double u)
        {
            money += m;
            expected += e;
            flat += u;
            peak = std::max(peak, money);
            drawdown = std::max(drawdown, peak - money);
        }
    };

    // A game still open at a shoe's end, played on over the next shoes'
    // hands for the game figures only.
    struct OpenGame
    {
        int rule;
        qint32 node;
        qint16 score;
        double money;
    };

    template<class Events>
    void settle(quint8 hand, const Hand &dealt, size_t index, Events &events);
    template<class Events>
    void endPlay(Events &events);
    void playOpenGames(const Shoe &shoe);
    static void countGame(RuleTally::GameFigures &g, GameEnd end, qint16 score, double money);
    double unitsFor(const PlanNode &node, bool won, const Hand &dealt) const;
    const PlanNode &pendingNode() const { return m_plan[m_node]; }
    template<class Events>
    void endGame(GameEnd end, Events &events);
    void money(const PlanNode &node, bool won, const Hand &dealt);
    void resetPlay();
    void endShoe(const quint64 (&counts)[3], quint64 bankerSixes);
    void startSession();
    void stopSession(quint64 SessionTally::*reason);
    void endSession();
    static void closeShoe(RuleTally &t, ShoeFigures &f, bool whole);

    const RuleSet &m_rules;
    PlayOptions m_options;
    double m_bankerWin = 0.95; // units won on a banker bet
    double m_bankerEdge = 0, m_playerEdge = 0;
    double m_bankerVariance = 0, m_playerVariance = 0; // per unit staked, squared
    Tally *m_tally = nullptr;

    // The window's state; the road as the matcher's state.
    quint32 m_road = 0;
    bool m_pending = false;
    int m_rule = -1;
    // The plan in play and its rule's figures, looked up once a game.
    const PlanNode *m_plan = nullptr;
    RuleTally *m_ruleTally = nullptr;
    qint32 m_node = 0;
    qint16 m_score = 0;
    double m_gameMoney = 0;
    std::vector<OpenGame> m_openGames;

    std::vector<ShoeFigures> m_shoeRules;
    std::vector<int> m_touched;
    ShoeFigures m_shoeTotal;

    quint64 m_shoesInSession = 0;
    double m_sessionMoney = 0;
    bool m_sessionOpen = true; // not stopped yet
    // Why a stopped session stopped, counted with it once its shoes are played.
    quint64 SessionTally::*m_stopReason = nullptr;
    bool m_ruined = false;
};

template<class Events>
void Player::playShoe(const Shoe &shoe, Events &events)
{
    if (!m_options.carryOver) {
        resetPlay();
        if (!m_openGames.empty())
            playOpenGames(shoe);
    }
    // Each hand is read once, by the road or by the pending bet, and counted
    // there without a branch: the results are as random as can be. Banker
    // wins on 6 matter only where they pay 1:2.
    quint64 bankers = 0, players = 0, sixes = 0;
    if (m_options.noCommission6)
        for (const Hand &dealt : shoe)
            sixes += dealt.bankerWinsOnSix();
    const std::vector<Rule> &rules = m_rules.rules();
    const size_t hands = shoe.size();
    size_t index = 0;
    while (index < hands) {
        if (m_pending) {
            const Hand &dealt = shoe[index];
            bankers += dealt.result == Result::Banker;
            players += dealt.result == Result::Player;
            if (dealt.result == Result::Tie) {
                m_ruleTally->pushes += pendingNode().atTable;
                events.betPushed(index, pendingNode().side);
            } else {
                settle(quint8(dealt.result), dealt, index, events);
            }
            ++index;
            continue;
        }
        // Waiting: the road moves on until a name matches. A tie leaves
        // the state as it is.
        quint32 road = m_road;
        int matched = -1;
        for (; index < hands; ++index) {
            const quint8 hand = quint8(shoe[index].result);
            bankers += hand == quint8(Result::Banker);
            players += hand == quint8(Result::Player);
            road = m_rules.nextState(road, hand);
            if (RuleSet::endsWithName(road) && hand != quint8(Result::Tie))
                break;
        }
        m_road = road;
        if (index == hands)
            break;
        matched = m_rules.ruleAt(road);
        ++index;
        RuleTally &t = m_tally->rules[size_t(matched)];
        ++t.signalsSeen;
        // A rule the window refuses starts nothing; the road goes on.
        if (rules[size_t(matched)].plan.nodes.empty())
            continue;
        ++t.games;
        m_rule = matched;
        m_plan = rules[size_t(matched)].plan.nodes.data();
        m_ruleTally = &t;
        m_node = 0;
        m_pending = true;
        events.gameStarted(matched);
    }
    const quint64 counts[3] = {bankers, players, quint64(hands) - bankers - players};
    endShoe(counts, sixes);
    if (!m_options.carryOver) {
        if (m_pending)
            m_openGames.push_back({m_rule, m_node, m_score, m_gameMoney});
        endPlay(events);
    }
}

template<class Events>
void Player::settle(quint8 hand, const Hand &dealt, size_t index, Events &events)
{
    const PlanNode &node = pendingNode();
    const bool won = quint8(node.side) == hand;
    const BetPlayed bet = playBet(node, won, m_score);
    m_score = bet.score;
    if (bet.settled) {
        money(node, won, dealt);
        events.betSettled(index, node.side, won);
    }
    if (bet.next >= 0)
        m_node = bet.next;
    else
        endGame(bet.end, events);
}

template<class Events>
void Player::endGame(GameEnd end, Events &events)
{
    RuleTally &t = *m_ruleTally;
    switch (end) {
    case GameEnd::WithResult: ++t.overWithResult; break;
    case GameEnd::WithoutResult: ++t.overWithoutResult; break;
    case GameEnd::StakeNoNumber: ++t.stakeNoNumber; break;
    case GameEnd::ScoreOutOfRange: ++t.scoreOutOfRange; break;
    case GameEnd::Unfinished:
        ++t.unfinished;
        t.unfinishedScore += m_score;
        break;
    }
    if (end != GameEnd::Unfinished)
        countGame(t.game, end, m_score, m_gameMoney);
    events.gameEnded(m_rule, end, m_score);
    // The new game: an empty road, score 0, waiting for a signal.
    m_road = 0;
    m_score = 0;
    m_gameMoney = 0;
    m_pending = false;
}

template<class Events>
void Player::endPlay(Events &events)
{
    if (m_pending)
        endGame(GameEnd::Unfinished, events);
    resetPlay();
}

template<class Events>
void Player::endBlock(Events &events)
{
    if (m_pending)
        ++m_ruleTally->game.leftOpen;
    endPlay(events);
    for (const OpenGame &g : m_openGames)
        ++m_tally->rules[size_t(g.rule)].game.leftOpen;
    m_openGames.clear();
    if (m_shoesInSession)
        ++m_tally->sessions.incomplete;
    startSession();
}

} // namespace backtest
