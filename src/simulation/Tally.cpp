/*
 * Folds the tallies of blocks of shoes into one and derives means, spreads and quantiles from the
 * sums and bins. Tally::merge passes a block down to its rules, sessions and histograms, then
 * appends its shoes to the curve. Blocks must come in playing order: a losing run can cross the
 * seam between two of them, the curve is cumulative, and sums of doubles can round differently in
 * another order. The clear methods empty a tally for the next block while holding on to vectors
 * already allocated.
 */
#include "simulation/Tally.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace backtest {

double Moments::mean(quint64 n) const
{
    return n ? sum / double(n) : 0.0;
}

double Moments::deviation(quint64 n) const
{
    // One draw says nothing of the spread.
    if (n < 2)
        return std::numeric_limits<double>::quiet_NaN();
    const double m = sum / double(n);
    // The sample variance from the two sums: draws 1, 2, 3 give sum 6 and sumSq 14, so (14 - 3 *
    // 4) / 2 = 1. For draws that are nearly equal, rounding can leave this slightly below 0, which
    // the next line turns into a deviation of 0 instead of a NaN.
    const double var = (sumSq - double(n) * m * m) / double(n - 1);
    return var > 0 ? std::sqrt(var) : 0.0;
}

double Moments::standardError(quint64 n) const
{
    return deviation(n) / std::sqrt(double(n));
}

namespace {
// Bins split each power of two into 32 of equal width (1.6% to 3.1% of
// their value), read straight from the bits of the number.
constexpr int perOctave = 32;
constexpr int lowestExponent = -10; // 2^-10, about 0.001
constexpr int octaves = 50;         // up to 2^40, about 10^12
constexpr int binCount = perOctave * octaves;
} // namespace

int LogHistogram::binOf(double magnitude)
{
    // Straight from the bits of the number (finite, above 0): the octave is
    // its binary exponent, the place in it the first five bits of its
    // fraction, as the mantissa 1.f times 32 cut to a whole number gives.
    static_assert(perOctave == 1 << 5, "five bits of the fraction");
    quint64 bits = 0;
    std::memcpy(&bits, &magnitude, sizeof bits);
    // The sign bit is 0 for a magnitude, so the shift leaves the biased exponent alone. For 3.0 =
    // 1.5 * 2^1 the octave is 1 + 10 = 11 and the top five fraction bits are 16, giving bin 11 *
    // 32 + 16 = 368.
    const int octave = int(bits >> 52) - 1023 - lowestExponent;
    // Magnitudes off either end of the grid are kept in the outermost bin, so no draw is lost from
    // the counts.
    if (octave < 0)
        return 0;
    if (octave >= octaves)
        return binCount - 1;
    return octave * perOctave + int((bits >> 47) & (perOctave - 1));
}

// The inverse of binOf at a bin's lower end: edge(368) is 1.5 * 2^1 = 3. It also takes binCount
// itself, giving 2^40, which callers need as the upper edge of the last bin.
double LogHistogram::edge(int bin)
{
    return std::ldexp(1.0 + double(bin % perOctave) / perOctave, bin / perOctave + lowestExponent);
}

void LogHistogram::add(double v, quint64 count)
{
    if (count == 0)
        return;
    // The range must be updated before m_counted, whose 0 marks that m_lowest and m_highest hold
    // no draw yet.
    m_lowest = m_counted ? std::min(m_lowest, v) : v;
    m_highest = m_counted ? std::max(m_highest, v) : v;
    m_counted += count;
    // binOf has no place for zero or for values that are not finite, so these share the zero
    // count.
    if (v == 0 || !std::isfinite(v)) {
        m_zero += count;
        return;
    }
    std::vector<quint64> &side = v < 0 ? m_negative : m_positive;
    // All bins at once, so that the room taken does not grow with the
    // largest value seen.
    if (side.empty())
        side.assign(binCount, 0);
    side[size_t(binOf(std::fabs(v)))] += count;
}

void LogHistogram::merge(const LogHistogram &o)
{
    const auto add = [](std::vector<quint64> &to, const std::vector<quint64> &from) {
        if (from.empty())
            return;
        if (to.empty())
            to.assign(binCount, 0);
        for (size_t i = 0; i < from.size(); ++i)
            to[i] += from[i];
    };
    add(m_negative, o.m_negative);
    add(m_positive, o.m_positive);
    // An empty histogram's range is a mere 0, 0 and must not widen this one; as in add, the range
    // goes before the count.
    if (o.m_counted) {
        m_lowest = m_counted ? std::min(m_lowest, o.m_lowest) : o.m_lowest;
        m_highest = m_counted ? std::max(m_highest, o.m_highest) : o.m_highest;
    }
    m_zero += o.m_zero;
    m_counted += o.m_counted;
}

void LogHistogram::clear()
{
    // Clearing a vector keeps its capacity but makes it empty, so the next add on that side
    // assigns zeroed bins within the old room.
    std::vector<quint64> negative = std::move(m_negative), positive = std::move(m_positive);
    negative.clear();
    positive.clear();
    *this = LogHistogram();
    m_negative = std::move(negative);
    m_positive = std::move(positive);
}

std::vector<LogHistogram::Bin> LogHistogram::bins() const
{
    std::vector<Bin> out;
    // Negative values are binned by magnitude, so walking down from the largest bin gives
    // ascending values, and the two edges swap places when negated.
    for (int i = int(m_negative.size()) - 1; i >= 0; --i)
        if (m_negative[size_t(i)])
            out.push_back({-edge(i + 1), -edge(i), m_negative[size_t(i)]});
    if (m_zero)
        out.push_back({0.0, 0.0, m_zero});
    for (size_t i = 0; i < m_positive.size(); ++i)
        if (m_positive[i])
            out.push_back({edge(int(i)), edge(int(i) + 1), m_positive[i]});
    return out;
}

// Walks the bins in ascending order until the running count reaches q * total, then answers with
// that bin's geometric middle held within the range seen. With total 10, three positive draws
// added and q = 0.95, want is 9.5: the seven draws not added count as zeros, so the answer comes
// from the bin of the largest draw.
double LogHistogram::quantile(double q, quint64 total) const
{
    if (total == 0)
        return 0.0;
    const quint64 zeros = m_zero + (total > m_counted ? total - m_counted : 0);
    // The draws not added are zeros, within the range too.
    const double lowest = total > m_counted ? std::min(m_lowest, 0.0) : m_lowest;
    const double highest = total > m_counted ? std::max(m_highest, 0.0) : m_highest;
    const auto seen = [lowest, highest](double v) { return std::clamp(v, lowest, highest); };
    const double want = q * double(total);
    double below = 0;
    for (int i = int(m_negative.size()) - 1; i >= 0; --i) {
        below += double(m_negative[size_t(i)]);
        // With q = 0 the count suffices at once, so empty bins have to be passed over explicitly.
        if (below >= want && m_negative[size_t(i)])
            return seen(-std::sqrt(edge(i) * edge(i + 1)));
    }
    below += double(zeros);
    if (below >= want)
        return 0.0;
    for (size_t i = 0; i < m_positive.size(); ++i) {
        below += double(m_positive[i]);
        if (below >= want && m_positive[i])
            return seen(std::sqrt(edge(int(i)) * edge(int(i) + 1)));
    }
    return seen(0.0);
}

// summarize adds the rules up with this alone and takes the figures of mergeShoes from the tally's
// total. A new field therefore belongs here only if summing it over rules makes sense.
void RuleTally::mergeCounts(const RuleTally &o)
{
    signalsSeen += o.signalsSeen;
    games += o.games;
    bets += o.bets;
    wins += o.wins;
    losses += o.losses;
    pushes += o.pushes;
    overWithResult += o.overWithResult;
    overWithoutResult += o.overWithoutResult;
    stakeNoNumber += o.stakeNoNumber;
    scoreOutOfRange += o.scoreOutOfRange;
    unfinished += o.unfinished;
    unfinishedScore += o.unfinishedScore;
    game.merge(o.game);
    bankerBets += o.bankerBets;
    playerBets += o.playerBets;
    largestStake = std::max(largestStake, o.largestStake);
    staked += o.staked;
    money += o.money;
    expected += o.expected;
    nullVariance += o.nullVariance;
    flatUnits += o.flatUnits;
}

void RuleTally::GameFigures::merge(const GameFigures &o)
{
    ended += o.ended;
    withResult += o.withResult;
    withoutResult += o.withoutResult;
    stakeNoNumber += o.stakeNoNumber;
    scoreOutOfRange += o.scoreOutOfRange;
    ahead += o.ahead;
    leftOpen += o.leftOpen;
    score.merge(o.score);
    money.merge(o.money);
    // An atWorst of 0 means no game yet, so its worstMoney is ignored. Two games at -5 merged with
    // three at -5 give five; merged with one at -8 they give one at -8.
    if (o.atWorst && (atWorst == 0 || o.worstMoney <= worstMoney)) {
        atWorst = o.worstMoney == worstMoney && atWorst ? atWorst + o.atWorst : o.atWorst;
        worstMoney = o.worstMoney;
    }
}

void RuleTally::mergeShoes(const RuleTally &o)
{
    // `o` must be the later stretch: two losses at the end here and three at its start make a run
    // of five.
    losingRun.merge(o.losingRun);
    shoeMoney.merge(o.shoeMoney);
    shoeFlat.merge(o.shoeFlat);
    shoesAhead += o.shoesAhead;
    drawdown.merge(o.drawdown);
    worstDrawdown = std::max(worstDrawdown, o.worstDrawdown);
    // A block can bring its drawdowns as a plain list, as a histogram or as both; the histogram
    // here is made only once there is something to put in it.
    if (!o.newDrawdowns.empty() || o.drawdowns) {
        if (!drawdowns)
            drawdowns = std::make_unique<LogHistogram>();
        for (const double d : o.newDrawdowns)
            drawdowns->add(d);
        if (o.drawdowns)
            drawdowns->merge(*o.drawdowns);
    }
}

// The list's room survives, while the histogram is released by the assignment and made again when
// needed.
void RuleTally::clear()
{
    std::vector<double> drawdownsKept = std::move(newDrawdowns);
    drawdownsKept.clear();
    *this = RuleTally();
    newDrawdowns = std::move(drawdownsKept);
}

void SessionTally::merge(const SessionTally &o)
{
    sessions += o.sessions;
    incomplete += o.incomplete;
    ruined += o.ruined;
    stoppedLoss += o.stoppedLoss;
    reachedGoal += o.reachedGoal;
    result.merge(o.result);
    results.merge(o.results);
}

void Tally::merge(const Tally &o)
{
    if (rules.size() < o.rules.size())
        rules.resize(o.rules.size());
    for (size_t i = 0; i < o.rules.size(); ++i)
        rules[i].merge(o.rules[i]);
    total.merge(o.total);
    shoes += o.shoes;
    for (int i = 0; i < 3; ++i)
        hands[i] += o.hands[i];
    bankerSixes += o.bankerSixes;
    shoeBankerUnits.merge(o.shoeBankerUnits);
    shoeResults.merge(o.shoeResults);
    sessions.merge(o.sessions);
    // A block played as the whole run has already built its curve, so an empty curve takes it over
    // as it stands. Other blocks bring trails, added shoe by shoe below; the two trails run in
    // parallel and share one index.
    if (o.whole && curve.shoes == 0)
        curve = o.curve;
    for (size_t i = 0; i < o.shoeMoneyTrail.size(); ++i)
        curve.add(o.shoeMoneyTrail[i], o.shoeExpectedTrail[i]);
}

// Assigning a new Tally leaves no rules, so the moved-out vector also carries the number of rules
// across.
void Tally::clear()
{
    // Everything as new, by assignment, but for the room moved out first
    // and moved back emptied.
    std::vector<RuleTally> rulesKept = std::move(rules);
    for (RuleTally &r : rulesKept)
        r.clear();
    RuleTally totalKept = std::move(total);
    totalKept.clear();
    LogHistogram resultsKept = std::move(shoeResults);
    resultsKept.clear();
    LogHistogram sessionResultsKept = std::move(sessions.results);
    sessionResultsKept.clear();
    std::vector<double> moneyKept = std::move(shoeMoneyTrail), expectedKept = std::move(shoeExpectedTrail);
    moneyKept.clear();
    expectedKept.clear();
    *this = Tally();
    rules = std::move(rulesKept);
    total = std::move(totalKept);
    shoeResults = std::move(resultsKept);
    sessions.results = std::move(sessionResultsKept);
    shoeMoneyTrail = std::move(moneyKept);
    shoeExpectedTrail = std::move(expectedKept);
}

void Curve::add(double shoeMoney, double shoeExpected)
{
    ++shoes;
    money += shoeMoney;
    expected += shoeExpected;
    // The totals above include this shoe even when it gets no point.
    if (shoes % step)
        return;
    points.push_back({shoes, double(money), double(expected)});
    // Thinning keeps the points on multiples of the doubled step. At shoe 4097 with step 1 there
    // are 4097 points; step becomes 2, the 2048 even ones stay and the next point falls on shoe
    // 4098, so the spacing remains even.
    if (points.size() > 4096) {
        step *= 2;
        std::vector<Point> kept;
        kept.reserve(points.size() / 2 + 1);
        for (const Point &p : points)
            if (p.shoes % step == 0)
                kept.push_back(p);
        points.swap(kept);
    }
}

} // namespace backtest
