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

struct PlanNode
{
    // Index of the next node after a win [0] and a loss [1], or a Branch.
    qint32 next[2] = {OverWithResult, OverWithResult};
    BetOn side = BetOn::Neither;
    // The stake as a number: `stakeIsNumber` false when the window could
    // not convert it; `wholeStake` holds it when it is a whole number that
    // moves a 16-bit score by at most 65535, so the score needs no rounding.
    bool stakeIsNumber = false;
    // Whether the bet is made at the table: on banker or player, with a
    // stake not below 0. Any other bet moves the window's score only.
    bool atTable = false;
    bool stakeIsWhole = false;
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
    quint32 nextState(quint32 state, quint8 hand) const
    {
        if (m_nextSmall.empty())
            return (m_next.data() + hand)[state & placeMask];
        const quint32 to = (m_nextSmall.data() + hand)[state & placeMask];
        return (to & smallPlaceMask) | ((to & smallNameBit) << 16);
    }
    // Whether the road ends with a name in this state: one bit of the state,
    // so that the step needs no second look-up.
    static bool endsWithName(quint32 state) { return state & nameBit; }
    // The rule whose name is the longest that the road ends with in this
    // state, the earlier one of equal names; -1 when none.
    qint32 ruleAt(quint32 state) const { return endsWithName(state) ? m_rule[(state & placeMask) / 3] : -1; }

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
    // Three moves a state, each to the place of the next state's moves,
    // with the top bit set when that state ends with a name.
    static constexpr quint32 nameBit = 0x80000000u;
    static constexpr quint32 placeMask = 0x7fffffffu;
    std::vector<quint32> m_next;
    // The same moves in half the room, when they fit: each step waits for
    // the one before, and a table in the processor's nearest cache halves
    // the wait.
    static constexpr quint16 smallNameBit = 0x8000u;
    static constexpr quint16 smallPlaceMask = 0x7fffu;
    std::vector<quint16> m_nextSmall;
    std::vector<qint32> m_rule;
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
