/*
 * Walks two tallies in parallel and gathers one line of text for each figure found to differ, so a
 * failing test shows the whole extent of a mismatch and not just its first sign. Control runs from
 * the whole tally down through rules, moments, losing runs and histograms, and ends in a single
 * comparison of two numbers that writes to the shared list. Lists of unequal length are reported
 * by their sizes and then compared up to the shorter one. The tolerance given at construction
 * decides how strict the number and histogram comparisons are.
 */
#pragma once

// Where two tallies of play differ, field by field: for tests that require
// the same figures of two ways of playing the same shoes. Numbers to the bit,
// or, given a relative tolerance, counts to the unit, sums within that share
// of the larger of the two (or of 1, near zero) and histograms' shares
// within a bin.

#include "simulation/Tally.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

// Made for one comparison: construct it, call tally(), then read list(). Nothing clears the list,
// so a second pair of tallies compared with the same object adds to the first pair's differences.
class Differences
{
public:
    // The default of 0 asks for equal numbers and also makes histogram() go bin by bin; a value
    // above 0 loosens both.
    explicit Differences(double relative = 0) : m_relative(relative) {}

    // Both values must have the same type, since T is deduced from the two of them. Only
    // floating-point types get the tolerance; an integer that differs by one is reported whatever
    // m_relative is.
    template<class T>
    void same(const QString &what, const T &a, const T &b)
    {
        // Equal bits are settled first because the subtraction below cannot do it for every value:
        // infinity minus infinity is NaN, which fails the comparison, so two equal infinities
        // would be reported as different. The same holds for two identical NaNs.
        if (std::memcmp(&a, &b, sizeof(T)) == 0)
            return;
        if constexpr (std::is_floating_point_v<T>) {
            // With a tolerance of 1e-9, 1000000 and 1000000.0005 pass, as 0.0005 is below 0.001.
            // The floor of 1 keeps sums near zero from failing on rounding: 0 against 1e-10 passes
            // too. With a tolerance of 0 the right side is 0, so only equal values return here.
            if (std::fabs(a - b) <= m_relative * std::max({std::fabs(a), std::fabs(b), T(1)}))
                return;
            // Seventeen significant digits tell any two different doubles apart, so a difference
            // in the last bit still shows in the message.
            m_list.append(QStringLiteral("%1: %2 != %3").arg(what).arg(a, 0, 'g', 17).arg(b, 0, 'g', 17));
        } else {
            m_list.append(QStringLiteral("%1: %2 != %3").arg(what).arg(a).arg(b));
        }
    }
    void moments(const QString &what, const backtest::Moments &a, const backtest::Moments &b)
    {
        // Sum and sum of squares are each held to the tolerance on their own, so a drift in the
        // spread shows even where the sums agree.
        same(what + QStringLiteral(".sum"), a.sum, b.sum);
        same(what + QStringLiteral(".sumSq"), a.sumSq, b.sumSq);
    }
    void histogram(const QString &what, const backtest::LogHistogram &a, const backtest::LogHistogram &b)
    {
        same(what + QStringLiteral(".counted"), a.counted(), b.counted());
        // The tolerant way compares values read at five quantiles and leaves the bins alone,
        // because one draw moved to the next bin would change two counts.
        if (m_relative > 0) {
            // A draw on the edge of a bin may fall either side of it: each
            // share within a bin's width (at most 3.1%) of the other.
            for (const double q : {0.0, 0.05, 0.5, 0.95, 1.0}) {
                const double x = a.quantile(q, a.counted()), y = b.quantile(q, b.counted());
                // The share here is fixed and does not follow m_relative. 1000 against 1030
                // passes, as 30 is below 0.032 * 1030 = 32.96; 1000 against 1040 fails, as 40 is
                // above 33.28. Between -1 and 1 the limit is a flat 0.032.
                if (std::fabs(x - y) > 0.032 * std::max({std::fabs(x), std::fabs(y), 1.0}))
                    m_list.append(QStringLiteral("%1.quantile %2: %3 != %4").arg(what).arg(q).arg(x).arg(y));
            }
            // Leaves before the exact comparison, which would undo the allowance just made.
            return;
        }
        const std::vector<backtest::LogHistogram::Bin> x = a.bins(), y = b.bins();
        // A differing number of bins is noted here once; the loop then stops at the shorter list
        // and reads past the end of neither.
        same(what + QStringLiteral(".bins"), x.size(), y.size());
        for (size_t i = 0; i < std::min(x.size(), y.size()); ++i)
            same(what + QStringLiteral(".bin"), x[i].count, y[i].count);
        // The loop above looks at counts only; the quantiles add the values that the histograms
        // give for them.
        for (const double q : {0.0, 0.05, 0.5, 0.95, 1.0})
            same(what + QStringLiteral(".quantile"), a.quantile(q, a.counted()), b.quantile(q, b.counted()));
    }
    void run(const QString &what, const backtest::LosingRun &a, const backtest::LosingRun &b)
    {
        same(what + QStringLiteral(".head"), a.head, b.head);
        same(what + QStringLiteral(".tail"), a.tail, b.tail);
        same(what + QStringLiteral(".longest"), a.longest, b.longest);
        // Turned into int so that the message prints 0 or 1.
        same(what + QStringLiteral(".anyWin"), int(a.anyWin), int(b.anyWin));
    }
    // Serves both for a single rule and for the sum over all rules; `what` is put before each
    // field's name, so a message reads like "rule 2 wins: 5 != 6".
    void rule(const QString &what, const backtest::RuleTally &a, const backtest::RuleTally &b)
    {
        same(what + QStringLiteral(" signals"), a.signalsSeen, b.signalsSeen);
        same(what + QStringLiteral(" games"), a.games, b.games);
        same(what + QStringLiteral(" bets"), a.bets, b.bets);
        same(what + QStringLiteral(" wins"), a.wins, b.wins);
        same(what + QStringLiteral(" losses"), a.losses, b.losses);
        same(what + QStringLiteral(" pushes"), a.pushes, b.pushes);
        same(what + QStringLiteral(" over with result"), a.overWithResult, b.overWithResult);
        same(what + QStringLiteral(" over without result"), a.overWithoutResult, b.overWithoutResult);
        same(what + QStringLiteral(" stake no number"), a.stakeNoNumber, b.stakeNoNumber);
        same(what + QStringLiteral(" score out of range"), a.scoreOutOfRange, b.scoreOutOfRange);
        same(what + QStringLiteral(" unfinished"), a.unfinished, b.unfinished);
        same(what + QStringLiteral(" unfinished score"), a.unfinishedScore, b.unfinishedScore);
        const backtest::RuleTally::GameFigures &g = a.game, &h = b.game;
        same(what + QStringLiteral(" game ended"), g.ended, h.ended);
        same(what + QStringLiteral(" game with result"), g.withResult, h.withResult);
        same(what + QStringLiteral(" game without result"), g.withoutResult, h.withoutResult);
        same(what + QStringLiteral(" game stake no number"), g.stakeNoNumber, h.stakeNoNumber);
        same(what + QStringLiteral(" game score out of range"), g.scoreOutOfRange, h.scoreOutOfRange);
        same(what + QStringLiteral(" game ahead"), g.ahead, h.ahead);
        same(what + QStringLiteral(" game left open"), g.leftOpen, h.leftOpen);
        moments(what + QStringLiteral(" game score"), g.score, h.score);
        moments(what + QStringLiteral(" game money"), g.money, h.money);
        same(what + QStringLiteral(" game worst money"), g.worstMoney, h.worstMoney);
        same(what + QStringLiteral(" game at worst"), g.atWorst, h.atWorst);
        same(what + QStringLiteral(" banker bets"), a.bankerBets, b.bankerBets);
        same(what + QStringLiteral(" player bets"), a.playerBets, b.playerBets);
        same(what + QStringLiteral(" largest stake"), a.largestStake, b.largestStake);
        same(what + QStringLiteral(" staked"), a.staked, b.staked);
        same(what + QStringLiteral(" money"), a.money, b.money);
        same(what + QStringLiteral(" expected"), a.expected, b.expected);
        same(what + QStringLiteral(" null variance"), a.nullVariance, b.nullVariance);
        same(what + QStringLiteral(" flat units"), a.flatUnits, b.flatUnits);
        run(what + QStringLiteral(" losing run"), a.losingRun, b.losingRun);
        moments(what + QStringLiteral(" shoe money"), a.shoeMoney, b.shoeMoney);
        moments(what + QStringLiteral(" shoe flat"), a.shoeFlat, b.shoeFlat);
        same(what + QStringLiteral(" shoes ahead"), a.shoesAhead, b.shoesAhead);
        moments(what + QStringLiteral(" drawdown"), a.drawdown, b.drawdown);
        same(what + QStringLiteral(" worst drawdown"), a.worstDrawdown, b.worstDrawdown);
        same(what + QStringLiteral(" new drawdowns"), a.newDrawdowns.size(), b.newDrawdowns.size());
        // Compared place by place, so the same drawdowns in another order count as differences.
        for (size_t i = 0; i < std::min(a.newDrawdowns.size(), b.newDrawdowns.size()); ++i)
            same(what + QStringLiteral(" new drawdown"), a.newDrawdowns[i], b.newDrawdowns[i]);
        // Whether the histogram is there at all is a figure of its own, 0 or 1. Its contents are
        // read only when both sides have one, since it is dereferenced below.
        same(what + QStringLiteral(" has drawdowns"), int(bool(a.drawdowns)), int(bool(b.drawdowns)));
        if (a.drawdowns && b.drawdowns)
            histogram(what + QStringLiteral(" drawdowns"), *a.drawdowns, *b.drawdowns);
    }
    void tally(const backtest::Tally &a, const backtest::Tally &b)
    {
        // Rules are matched by their position, so both tallies must come from the same rules in
        // the same order for the names in the messages to mean anything.
        same(QStringLiteral("rules"), a.rules.size(), b.rules.size());
        for (size_t r = 0; r < std::min(a.rules.size(), b.rules.size()); ++r)
            rule(QStringLiteral("rule %1").arg(r), a.rules[r], b.rules[r]);
        rule(QStringLiteral("all rules"), a.total, b.total);
        same(QStringLiteral("shoes"), a.shoes, b.shoes);
        for (int i = 0; i < 3; ++i)
            same(QStringLiteral("hands %1").arg(i), a.hands[i], b.hands[i]);
        same(QStringLiteral("banker sixes"), a.bankerSixes, b.bankerSixes);
        moments(QStringLiteral("flat banker"), a.shoeBankerUnits, b.shoeBankerUnits);
        histogram(QStringLiteral("shoe results"), a.shoeResults, b.shoeResults);
        const backtest::SessionTally &s = a.sessions, &t = b.sessions;
        same(QStringLiteral("sessions"), s.sessions, t.sessions);
        same(QStringLiteral("sessions incomplete"), s.incomplete, t.incomplete);
        same(QStringLiteral("sessions ruined"), s.ruined, t.ruined);
        same(QStringLiteral("sessions stopped"), s.stoppedLoss, t.stoppedLoss);
        same(QStringLiteral("sessions at goal"), s.reachedGoal, t.reachedGoal);
        moments(QStringLiteral("session result"), s.result, t.result);
        histogram(QStringLiteral("session results"), s.results, t.results);
        same(QStringLiteral("trail"), a.shoeMoneyTrail.size(), b.shoeMoneyTrail.size());
        // Money and expected value are read with the same index, bounded by the money trails, so
        // each tally must keep its two trails in step.
        for (size_t i = 0; i < std::min(a.shoeMoneyTrail.size(), b.shoeMoneyTrail.size()); ++i) {
            same(QStringLiteral("trail money"), a.shoeMoneyTrail[i], b.shoeMoneyTrail[i]);
            same(QStringLiteral("trail expected"), a.shoeExpectedTrail[i], b.shoeExpectedTrail[i]);
        }
        same(QStringLiteral("curve points"), a.curve.points.size(), b.curve.points.size());
        for (size_t i = 0; i < std::min(a.curve.points.size(), b.curve.points.size()); ++i) {
            same(QStringLiteral("curve money"), a.curve.points[i].money, b.curve.points[i].money);
            same(QStringLiteral("curve expected"), a.curve.points[i].expected, b.curve.points[i].expected);
        }
        same(QStringLiteral("curve total"), a.curve.money, b.curve.money);
    }
    // Empty when no difference was found. The reference is into this object and must not outlive
    // it.
    const QStringList &list() const { return m_list; }

private:
    double m_relative;
    QStringList m_list;
};
