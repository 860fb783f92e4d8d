#include "simulation/Summary.h"

#include "simulation/Distributions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace backtest {

namespace {
constexpr double z95 = 1.959963984540054;
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
}

Interval meanInterval(const Moments &m, quint64 n)
{
    Interval i;
    i.value = m.mean(n);
    // Far out in degrees of freedom t is the normal law to the digits shown.
    const double t = n < 2 ? kNone : n > 10000000 ? z95 : studentQuantile(0.975, double(n - 1));
    const double half = t * m.standardError(n);
    i.low = i.value - half;
    i.high = i.value + half;
    return i;
}

Interval wilsonInterval(quint64 k, quint64 n)
{
    Interval i;
    if (n == 0)
        return i;
    const double p = double(k) / double(n);
    const double z2 = z95 * z95;
    const double nn = double(n);
    const double centre = (p + z2 / (2 * nn)) / (1 + z2 / nn);
    const double half = z95 * std::sqrt(p * (1 - p) / nn + z2 / (4 * nn * nn)) / (1 + z2 / nn);
    i.value = p;
    // At k = 0 (k = n) the end is 0 (1) exactly, not what rounding leaves.
    i.low = k == 0 ? 0.0 : std::max(0.0, centre - half);
    i.high = k == n ? 1.0 : std::min(1.0, centre + half);
    return i;
}

namespace {

Interval scaled(Interval i, double by)
{
    i.value *= by;
    i.low *= by;
    i.high *= by;
    if (i.low > i.high)
        std::swap(i.low, i.high);
    return i;
}

Excess excessOf(double money, double expected, double variance, quint64 shoes)
{
    Excess e;
    e.value = shoes ? (money - expected) / double(shoes) : 0.0;
    if (!(variance > 0) || shoes == 0) {
        e.low = e.high = e.sd = e.z = e.p = kNone;
        return e;
    }
    const double sd = std::sqrt(variance);
    e.sd = sd / double(shoes);
    e.low = e.value - z95 * e.sd;
    e.high = e.value + z95 * e.sd;
    e.z = (money - expected) / sd;
    e.p = normalTwoSided(e.z);
    return e;
}

// How many errors `simulated` lies from `exact`; a difference without any
// spread is as far as can be.
double errorsApart(double simulated, double exact, double error)
{
    const double d = simulated - exact;
    if (error > 0)
        return d / error;
    return std::fabs(d) <= 1e-9 * std::max(1.0, std::fabs(exact)) ? 0.0 : std::copysign(1e300, d);
}

Figures figuresOf(const RuleTally &t, const Tally &tally)
{
    Figures f;
    const quint64 shoes = tally.shoes;
    f.signalsSeen = t.signalsSeen;
    f.games = t.games;
    f.bets = t.bets;
    f.wins = t.wins;
    f.losses = t.losses;
    f.pushes = t.pushes;
    f.overWithResult = t.overWithResult;
    f.overWithoutResult = t.overWithoutResult;
    f.stakeNoNumber = t.stakeNoNumber;
    f.scoreOutOfRange = t.scoreOutOfRange;
    f.unfinished = t.unfinished;
    f.unfinishedScore = double(t.unfinishedScore);
    f.bankerBets = t.bankerBets;
    f.playerBets = t.playerBets;
    f.staked = double(t.staked);
    const quint64 tableBets = t.bankerBets + t.playerBets;
    f.meanStake = tableBets ? f.staked / double(tableBets) : 0.0;
    f.largestStake = t.largestStake;
    f.longestLosingRun = t.losingRun.longest;
    f.money = double(t.money);
    f.expected = double(t.expected);
    f.perShoe = meanInterval(t.shoeMoney, shoes);
    f.ahead = wilsonInterval(t.shoesAhead, shoes);
    f.excess = excessOf(f.money, f.expected, t.nullVariance, shoes);
    f.modelDeviation = shoes ? std::sqrt(t.nullVariance / double(shoes)) : kNone;
    const double expectedPerShoe = shoes ? f.expected / double(shoes) : 0.0;
    // ((z(97.5%) + z(80%)) sd / mean)^2 shoes see a mean that far from 0
    // four times in five at the 5% level.
    const double power = z95 + normalQuantile(0.8);
    f.shoesNeeded = expectedPerShoe != 0 && f.modelDeviation > 0
                        ? std::pow(power * f.modelDeviation / expectedPerShoe, 2)
                        : kNone;
    f.drawdown = meanInterval(t.drawdown, shoes);
    // A drawdown is never below 0, nor is its mean.
    if (f.drawdown.low < 0)
        f.drawdown.low = 0.0;
    f.drawdown95 = t.drawdowns ? t.drawdowns->quantile(0.95, shoes) : 0.0;
    f.drawdownWorst = t.worstDrawdown;
    f.flatMoney = f.meanStake * double(t.flatUnits);
    f.flatPerShoe = scaled(meanInterval(t.shoeFlat, shoes), f.meanStake);
    // The rule's stake counts decided bets only (a tie pushes), so the
    // comparison spreads it over the decided hands.
    const quint64 decided = tally.hands[0] + tally.hands[1];
    const double perHand = decided ? f.staked / double(decided) : 0.0;
    f.bankerMoney = perHand * double(tally.shoeBankerUnits.sum);
    f.bankerPerShoe = scaled(meanInterval(tally.shoeBankerUnits, shoes), perHand);
    const RuleTally::GameFigures &g = t.game;
    f.gamesEnded = g.ended;
    f.gamesLeftOpen = g.leftOpen;
    f.gameScore = meanInterval(g.score, g.ended);
    f.gameAhead = wilsonInterval(g.ahead, g.ended);
    f.gameWithResult = wilsonInterval(g.withResult, g.ended);
    f.gameWithoutResult = wilsonInterval(g.withoutResult, g.ended);
    f.gameMoney = meanInterval(g.money, g.ended);
    return f;
}

// The exact game beside the simulated one: the check of the run and the
// tail of the rule's outcomes.
void compareWithExact(Figures &f, const RuleTally::GameFigures &g)
{
    const ExactGame &exact = f.exact;
    f.tail = checkTail(exact.money, double(g.ended));
    const double worst = f.tail.worst;
    f.worstSeen = g.atWorst && std::fabs(g.worstMoney - worst) <= 1e-9 * std::max(1.0, std::fabs(worst)) ? g.atWorst : 0;
    GameCheck &c = f.check;
    if (g.ended == 0) {
        c.moneyError = c.moneyZ = c.scoreError = c.scoreZ = kNone;
        return;
    }
    const double n = std::sqrt(double(g.ended));
    c.moneyError = exact.moneyDeviation / n;
    c.moneyZ = errorsApart(f.gameMoney.value, exact.meanMoney, c.moneyError);
    c.scoreError = exact.deviation / n;
    c.scoreZ = errorsApart(f.gameScore.value, exact.meanScore, c.scoreError);
    // Where the games cannot have sampled the tail, a mean far out is the
    // tail's doing, which the verdict tells apart.
    c.fault = !f.tail.understated && (std::fabs(c.moneyZ) > kFaultZ || std::fabs(c.scoreZ) > kFaultZ);
}

// The smallest stake the rules bet at the table, 1 where they bet none.
double smallestStake(const RuleSet &rules)
{
    double smallest = 0;
    for (const Rule &rule : rules.rules())
        for (const PlanNode &node : rule.plan.nodes)
            if (node.atTable && node.stake > 0 && (smallest == 0 || node.stake < smallest))
                smallest = node.stake;
    return smallest > 0 ? smallest : 1.0;
}

} // namespace

Summary summarize(const RuleSet &rules, const PlayOptions &options, const RunResult &run, bool recorded)
{
    // The run's tally is merged from its blocks, so its drawdowns are all
    // in their histograms.
    Summary s;
    const Tally &tally = *run.tally;
    s.shoes = tally.shoes;
    s.shoesPlanned = run.shoesPlanned;
    s.interrupted = run.interrupted;
    s.recorded = recorded;
    for (int i = 0; i < 3; ++i)
        s.hands[i] = tally.hands[i];
    s.seconds = run.seconds;
    s.bankerExpectation = options.bankerExpectation();
    s.playerExpectation = options.playerExpectation();

    for (size_t r = 0; r < rules.rules().size(); ++r) {
        const Rule &rule = rules.rules()[r];
        Figures f = figuresOf(tally.rules[r], tally);
        f.name = rule.name;
        f.refusal = rule.refusal;
        f.stakeProblem = rule.stakeProblem;
        f.notAtTable = rule.notAtTable;
        f.matchable = rule.matchable;
        if (!rule.plan.nodes.empty()) {
            f.hasExact = true;
            f.exact = exactGame(rule.plan, options);
            compareWithExact(f, tally.rules[r].game);
        }
        s.rules.push_back(std::move(f));
    }
    // The folder lists its files in no fixed order; reports list them by name.
    std::stable_sort(s.rules.begin(), s.rules.end(), [](const Figures &a, const Figures &b) { return a.name < b.name; });
    RuleTally total;
    for (const RuleTally &rule : tally.rules)
        total.mergeCounts(rule);
    total.mergeShoes(tally.total);
    s.total = figuresOf(total, tally);
    s.total.name = QStringLiteral("*");

    SessionFigures &ss = s.sessions;
    ss.shoesPerSession = options.shoesPerSession;
    ss.bankroll = options.bankroll;
    ss.stopLoss = options.stopLoss > 0 ? options.stopLoss : options.bankroll;
    ss.goal = options.goal;
    ss.sessions = tally.sessions.sessions;
    ss.incomplete = tally.sessions.incomplete;
    ss.ruin = wilsonInterval(tally.sessions.ruined, ss.sessions);
    ss.stoppedLoss = wilsonInterval(tally.sessions.stoppedLoss, ss.sessions);
    ss.reachedGoal = wilsonInterval(tally.sessions.reachedGoal, ss.sessions);
    ss.result = meanInterval(tally.sessions.result, ss.sessions);
    if (ss.shoesPerSession && options.bankroll > 0 && options.goal > 0) {
        GoalBetting betting;
        betting.bankroll = options.bankroll;
        betting.goal = options.goal;
        betting.minStake = options.minStake > 0 ? options.minStake : smallestStake(rules);
        betting.maxStake = options.maxStake;
        ss.hasBestGoal = true;
        ss.bestGoal = bestGoalChance(options.bankerBet(), options.playerBet(), betting);
    }

    const VerdictSentences verdict = verdictSentences(s);
    s.statementChinese = verdict.chinese;
    s.statementEnglish = verdict.english;
    return s;
}

} // namespace backtest
