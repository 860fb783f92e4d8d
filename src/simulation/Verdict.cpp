// The verdict in words, from the figures alone: what the run played, whether
// observed minus expected lies within what the null model's own variance
// gives, where a plan's rare large losses make any interval too narrow, how
// many shoes a real difference would take to show, and the best any way of
// betting could do for a goal.

#include "simulation/FigureText.h"
#include "simulation/Summary.h"

#include <cmath>

namespace backtest {

namespace {

// Two-sided 95% limit of the standard normal distribution. It decides which of the two verdicts on
// luck is given, so it has to agree with the 95% the sentences speak of.
constexpr double z95 = 1.959963984540054;

// Words an expected count. Below 10 it keeps two decimals, so a rare event expected 0.034 times
// reads 0.03 and not 0; from 10 on, whole numbers do: 12.4 reads 12.
QString times(double v)
{
    return QString::number(v, 'f', v < 10 ? 2 : 0);
}

// "95% interval low to high", or that there is none (from one draw).
QString intervalEnglish(const Interval &i)
{
    // Only the low end is tested: an interval that does not exist is marked by a low that is
    // infinite or not a number, and a finite low is taken to come with a usable high.
    return std::isfinite(i.low) ? QStringLiteral("95% interval %1 to %2").arg(figureText(i.low), figureText(i.high))
                                : QStringLiteral("no interval from one shoe");
}

// Tests the same condition as intervalEnglish, so both languages agree on whether there is an
// interval.
QString intervalChinese(const Interval &i)
{
    return std::isfinite(i.low) ? QStringLiteral("95% 区间 %1 到 %2").arg(figureText(i.low), figureText(i.high))
                                : QStringLiteral("一靴给不出区间");
}

} // namespace

// Builds both languages side by side: each branch appends one entry to the Chinese list and one to
// the English, so entry i says the same in both. A sentence added to one list needs its partner in
// the other.
VerdictSentences verdictSentences(const Summary &s)
{
    VerdictSentences v;
    QStringList &zh = v.chinese;
    QStringList &en = v.english;
    const Figures &t = s.total;
    // Said first, because s.shoes in the sentences below is then the number played, not the number
    // planned.
    if (s.interrupted) {
        zh << QStringLiteral("运行被中断：下面的数字只含已经打完的 %1 靴（计划 %2 靴）。").arg(s.shoes).arg(s.shoesPlanned);
        en << QStringLiteral("The run was interrupted: the figures cover the %1 shoes played of %2 planned.").arg(s.shoes).arg(s.shoesPlanned);
    }
    // The two counts fill %1 and %2, then one arg call fills %3 to %6 together, so text put in for
    // one marker is not searched for the next.
    zh << QStringLiteral("在 %1 靴中，全部规则共下注 %2 次，总注码 %3，结果 %4（每靴平均 %5，%6）。")
              .arg(s.shoes).arg(t.bets).arg(figureText(t.staked), figureText(t.money), figureText(t.perShoe.value),
                                              intervalChinese(t.perShoe));
    en << QStringLiteral("Over %1 shoes the rules bet %2 times, staking %3 in all, for a result of %4 (per shoe %5, %6).")
              .arg(s.shoes).arg(t.bets).arg(figureText(t.staked), figureText(t.money), figureText(t.perShoe.value),
                                              intervalEnglish(t.perShoe));

    const Excess &e = t.excess;
    // Without a finite z there is no interval or chance to quote, so the other branch states the
    // expectation alone.
    if (std::isfinite(e.z)) {
        zh << QStringLiteral("只看赌场优势，这些下注的期望结果是 %1。实际减期望为每靴 %2（95% 区间 %3 到 %4，按各注在精确赔率下本身的方差算出）。")
                  .arg(figureText(t.expected), figureText(e.value), figureText(e.low), figureText(e.high));
        en << QStringLiteral("The house edge alone expects %1 from these bets. Observed minus expected is %2 per shoe "
                             "(95% interval %3 to %4, from each bet's own variance at the exact odds).")
                  .arg(figureText(t.expected), figureText(e.value), figureText(e.low), figureText(e.high));
        const QString zText = figureText(e.z);
        const QString pText = chanceText(e.p);
        // The sign is dropped because a gain and a loss are judged alike: z = -1.5 is within luck,
        // z = 2.1 is not, and the limit itself counts as within.
        if (std::fabs(e.z) <= z95) {
            zh << QStringLiteral("这个差别在运气的范围之内（z = %1，p = %2）：这些数字与“规则对赌场优势毫无作用”完全相符。").arg(zText, pText);
            en << QStringLiteral("That difference is within what luck gives (z = %1, p = %2): the figures agree with the rules doing nothing against the house edge.")
                      .arg(zText, pText);
        } else {
            // Recorded shoes have no seed to change, so the advice there is to add shoes; a
            // simulated run can be repeated with another seed.
            const QString again = s.recorded ? QStringLiteral("Play more recorded shoes and see whether it stays.")
                                             : QStringLiteral("Run again with another seed and see whether it stays.");
            const QString againZh = s.recorded ? QStringLiteral("再多记录一些牌靴来打，看它是否还在。")
                                               : QStringLiteral("换一个种子再跑一次，看它是否还在。");
            // The + binds before <<, so the advice joins this sentence as one list entry and the
            // lists stay paired.
            zh << QStringLiteral("这个差别超出了 95% 区间（z = %1）：只凭运气，这么大的差别出现的机会是 %2。").arg(zText, pText) + againZh;
            en << QStringLiteral("That difference lies outside the 95% interval (z = %1): chance alone gives one as large with probability %2. ")
                      .arg(zText, pText)
                      + again;
        }
    } else {
        zh << QStringLiteral("只看赌场优势，这些下注的期望结果是 %1。").arg(figureText(t.expected));
        en << QStringLiteral("The house edge alone expects %1 from these bets.").arg(figureText(t.expected));
    }

    // Rules whose large losses are too rare for this run to have shown them.
    bool anyTail = false;
    for (const Figures &f : s.rules) {
        // A rule gets this warning only if it has exact figures to compare with, has ended at
        // least one game, and its tail check says the risk is understated.
        if (!f.hasExact || f.gamesEnded == 0 || !f.tail.understated)
            continue;
        // Remembered for the sentence on shoes needed, which then adds that such rules take more.
        anyTail = true;
        const TailCheck &c = f.tail;
        zh << QStringLiteral("规则 %1 最差的一局是 %2，每局出现的机会是 %3：打过的 %4 局预计出现 %5 次，实际出现 %6 次。"
                             "占这个规则一半方差的结果预计只出现 %7 次，所以区间低估了它的风险：这么长的运行看不到足够多的大输。")
                  .arg(f.name, figureText(c.worst), chanceText(c.worstChance)).arg(f.gamesEnded)
                  .arg(times(c.worstExpected)).arg(f.worstSeen).arg(times(c.halfVarianceExpected));
        en << QStringLiteral("Rule %1's worst game, %2, comes with chance %3 per game: the %4 games played expected it %5 times "
                             "and saw it %6 times. The outcomes that carry half of its variance were expected only %7 times, "
                             "so the intervals understate its risk: a run this long shows too few of its large losses.")
                  .arg(f.name, figureText(c.worst), chanceText(c.worstChance)).arg(f.gamesEnded)
                  .arg(times(c.worstExpected)).arg(f.worstSeen).arg(times(c.halfVarianceExpected));
    }
    // A simulated game far from the exact one is a fault of the run.
    for (const Figures &f : s.rules) {
        // Independent of the tail warning above: a rule can receive both sentences.
        if (!f.check.fault)
            continue;
        // Reports whichever of the two checks is further off, with its sign, and money on a tie:
        // -5.2 for money and 4.8 for score give z = -5.2, worded as a distance of 5.2.
        const double z = std::fabs(f.check.moneyZ) >= std::fabs(f.check.scoreZ) ? f.check.moneyZ : f.check.scoreZ;
        zh << QStringLiteral("错误：规则 %1 模拟的一局与精确的一局相差 %2 个标准误（z = %3）。这本不该发生：这次运行有错。")
                  .arg(f.name, figureText(std::fabs(z), 1), figureText(z));
        en << QStringLiteral("FAULT: rule %1's simulated games lie %2 standard errors from its exact game (z = %3). "
                             "That should never happen: this run is at fault.")
                  .arg(f.name, figureText(std::fabs(z), 1), figureText(z));
    }

    if (std::isfinite(t.shoesNeeded)) {
        // The expected result is negative when the edge costs money, so the sign is turned: -50
        // over 1000 shoes is 0.05 taken per shoe. With no shoes it is 0 instead of a division by
        // zero.
        const double edge = s.shoes ? -t.expected / double(s.shoes) : 0.0;
        // Rounded up, since part of a shoe cannot be played: 1234.2 becomes 1235.
        const QString needed = figureText(std::ceil(t.shoesNeeded), 0);
        // The last marker is filled even when no rule has a rare tail; the empty string then
        // removes it from the text.
        zh << QStringLiteral("按各手独立的模型，每靴结果的标准差是 %1，而赌场优势每靴只拿走 %2：要以 80% 的把握、在 5% 的水平上"
                             "把一个不输不赢的计划与只付赌场优势的计划分开，大约需要 %3 靴%4。")
                  .arg(figureText(t.modelDeviation), figureText(edge), needed,
                       anyTail ? QStringLiteral("（大输罕见的规则还要更多）") : QString());
        en << QStringLiteral("Under the null model one shoe's result varies by %1 (standard deviation) while the edge takes only %2 "
                             "per shoe: telling a plan that breaks even from one that pays the edge, four times in five at the 5% level, "
                             "takes about %3 shoes%4.")
                  .arg(figureText(t.modelDeviation), figureText(edge), needed,
                       anyTail ? QStringLiteral(" (more for the rules whose large losses are rare)") : QString());
    }
    // Simulated runs never get this caution. Recorded ones do up to 999 shoes, and from 1000 on it
    // is left out.
    if (s.recorded && s.shoes < 1000) {
        zh << QStringLiteral("%1 靴记录下来的牌靴只说明发生了什么，不能说明有什么优势。").arg(s.shoes);
        en << QStringLiteral("%1 recorded shoes show what happened, not an edge.").arg(s.shoes);
    }
    const SessionFigures &ss = s.sessions;
    if (ss.hasBestGoal) {
        const BestGoal &b = ss.bestGoal;
        // A maximum stake of 0 or less means no upper limit, worded as "and up".
        const QString limits = b.maxStake > 0 ? QStringLiteral("%1 to %2").arg(figureText(b.minStake), figureText(b.maxStake))
                                              : QStringLiteral("%1 and up").arg(figureText(b.minStake));
        const QString limitsZh = b.maxStake > 0 ? QStringLiteral("%1 到 %2").arg(figureText(b.minStake), figureText(b.maxStake))
                                                : QStringLiteral("%1 起").arg(figureText(b.minStake));
        // The first percentage is an exact bound on a probability, the last the share of sessions
        // observed, so in a small sample luck can carry the second above the first.
        zh << QStringLiteral("本金 %1、目标多赢 %2：无论怎样押庄押闲，再聪明的计划达到目标的机会也不会超过 %3（注码 %4，每次加减 %5，"
                             "按本金逐一精确算出）；这些规则在 %6 的场次里达到了目标。")
                  .arg(figureText(ss.bankroll), figureText(ss.goal), percentText(b.chance), limitsZh, figureText(b.stakeStep),
                       percentText(ss.reachedGoal.value));
        en << QStringLiteral("With a bankroll of %1 and a goal of %2 more, no way of betting on banker or player, however clever, "
                             "reaches the goal with a chance above %3 (stakes of %4 in steps of %5, worked out exactly over the "
                             "bankroll); the rules reached it in %6 of the sessions.")
                  .arg(figureText(ss.bankroll), figureText(ss.goal), percentText(b.chance), limits, figureText(b.stakeStep),
                       percentText(ss.reachedGoal.value));
    }
    // Expectations are fractions of the stake and negative for the bettor, so -100 turns -0.0106
    // into a cost of 1.06 percent. The percent sign after each marker has no digit behind it and
    // stays as text.
    zh << QStringLiteral("每一手牌与前面的路无关：任何只看庄闲路的计划都改变不了每注的期望（庄 %1%，闲 %2%）。计划只改变输赢的分布：多次小赢换一次大输，或者反过来。")
              .arg(figureText(-100 * s.bankerExpectation, 4), figureText(-100 * s.playerExpectation, 4));
    en << QStringLiteral("Hands do not depend on the road before them: no plan that reads the road changes the expectation of a bet (banker %1%, player %2% of the stake). A plan only changes how wins and losses are spread: many small wins for one large loss, or the other way.")
              .arg(figureText(-100 * s.bankerExpectation, 4), figureText(-100 * s.playerExpectation, 4));
    // Added whatever the run held, like the pair before it, so even an empty run ends with these
    // explanations.
    zh << QStringLiteral("“精确”一栏是在各手独立的假设下按规则树算出的一局结果；模拟一栏计每一局开始的局：靴结束时仍在进行的局，只为这一栏接着用下一靴的牌打完（战果和每靴的数字仍按窗口每靴重来计算）。");
    en << QStringLiteral("The exact columns give one game's result from the plan tree under independent hands; the simulated columns count every game started: one still open at a shoe's end is played on over the next shoe's hands for these columns alone (the money and the per-shoe figures stay as the window plays each shoe).");
    return v;
}

} // namespace backtest
