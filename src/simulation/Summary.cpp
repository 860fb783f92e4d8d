#include "simulation/Summary.h"

#include <algorithm>
#include <cmath>

namespace backtest {

namespace {
constexpr double z95 = 1.959963984540054;
}

Interval meanInterval(const Moments &m, quint64 n)
{
    Interval i;
    i.value = m.mean(n);
    const double half = z95 * m.standardError(n);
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
    f.excessPerShoe = meanInterval(t.shoeExcess, shoes);
    f.drawdownMean = t.drawdown.mean(shoes);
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

QString money(double v)
{
    return QString::number(v, 'f', 2);
}

// "95% interval low to high", or that there is none (from one draw).
QString intervalEnglish(const Interval &i)
{
    return std::isfinite(i.low) ? QStringLiteral("95% interval %1 to %2").arg(money(i.low), money(i.high))
                                : QStringLiteral("no interval from one shoe");
}

QString intervalChinese(const Interval &i)
{
    return std::isfinite(i.low) ? QStringLiteral("95% 区间 %1 到 %2").arg(money(i.low), money(i.high))
                                : QStringLiteral("一靴给不出区间");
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

    // The plain statement.
    QStringList &zh = s.statementChinese;
    QStringList &en = s.statementEnglish;
    const Figures &t = s.total;
    if (s.interrupted) {
        zh << QStringLiteral("运行被中断：下面的数字只含已经打完的 %1 靴（计划 %2 靴）。").arg(s.shoes).arg(s.shoesPlanned);
        en << QStringLiteral("The run was interrupted: the figures cover the %1 shoes played of %2 planned.").arg(s.shoes).arg(s.shoesPlanned);
    }
    zh << QStringLiteral("在 %1 靴中，全部规则共下注 %2 次，总注码 %3，结果 %4（每靴平均 %5，%6）。")
              .arg(s.shoes).arg(t.bets).arg(money(t.staked), money(t.money), money(t.perShoe.value),
                                              intervalChinese(t.perShoe));
    en << QStringLiteral("Over %1 shoes the rules bet %2 times, staking %3 in all, for a result of %4 (per shoe %5, %6).")
              .arg(s.shoes).arg(t.bets).arg(money(t.staked), money(t.money), money(t.perShoe.value),
                                              intervalEnglish(t.perShoe));
    zh << QStringLiteral("只看赌场优势，这些下注的期望结果是 %1。实际减期望为每靴 %2（%3）。")
              .arg(money(t.expected), money(t.excessPerShoe.value), intervalChinese(t.excessPerShoe));
    en << QStringLiteral("The house edge alone expects %1 from these bets. Observed minus expected is %2 per shoe (%3).")
              .arg(money(t.expected), money(t.excessPerShoe.value), intervalEnglish(t.excessPerShoe));
    // How far the difference lies from 0 in standard errors; nothing to say
    // without a spread (one shoe, or no bet).
    const double standardError = (t.excessPerShoe.high - t.excessPerShoe.value) / z95;
    if (standardError > 0) {
        const double z = t.excessPerShoe.value / standardError;
        const double p = std::erfc(std::fabs(z) / std::sqrt(2.0)); // two-sided
        const QString zText = QString::number(z, 'f', 2);
        const QString pText = QString::number(p, 'g', 2);
        if (std::fabs(z) <= z95) {
            zh << QStringLiteral("这个差别在运气的范围之内（z = %1，p = %2）：这些数字与“规则对赌场优势毫无作用”完全相符。").arg(zText, pText);
            en << QStringLiteral("That difference is within what luck gives (z = %1, p = %2): the figures agree with the rules doing nothing against the house edge.")
                      .arg(zText, pText);
        } else {
            const QString again = s.recorded ? QStringLiteral("Play more recorded shoes and see whether it stays.")
                                             : QStringLiteral("Run again with another seed and see whether it stays.");
            const QString againZh = s.recorded ? QStringLiteral("再多记录一些牌靴来打，看它是否还在。")
                                               : QStringLiteral("换一个种子再跑一次，看它是否还在。");
            zh << QStringLiteral("这个差别超出了 95% 区间（z = %1）：只凭运气，这么大的差别出现的机会是 %2。").arg(zText, pText) + againZh;
            en << QStringLiteral("That difference lies outside the 95% interval (z = %1): chance alone gives one as large with probability %2. ")
                      .arg(zText, pText)
                      + again;
        }
    }
    const double sd = std::sqrt(double(s.shoes)) * (t.perShoe.high - t.perShoe.value) / z95;
    const double expectedPerShoe = s.shoes ? t.expected / double(s.shoes) : 0.0;
    if (expectedPerShoe != 0 && sd > 0) {
        const double needed = std::pow(z95 * sd / expectedPerShoe, 2);
        zh << QStringLiteral("每靴结果的标准差是 %1，而赌场优势每靴只拿走 %2：要把这样的平均值与零分开，大约需要 %3 靴。")
                  .arg(money(sd), money(-expectedPerShoe)).arg(std::ceil(needed), 0, 'f', 0);
        en << QStringLiteral("One shoe's result varies by %1 (standard deviation) while the edge takes only %2 per shoe: telling such a mean from zero takes about %3 shoes.")
                  .arg(money(sd), money(-expectedPerShoe)).arg(std::ceil(needed), 0, 'f', 0);
    }
    if (s.recorded && s.shoes < 1000) {
        zh << QStringLiteral("%1 靴记录下来的牌靴只说明发生了什么，不能说明有什么优势。").arg(s.shoes);
        en << QStringLiteral("%1 recorded shoes show what happened, not an edge.").arg(s.shoes);
    }
    zh << QStringLiteral("每一手牌与前面的路无关：任何只看庄闲路的计划都改变不了每注的期望（庄 %1%，闲 %2%）。计划只改变输赢的分布：多次小赢换一次大输，或者反过来。")
              .arg(-100 * s.bankerExpectation, 0, 'f', 4).arg(-100 * s.playerExpectation, 0, 'f', 4);
    en << QStringLiteral("Hands do not depend on the road before them: no plan that reads the road changes the expectation of a bet (banker %1%, player %2% of the stake). A plan only changes how wins and losses are spread: many small wins for one large loss, or the other way.")
              .arg(-100 * s.bankerExpectation, 0, 'f', 4).arg(-100 * s.playerExpectation, 0, 'f', 4);
    zh << QStringLiteral("“精确”一栏是在各手独立的假设下按规则树算出的一局结果；模拟一栏计每一局开始的局：靴结束时仍在进行的局，只为这一栏接着用下一靴的牌打完（战果和每靴的数字仍按窗口每靴重来计算）。");
    en << QStringLiteral("The exact columns give one game's result from the plan tree under independent hands; the simulated columns count every game started: one still open at a shoe's end is played on over the next shoe's hands for these columns alone (the money and the per-shoe figures stay as the window plays each shoe).");
    return s;
}

} // namespace backtest
