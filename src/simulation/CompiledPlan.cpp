#include "simulation/CompiledPlan.h"

#include "rules/NodeText.h"
#include "rules/NodeTree.h"
#include "rules/PlanFile.h"
#include "rules/PlayRules.h"
#include "rules/RuleFolder.h"
#include "rules/modCommon.h"

#include <QDir>

#include <cmath>

namespace backtest {

namespace {

PlanNode nodeFor(const QString &side, const QString &stake)
{
    PlanNode node;
    node.side = side == QLatin1String("B") ? BetOn::Banker
                : side == QLatin1String("P") ? BetOn::Player
                                             : BetOn::Neither;
    const std::optional<double> number = modCommon::stakeToNumber(stake);
    node.stakeIsNumber = number.has_value();
    node.atTable = node.side != BetOn::Neither && !(number && *number < 0);
    if (number) {
        const double amount = *number;
        node.stake = amount;
        if (amount == std::floor(amount) && std::fabs(amount) <= 65535.0) {
            node.stakeIsWhole = true;
            node.wholeStake = qint32(amount);
        }
    }
    return node;
}

// The moves of play over the plan's branches: the window's score at every
// node and where each hand leads with it. Nodes come parents first.
void resolveScores(std::vector<PlanNode> &nodes)
{
    for (PlanNode &node : nodes) {
        node.counted = node.stakeIsNumber && node.atTable;
        for (int hand = 0; hand < 2; ++hand) {
            const bool won = int(node.side) == hand;
            const ScoreAfter after = nextScore(node, node.score, won);
            const qint32 branch = node.next[won ? 0 : 1];
            GameEnd end = branch == OverWithResult ? GameEnd::WithResult : GameEnd::WithoutResult;
            switch (after.step) {
            case ScoreStep::NotANumber: end = GameEnd::StakeNoNumber; break;
            case ScoreStep::OutOfRange: end = GameEnd::ScoreOutOfRange; break;
            case ScoreStep::Ok:
                if (branch >= 0) {
                    node.onHand[hand] = branch;
                    nodes[size_t(branch)].score = after.score;
                    continue;
                }
                break;
            }
            node.onHand[hand] = ~qint32(end);
            node.endScore[hand] = after.score;
        }
    }
}

bool isRoadName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name)
        if (c != QLatin1Char('B') && c != QLatin1Char('P'))
            return false;
    return true;
}

} // namespace

CompiledPlan compilePlan(const NodeTree &tree)
{
    CompiledPlan plan;
    const Node *root = tree.Item1();
    if (!root)
        return plan;

    // Every node is reached by one path only, so its announced bet is fixed:
    // the root's line split into side and stake (both "" when it does not
    // split), then each branch's bet text split over the one before.
    std::vector<const Node *> order{root};
    QString side, stake;
    modCommon::SplitBet(NodeText::betOfTag(root->Tag()), side, stake);
    plan.sides.append(side);
    plan.stakes.append(stake);
    plan.nodes.push_back(nodeFor(side, stake));

    for (size_t at = 0; at < order.size(); ++at) {
        for (int o = 0; o < 2; ++o) {
            const PlayRules::Step step =
                PlayRules::followPlan(order[at], o == 0 ? PlayRules::Outcome::Won : PlayRules::Outcome::Lost);
            qint32 next = OverWithResult;
            switch (step.kind) {
            case PlayRules::Step::GameOverWithResult:
                next = OverWithResult;
                break;
            case PlayRules::Step::GameOverWithoutResult:
                next = OverWithoutResult;
                break;
            case PlayRules::Step::NextBet: {
                QString branchSide = plan.sides.at(qsizetype(at));
                QString branchStake = plan.stakes.at(qsizetype(at));
                modCommon::SplitBet(step.betText, branchSide, branchStake);
                next = qint32(order.size());
                order.push_back(step.node);
                plan.sides.append(branchSide);
                plan.stakes.append(branchStake);
                plan.nodes.push_back(nodeFor(branchSide, branchStake));
                break;
            }
            }
            plan.nodes[at].next[o] = next;
        }
    }
    resolveScores(plan.nodes);
    return plan;
}

Expected<RuleSet> RuleSet::load()
{
    const FileResult<QStringList> listed = RuleFiles::listRuleFiles();
    const QStringList &names = listed.value;
    std::vector<Rule> rules;
    if (listed.error)
        return {fromRules(std::move(rules)), listed.error.message()};
    rules.reserve(size_t(names.size()));
    for (const QString &name : names) {
        Rule rule;
        rule.name = name;
        rule.matchable = isRoadName(name);
        // Names that can never match are not read: the window never opens them.
        if (rule.matchable) {
            const QString path = RuleFiles::ruleFilePath(name);
            NodeTree tree;
            const FileResult<PlanFile::PlanRead> read = PlanFile::readPlan(path, tree, PlanFile::Mode::Play);
            if (read.error)
                rule.refusal = read.error.message();
            else if (!read.value.hasRoot)
                rule.refusal = QStringLiteral("文件“%1”是空的，没有第一注。").arg(QDir::toNativeSeparators(path));
            else
                rule.plan = compilePlan(tree);
            for (size_t i = 0; i < rule.plan.nodes.size(); ++i) {
                if (!rule.plan.nodes[i].stakeIsNumber) {
                    rule.stakeProblem = QStringLiteral("注码“%1”不是一个数字，走到这一注时无法计算战果，这一局到此为止。")
                                            .arg(rule.plan.stakes.at(qsizetype(i)));
                    break;
                }
            }
            for (size_t i = 0; i < rule.plan.nodes.size(); ++i) {
                const PlanNode &node = rule.plan.nodes[i];
                const QString bet = rule.plan.sides.at(qsizetype(i)) + QLatin1Char(',') + rule.plan.stakes.at(qsizetype(i));
                if (node.stakeIsNumber && node.side == BetOn::Neither)
                    rule.notAtTable << QStringLiteral("“%1”押的不是庄（B）也不是闲（P）").arg(bet);
                else if (node.stakeIsNumber && node.stake < 0)
                    rule.notAtTable << QStringLiteral("“%1”的注码小于 0").arg(bet);
            }
        }
        rules.push_back(std::move(rule));
    }
    return {fromRules(std::move(rules))};
}

RuleSet RuleSet::fromRules(std::vector<Rule> rules)
{
    RuleSet set;
    set.m_rules = std::move(rules);
    set.buildAutomaton();
    return set;
}

void RuleSet::buildAutomaton()
{
    struct State
    {
        qint32 next[2] = {-1, -1};
        qint32 rule = -1;
    };
    // First a trie of the names, each state a beginning of a name.
    std::vector<State> states(1);
    for (size_t r = 0; r < m_rules.size(); ++r) {
        const Rule &rule = m_rules[r];
        if (!rule.matchable)
            continue;
        qint32 at = 0;
        for (const QChar c : rule.name) {
            const int hand = c == QLatin1Char('B') ? 0 : 1;
            if (states[size_t(at)].next[hand] < 0) {
                states[size_t(at)].next[hand] = qint32(states.size());
                states.emplace_back();
            }
            at = states[size_t(at)].next[hand];
        }
        // Of two equal names the earlier one wins.
        if (states[size_t(at)].rule < 0)
            states[size_t(at)].rule = qint32(r);
    }
    // Then, breadth first, each state's fallback (the longest shorter end
    // that is also a state), the moves that leave the trie, and the longest
    // name the state ends with: its own, or its fallback's.
    std::vector<qint32> fallback(states.size(), 0);
    std::vector<qint32> queue;
    for (qint32 &to : states[0].next) {
        if (to < 0) {
            to = 0;
        } else {
            fallback[size_t(to)] = 0;
            queue.push_back(to);
        }
    }
    for (size_t at = 0; at < queue.size(); ++at) {
        const qint32 s = queue[at];
        if (states[size_t(s)].rule < 0)
            states[size_t(s)].rule = states[size_t(fallback[size_t(s)])].rule;
        for (int hand = 0; hand < 2; ++hand) {
            qint32 &to = states[size_t(s)].next[hand];
            const qint32 via = states[size_t(fallback[size_t(s)])].next[hand];
            if (to < 0) {
                to = via;
            } else {
                fallback[size_t(to)] = via;
                queue.push_back(to);
            }
        }
    }
    // The states that end with a name go last, each where its moves begin
    // (three places a state), the empty road first.
    std::vector<qint32> place(states.size());
    std::vector<qint32> order;
    order.reserve(states.size());
    for (int named = 0; named < 2; ++named) {
        if (named)
            m_firstNamed = quint32(order.size() * 3);
        for (size_t s = 0; s < states.size(); ++s) {
            if ((states[s].rule >= 0) == bool(named)) {
                place[s] = qint32(order.size() * 3);
                order.push_back(qint32(s));
            }
        }
    }
    m_next.resize(states.size() * 3);
    m_rule.assign(states.size() * 3, -1);
    for (size_t at = 0; at < order.size(); ++at) {
        const State &state = states[size_t(order[at])];
        m_next[at * 3] = quint32(place[size_t(state.next[0])]);
        m_next[at * 3 + 1] = quint32(place[size_t(state.next[1])]);
        m_next[at * 3 + 2] = quint32(at * 3);
        m_rule[at * 3] = state.rule;
    }
    m_nextSmall.clear();
    if (m_next.size() <= 0xffffu)
        m_nextSmall.assign(m_next.begin(), m_next.end());
    // Two hands a step halve the chain of look-ups while the road waits.
    m_pairs.clear();
    m_roadInPairs = false;
    if (order.size() * 9 < kPairMatch) {
        // Where the places leave the top bit free, a signal's entry says
        // where the road is then, so that finding it takes no look-up.
        m_roadInPairs = order.size() * 9 <= kPairSignal;
        m_pairs.resize(order.size() * 9);
        const auto signal = [this](quint32 state, int hand) { return state >= m_firstNamed && hand != 2; };
        for (size_t at = 0; at < order.size(); ++at) {
            for (int first = 0; first < 3; ++first) {
                const quint32 one = m_next[at * 3 + size_t(first)];
                for (int second = 0; second < 3; ++second) {
                    const quint32 two = m_next[one + quint32(second)];
                    quint16 &to = m_pairs[at * 9 + size_t(first * 3 + second)];
                    if (!signal(one, first) && !signal(two, second))
                        to = quint16(pairPlace(two));
                    else if (!m_roadInPairs)
                        to = kPairMatch;
                    else if (signal(one, first))
                        to = quint16(kPairSignal | kSignalFirst | (one / 3));
                    else
                        to = quint16(kPairSignal | (two / 3));
                }
            }
        }
    }
}

} // namespace backtest
