#pragma once

// A rule set read once and turned into a flat form for fast play: each
// rule's plan as arrays of branch indices with the bet of every node, and an
// automaton over the names for matching the road's end. Both follow the
// main window's rules to the letter; what they read, they read through the
// same functions (the Play-mode reader, the plan walk, the bet split).

#include "rules/Expected.h"
#include "rules/PlayRules.h"

#include <QString>
#include <QStringList>

#include <vector>

class NodeTree;

namespace backtest {

// Which side a node bets on. A side the plan writes as anything but "B" or
// "P" can never win: the hand never equals it.
enum class BetOn : quint8 { Banker, Player, Neither };

// What happens after the bet of a node ended one way.
enum Branch : qint32 {
    OverWithResult = -1,    // the bet had no branch at all
    OverWithoutResult = -2  // it had branches, none for this outcome
};

// How a game ended.
enum class GameEnd : quint8 {
    WithResult,      // the bet had no branch: the window logs the result
    WithoutResult,   // no branch for this outcome
    StakeNoNumber,   // the window cannot settle the bet; the game is abandoned
    ScoreOutOfRange, // the window's score would leave 16 bits; abandoned
    Unfinished       // still open when play ended
};

struct PlanNode
{
    // Index of the next node after a win [0] and a loss [1], or a Branch.
    qint32 next[2] = {OverWithResult, OverWithResult};
    // The same as play follows it, the window's score worked out, by the
    // hand that settles the bet, banker [0] or player [1] (so that finding
    // the next bet waits for nothing but the hand): the next node, or,
    // where the game ends there, the complement (~) of how it ends, always
    // below 0; and then the score it ends with.
    qint32 onHand[2] = {~qint32(GameEnd::WithResult), ~qint32(GameEnd::WithResult)};
    qint16 endScore[2] = {0, 0};
    // The window's score when this bet is announced: a node is reached by
    // one path only, and every game starts at 0.
    qint16 score = 0;
    BetOn side = BetOn::Neither;
    // The stake as a number: `stakeIsNumber` false when the window could
    // not convert it; `wholeStake` holds it when it is a whole number that
    // moves a 16-bit score by at most 65535, so the score needs no rounding.
    bool stakeIsNumber = false;
    // Whether the bet is made at the table: on banker or player, with a
    // stake not below 0. Any other bet moves the window's score only.
    bool atTable = false;
    bool stakeIsWhole = false;
    // Settled at the table: a bet on banker or player whose stake is a
    // number not below 0, which counts a bet and money.
    bool counted = false;
    qint32 wholeStake = 0;
    double stake = 0.0;
};

struct CompiledPlan
{
    // Node 0 is the first bet; empty when the window refuses the rule.
    std::vector<PlanNode> nodes;
    // The announced bet of every node as the window shows it.
    QStringList sides;
    QStringList stakes;
};

// Compiles the plan in `tree` (read in Play mode). An empty tree gives an
// empty plan.
CompiledPlan compilePlan(const NodeTree &tree);

// The score after a bet on `node` ended, as the window computes it; the
// window refuses to record a stake that is no number or a score that leaves
// 16 bits, and then the score stays as it was.
enum class ScoreStep : quint8 { Ok, NotANumber, OutOfRange };
struct ScoreAfter
{
    ScoreStep step = ScoreStep::Ok;
    qint16 score = 0;
};
inline ScoreAfter nextScore(const PlanNode &node, qint16 score, bool won);

struct Rule
{
    QString name;
    // Only names of B and P can ever match the road.
    bool matchable = false;
    // Why the window refuses to start this plan ("" when it plays).
    QString refusal;
    // A bet of the plan the window cannot settle: its stake is no number.
    QString stakeProblem;
    // Bets of the plan that the window plays but no table takes, each as
    // why; they count no bet and no money.
    QStringList notAtTable;
    CompiledPlan plan;
};

class RuleSet
{
public:
    // Reads the rule names and every plan from the rule folder, as the main
    // window does at its reset; the error when the folder cannot be read.
    static Expected<RuleSet> load();

    const std::vector<Rule> &rules() const { return m_rules; }
    int ruleCount() const { return int(m_rules.size()); }

    // Matching follows the road hand by hand through an automaton over the
    // names: a state stands for the longest end of the road that begins a
    // name, so each hand costs one step whatever the names. State 0 is the
    // empty road. `hand` 0 banker, 1 player, 2 tie, which changes nothing.
    // A state is the place of its three moves, so that a step is one
    // look-up and nothing else: each step waits for the one before.
    quint32 nextState(quint32 state, quint8 hand) const
    {
        if (m_nextSmall.empty())
            return m_next[state + hand];
        return m_nextSmall[state + hand];
    }
    // The moves themselves, for a loop of steps: the compact table, or null
    // when the moves do not fit it, and the full one.
    const quint16 *smallMoves() const { return m_nextSmall.empty() ? nullptr : m_nextSmall.data(); }
    const quint32 *moves() const { return m_next.data(); }
    quint32 firstNamed() const { return m_firstNamed; }
    // The end of the places: three a state.
    quint32 placeCount() const { return quint32(m_next.size()); }
    // Two hands a step, where the automaton is small: nine moves a state,
    // by the first hand and the second (3 x first + second), each to the
    // place of the next state's nine, or, where a name ends with either
    // hand (a signal then), an entry from signalInPairs() up: where the
    // road ends with a name then when roadInPairs() (kPairSignal, plus
    // kSignalFirst when the first hand made it, plus the number of that
    // state, its place among the single moves / 3), else kPairMatch, and
    // single steps find it. Null where the states are too many; the
    // compact table is there whenever this is.
    const quint16 *pairMoves() const { return m_pairs.empty() ? nullptr : m_pairs.data(); }
    static constexpr quint16 kPairMatch = 0xffff;
    static constexpr quint16 kPairSignal = 0x8000, kSignalFirst = 0x4000, kSignalState = 0x3fff;
    bool roadInPairs() const { return m_roadInPairs; }
    quint16 signalInPairs() const { return m_roadInPairs ? kPairSignal : kPairMatch; }
    // A state's place among the single moves from its place among the pairs.
    static quint32 singlePlace(quint32 pairPlace) { return pairPlace / 9 * 3; }
    static quint32 pairPlace(quint32 singlePlace) { return singlePlace / 3 * 9; }
    // Whether the road ends with a name in this state: those states come
    // last, so that telling them needs no second look-up.
    bool endsWithName(quint32 state) const { return state >= m_firstNamed; }
    // The rule whose name is the longest that the road ends with in this
    // state, the earlier one of equal names; -1 when none.
    qint32 ruleAt(quint32 state) const { return endsWithName(state) ? m_rule[state] : -1; }

    // The same for a whole road, oldest hand first, 0 banker, 1 player.
    int match(const quint8 *road, int length) const
    {
        quint32 state = 0;
        for (int i = 0; i < length; ++i)
            state = nextState(state, road[i]);
        return ruleAt(state);
    }

    // Builds a rule set from names and plans held in memory.
    static RuleSet fromRules(std::vector<Rule> rules);

private:
    void buildAutomaton();

    std::vector<Rule> m_rules;
    // Three moves a state, each to the place of the next state's moves.
    std::vector<quint32> m_next;
    // The same moves in half the room, when they fit: a table in the
    // processor's nearest cache shortens the wait of every step.
    std::vector<quint16> m_nextSmall;
    quint32 m_firstNamed = 0; // the place of the first state that ends with a name
    std::vector<quint16> m_pairs;
    bool m_roadInPairs = false;
    std::vector<qint32> m_rule; // by place, at the first of a state's three
};

inline ScoreAfter nextScore(const PlanNode &node, qint16 score, bool won)
{
    if (!node.stakeIsNumber)
        return {ScoreStep::NotANumber, score};
    if (node.stakeIsWhole) {
        const qint32 sum = won ? qint32(score) + node.wholeStake : qint32(score) - node.wholeStake;
        if (sum < -32768 || sum > 32767)
            return {ScoreStep::OutOfRange, score};
        return {ScoreStep::Ok, qint16(sum)};
    }
    const double sum = won ? double(score) + node.stake : double(score) - node.stake;
    const double rounded = PlayRules::roundHalfEven(sum);
    if (!(rounded >= -32768.0 && rounded <= 32767.0))
        return {ScoreStep::OutOfRange, score};
    return {ScoreStep::Ok, qint16(rounded)};
}

} // namespace backtest
