#pragma once

// What play over shoes counts, per rule and for the whole rule set, in a
// form that merges: a run is split into blocks of shoes played apart and
// merged in block order, so the figures do not depend on how many threads
// played them.

#include <QtGlobal>

#include <algorithm>
#include <memory>
#include <vector>

namespace backtest {

// Sums of a value and of its square over a number of draws counted
// elsewhere (shoes or sessions), so that draws that add nothing (a shoe
// where a rule never bet) cost nothing.
struct Moments
{
    double sum = 0;
    double sumSq = 0;
    void add(double v) { sum += v; sumSq += v * v; }
    // The same draw `times` over.
    void add(double v, quint64 times)
    {
        const double n = double(times);
        sum += n * v;
        sumSq += n * (v * v);
    }
    void merge(const Moments &o) { sum += o.sum; sumSq += o.sumSq; }
    double mean(quint64 n) const;
    // Standard error of the mean over n draws, and the draws' standard
    // deviation: NaN (none) for fewer than two draws.
    double standardError(quint64 n) const;
    double deviation(quint64 n) const;
};

// Counts of values on a logarithmic grid (bins 1.6% to 3.1% wide from
// 0.001 to 10^12 on either side of zero), for percentiles and histograms
// that merge exactly and take the same room for ten shoes as for ten million.
class LogHistogram
{
public:
    void add(double v, quint64 count = 1);
    void merge(const LogHistogram &o);
    // As a new one, keeping the room of its bins.
    void clear();
    // Value below which a share `q` of `total` draws lie; draws not added
    // count as zero. Never outside the draws seen: a bin's middle can lie
    // beyond the largest draw in it.
    double quantile(double q, quint64 total) const;
    quint64 counted() const { return m_counted; }
    // Bins with draws, as (lower edge, upper edge, count), lowest first;
    // zero is its own bin.
    struct Bin { double low, high; quint64 count; };
    std::vector<Bin> bins() const;

private:
    static int binOf(double magnitude);
    static double edge(int bin);
    std::vector<quint64> m_negative;
    std::vector<quint64> m_positive;
    quint64 m_zero = 0;
    quint64 m_counted = 0;
    double m_lowest = 0, m_highest = 0; // of the draws added, once there is one
};

// The longest run of lost bets, kept so that two stretches of play merge:
// the losses at the start, the run still open at the end and the longest
// inside.
struct LosingRun
{
    quint64 head = 0;
    quint64 tail = 0;
    quint64 longest = 0;
    bool anyWin = false;
    // Without a branch: a bet's outcome is as random as can be.
    void settle(bool won)
    {
        const quint64 lostMask = quint64(won) - 1; // all ones when lost
        tail = (tail + 1) & lostMask;
        anyWin = anyWin | won;
        // Until the first win the head is the run so far.
        head += (tail - head) & (quint64(anyWin) - 1);
        longest = std::max(longest, tail);
    }
    // The run of `later` played after this one.
    void merge(const LosingRun &later)
    {
        longest = std::max({longest, later.longest, tail + later.head});
        head += anyWin ? 0 : later.head;
        tail = later.anyWin ? later.tail : tail + later.tail;
        anyWin = anyWin | later.anyWin;
    }
};

struct RuleTally
{
    // The plan as the window plays it.
    quint64 signalsSeen = 0;   // times the rule was the longest match
    quint64 games = 0;     // plans started
    quint64 bets = 0;      // bets settled (a won or lost hand)
    quint64 wins = 0;
    quint64 losses = 0;
    quint64 pushes = 0;    // ties while a bet was pending
    quint64 overWithResult = 0;
    quint64 overWithoutResult = 0;
    quint64 stakeNoNumber = 0; // games stopped: a stake the window cannot convert
    quint64 scoreOutOfRange = 0; // games stopped: the score would leave 16 bits
    quint64 unfinished = 0;      // games open when play ended
    double unfinishedScore = 0;
    // One game as it ends, for the figures shown beside the exact game: a
    // game still open at a shoe's end that the next shoe starts afresh is
    // played on over the next shoes' hands for these figures alone (the
    // counts above and the money stay as the window plays), so that long
    // games count as often as short ones. Only games open when play ended
    // are left out.
    struct GameFigures
    {
        quint64 ended = 0;
        quint64 withResult = 0, withoutResult = 0, stakeNoNumber = 0, scoreOutOfRange = 0;
        quint64 ahead = 0;    // ended with a score above 0
        quint64 leftOpen = 0; // still open when play ended
        Moments score;
        Moments money;        // at the table's payout
        // The lowest money a game ended with, and how many games ended so.
        double worstMoney = 0;
        quint64 atWorst = 0;
        void addMoney(double m, quint64 times = 1)
        {
            if (atWorst == 0 || m < worstMoney) {
                worstMoney = m;
                atWorst = 0;
            }
            atWorst += m == worstMoney ? times : 0;
        }
        void merge(const GameFigures &o);
    } game;

    // Money at the table.
    quint64 bankerBets = 0;
    quint64 playerBets = 0;
    double largestStake = 0;
    double staked = 0;    // sum of the stakes of decided bets
    double money = 0;
    double expected = 0;  // from the house edge per decided bet
    // The summed variances of the decided bets under the null model: the
    // variance of money minus expected, whatever the plan did.
    double nullVariance = 0;
    double flatUnits = 0; // the same bets at a stake of 1
    LosingRun losingRun;

    // Per shoe (every shoe counts; a shoe without a bet gives 0).
    Moments shoeMoney;
    Moments shoeFlat;   // flat units
    quint64 shoesAhead = 0;
    Moments drawdown;
    double worstDrawdown = 0;
    // A block keeps its shoes' drawdowns as they are; merging counts them
    // into the histogram, made on the first one.
    std::vector<double> newDrawdowns;
    std::unique_ptr<LogHistogram> drawdowns;

    // The counts and sums of bets and games.
    void mergeCounts(const RuleTally &o);
    // The figures per shoe and the losing run, which for the whole rule set
    // are not the sums of the rules'.
    void mergeShoes(const RuleTally &o);
    void merge(const RuleTally &o)
    {
        mergeCounts(o);
        mergeShoes(o);
    }
    // As a new one, keeping the room of its list of drawdowns.
    void clear();
};

// Sessions of consecutive shoes with a bankroll, each counted once all its
// shoes are played, also when it stopped early: a last session cut short by
// the end of play is left out, however it went.
struct SessionTally
{
    quint64 sessions = 0;
    quint64 incomplete = 0; // cut short by the end of play, left out
    quint64 ruined = 0;     // lost the whole bankroll
    quint64 stoppedLoss = 0; // reached the stop-loss (ruin included when they coincide)
    quint64 reachedGoal = 0;
    Moments result;
    LogHistogram results;
    void merge(const SessionTally &o);
};

// The whole set's cumulative money and its expectation after every shoe, or
// after every 2nd, 4th, ... shoe once there are more than 4096 points.
struct Curve
{
    struct Point { quint64 shoes; double money; double expected; };
    std::vector<Point> points; // the start (0, 0, 0) is not stored
    quint64 step = 1;
    quint64 shoes = 0;
    double money = 0;
    double expected = 0;
    void add(double shoeMoney, double shoeExpected);
};

// A block of shoes, or a whole run once the blocks are merged.
struct Tally
{
    explicit Tally(int ruleCount = 0) : rules(size_t(ruleCount)) {}
    std::vector<RuleTally> rules;
    // The whole rule set: only its figures per shoe and its losing run; its
    // counts are the rules' summed.
    RuleTally total;
    quint64 shoes = 0;
    quint64 hands[3] = {0, 0, 0}; // banker, player, tie
    quint64 bankerSixes = 0; // counted in the no-commission game only
    Moments shoeBankerUnits; // flat banker on every hand, stake 1
    LogHistogram shoeResults; // the whole rule set's result per shoe
    SessionTally sessions;
    // A block: the whole set's money and expectation of each shoe, in shoe
    // order. Merging moves them into the curve.
    std::vector<double> shoeMoneyTrail;
    std::vector<double> shoeExpectedTrail;
    Curve curve;
    // The block is the whole run, played in order: its shoes go into the
    // curve and the drawdowns' histograms as they end, so that its room
    // does not grow with its shoes.
    bool whole = false;

    void merge(const Tally &o);
    // As a new tally of as many rules, keeping the room of its lists and
    // bins, so that the next block played into it need not allocate it again.
    void clear();
};

} // namespace backtest
