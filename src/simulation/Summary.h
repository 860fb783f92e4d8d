#pragma once

// The figures a run is reported with, worked out from its tally: counts,
// means with their 95% intervals over shoes, chances with Wilson intervals,
// the house edge's expectation and the comparisons, for each rule the exact
// game beside the simulated one, and the verdict: observed minus expected
// measured against the null model's own variance.

#include "simulation/BestGoal.h"
#include "simulation/ExactGame.h"
#include "simulation/HeavyTail.h"
#include "simulation/Run.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace backtest {

struct Interval
{
    double value = 0, low = 0, high = 0;
};

// A mean over n draws with the 95% interval of Student's t with n - 1
// degrees of freedom on the draws' own spread; no interval (NaN ends) from
// fewer than two draws.
Interval meanInterval(const Moments &m, quint64 n);
// k of n with the Wilson score interval at 95%.
Interval wilsonInterval(quint64 k, quint64 n);

// Observed minus expected, per shoe, against the null model: every decided
// bet has a known variance given its side and stake, whatever the plan did
// before it, so the summed difference over the summed variances is close to
// a standard normal for any number of shoes. NaN where no bet was made.
struct Excess
{
    double value = 0;    // per shoe
    double low = 0, high = 0; // value ± 1.96 sd
    double sd = 0;       // of the mean per shoe
    double z = 0;
    double p = 0;        // two-sided
};

// A rule's simulated games against its exact game: the simulated mean's
// standard error from the exact deviation, and how many of those the
// simulated mean lies from the exact one. Beyond kFaultZ the run is at fault.
struct GameCheck
{
    double moneyError = 0, moneyZ = 0;
    double scoreError = 0, scoreZ = 0;
    bool fault = false;
};
inline constexpr double kFaultZ = 4.0;

struct Figures
{
    QString name;
    QString refusal; // why the window refuses this rule, "" when it plays
    QString stakeProblem; // a stake of the plan that is no number
    QStringList notAtTable; // bets of the plan that no table takes
    bool matchable = true;
    quint64 signalsSeen = 0, games = 0, bets = 0, wins = 0, losses = 0, pushes = 0;
    quint64 overWithResult = 0, overWithoutResult = 0, stakeNoNumber = 0, scoreOutOfRange = 0;
    quint64 unfinished = 0;
    double unfinishedScore = 0;
    quint64 bankerBets = 0, playerBets = 0;
    double staked = 0, meanStake = 0, largestStake = 0;
    quint64 longestLosingRun = 0;
    double money = 0, expected = 0;
    Interval perShoe;   // money per shoe
    Interval ahead;     // P(shoe ends ahead)
    Excess excess;      // observed minus expected
    // The null model's standard deviation of one shoe's money minus
    // expected, and the shoes it takes to tell a plan that breaks even from
    // one that pays the edge (80% power at the 5% level).
    double modelDeviation = 0;
    double shoesNeeded = 0;
    Interval drawdown;  // mean over shoes
    double drawdown95 = 0, drawdownWorst = 0;
    double flatMoney = 0;   // the same bets at the mean stake
    Interval flatPerShoe;
    double bankerMoney = 0; // flat banker on every hand, the same total stake
    Interval bankerPerShoe;
    // One game, simulated and exact. The simulated figures count every game
    // started, those open at a shoe's end played on over the next shoe's
    // hands; only the games open when play ended are left out.
    quint64 gamesEnded = 0, gamesLeftOpen = 0;
    Interval gameScore;   // the window's score
    Interval gameAhead;   // P(score > 0)
    Interval gameWithResult, gameWithoutResult;
    Interval gameMoney;   // at the table's payout
    bool hasExact = false;
    ExactGame exact;
    GameCheck check;
    // Whether the games played can have seen the outcomes that carry the
    // rule's variance, and how often the worst one was seen.
    TailCheck tail;
    quint64 worstSeen = 0;
};

struct SessionFigures
{
    quint64 shoesPerSession = 0;
    double bankroll = 0, stopLoss = 0, goal = 0;
    quint64 sessions = 0;   // played to their last shoe
    quint64 incomplete = 0; // cut short by the end of play, left out
    Interval ruin, stoppedLoss, reachedGoal, result;
    // With a goal: the highest chance any way of betting has of reaching it.
    bool hasBestGoal = false;
    BestGoal bestGoal;
};

struct Summary
{
    std::vector<Figures> rules; // by name
    Figures total;
    quint64 shoes = 0, shoesPlanned = 0;
    bool interrupted = false;
    bool recorded = false; // shoes read from a file
    quint64 hands[3] = {0, 0, 0};
    double seconds = 0;
    double bankerExpectation = 0, playerExpectation = 0; // per unit, per decided bet
    SessionFigures sessions;
    // What the numbers can and cannot say, in Chinese and in English, as
    // verdictSentences gives them.
    QStringList statementChinese;
    QStringList statementEnglish;
};

Summary summarize(const RuleSet &rules, const PlayOptions &options, const RunResult &run, bool recorded);

// The verdict in sentences, from a summary's figures: the same for the
// terminal, the report and a window.
struct VerdictSentences
{
    QStringList chinese;
    QStringList english;
};
VerdictSentences verdictSentences(const Summary &summary);

} // namespace backtest
