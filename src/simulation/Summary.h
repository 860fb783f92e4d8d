#pragma once

// The figures a run is reported with, worked out from its tally: counts,
// means with their 95% intervals over shoes, chances with Wilson intervals,
// the house edge's expectation and the comparisons, and for each rule the
// exact game beside the simulated one.

#include "simulation/ExactGame.h"
#include "simulation/Run.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace backtest {

struct Interval
{
    double value = 0, low = 0, high = 0;
};

// A mean over n draws with mean ± 1.96 standard errors.
Interval meanInterval(const Moments &m, quint64 n);
// k of n with the Wilson score interval at 95%.
Interval wilsonInterval(quint64 k, quint64 n);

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
    Interval excessPerShoe; // observed minus expected, per shoe
    double drawdownMean = 0, drawdown95 = 0, drawdownWorst = 0;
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
};

struct SessionFigures
{
    quint64 shoesPerSession = 0;
    double bankroll = 0, stopLoss = 0, goal = 0;
    quint64 sessions = 0;   // played to their last shoe
    quint64 incomplete = 0; // cut short by the end of play, left out
    Interval ruin, stoppedLoss, reachedGoal, result;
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
    // What the numbers can and cannot say, in Chinese and in English.
    QStringList statementChinese;
    QStringList statementEnglish;
};

Summary summarize(const RuleSet &rules, const PlayOptions &options, const RunResult &run, bool recorded);

} // namespace backtest
