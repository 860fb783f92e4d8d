// How fast the backtest plays a real rule set (the README's plan and three
// hundred more rules) over simulated shoes on one core, against dealing the
// same shoes alone in the same run; how it scales with threads; and that its
// peak memory stays flat in the number of shoes.
#include "shoes/Dealer.h"
#include "simulation/Run.h"
#include "Measure.h"
#include "SampleRules.h"

#include <benchmark/benchmark.h>

#include <QThread>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace backtest;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kHandsPerSecondTarget = 20e6;

// The rule set: 300 rules of 13 letters and the README's BPB, which
// matches often.
class BenchRules : public SampleRules
{
public:
    BenchRules() : SampleRules(300)
    {
        m_ready = write(QStringLiteral("BPB"), {QStringLiteral("B,10"), QStringLiteral("1 P,20"), QStringLiteral("1.1 B,40"),
                                                 QStringLiteral("1.2 P,20"), QStringLiteral("2 B,20"), QStringLiteral("2.2 B,40")});
    }
    bool ready(benchmark::State &state) const
    {
        if (!m_ready)
            state.SkipWithError("could not write the README's rule");
        return m_ready && SampleRules::ready(state);
    }

private:
    bool m_ready = false;
};

ShoeSupply simulated(quint64 shoes)
{
    return simulatedShoes(ShoeRules(), 5, shoes);
}

// Hands played per second, dealing included; the floor is dealing the same
// number of shoes alone. Batches of both alternate, so a busy neighbour
// slows them alike.
void BM_PlayHands(benchmark::State &state)
{
    BenchRules folder;
    if (!folder.ready(state))
        return;
    const RuleSet rules = RuleSet::load().value;
    const PlayOptions options;
    Player player(rules, options);
    Dealer dealer{ShoeRules()};
    Shoe hands;
    constexpr int kBatch = 1000;
    quint64 shoe = 0;
    double playSeconds = 0, dealSeconds = 0;
    qint64 played = 0, dealt = 0;
    // Each batch is a block. Its tally is cleared and used again, as a run
    // uses a block's tally again once it is merged: its lists keep their
    // room.
    Tally tally(rules.ruleCount());
    for (auto _ : state) {
        tally.clear();
        const auto t0 = Clock::now();
        player.startBlock(tally);
        for (int i = 0; i < kBatch; ++i) {
            player.dealAndPlay(dealer, 1, shoe + quint64(i), hands);
            played += qint64(hands.size());
        }
        player.endBlock();
        const auto t1 = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            dealer.deal(1, shoe + quint64(i), hands);
            dealt += qint64(hands.size());
        }
        benchmark::DoNotOptimize(hands.data());
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(tally.total.money);
        shoe += kBatch;
        const double play = std::chrono::duration<double>(t1 - t0).count();
        playSeconds += play;
        dealSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(play);
    }
    reportHandsPerSecond(state, played, playSeconds, double(dealt), dealSeconds, 0.8, kHandsPerSecondTarget);
}
BENCHMARK(BM_PlayHands)->UseManualTime()->Unit(benchmark::kMillisecond);

// A whole run on eight threads (or as many cores as there are, when fewer)
// against the same run on one; the floor is the one-thread run. The goal is
// 6.5x on eight threads, and as much of linear on fewer. The two runs of a
// pair follow each other, and the ratio is the median of the pairs' speed-ups,
// so that a burst of other work on a shared machine, which slows the short
// run on eight threads far more than the long one on one, decides no figure;
// the ratio of the summed times is reported beside it.
void BM_ThreadScaling(benchmark::State &state)
{
    BenchRules folder;
    if (!folder.ready(state))
        return;
    const RuleSet rules = RuleSet::load().value;
    const PlayOptions options;
    const int threads = std::min(8, QThread::idealThreadCount());
    const ShoeSupply supply = simulated(quint64(state.range(0)));
    double one = 0, many = 0;
    std::vector<double> speedUps;
    for (auto _ : state) {
        RunControl control;
        control.threads = 1;
        const double alone = runShoes(rules, options, supply, control).seconds;
        control.threads = threads;
        const RunResult run = runShoes(rules, options, supply, control);
        one += alone;
        many += run.seconds;
        speedUps.push_back(alone / run.seconds);
        state.SetIterationTime(run.seconds);
    }
    const double goal = 6.5 / 8 * threads;
    state.counters["threads"] = threads;
    state.counters["pairs"] = double(speedUps.size());
    state.counters["lowest_ratio"] = *std::min_element(speedUps.begin(), speedUps.end());
    state.counters["highest_ratio"] = *std::max_element(speedUps.begin(), speedUps.end());
    state.counters["ratio_of_sums"] = one / many;
    reportGoal(state, median(speedUps), goal, Better::Higher);
}
BENCHMARK(BM_ThreadScaling)->Arg(160000)->UseManualTime()->MinTime(1.0)->Unit(benchmark::kMillisecond);

// Peak memory of a run of `shoes` shoes against a run of 20000 (enough
// blocks to keep every thread busy) in the same process.
void BM_PeakMemory(benchmark::State &state)
{
    BenchRules folder;
    if (!folder.ready(state))
        return;
    const RuleSet rules = RuleSet::load().value;
    PlayOptions options;
    options.shoesPerSession = 10;
    options.bankroll = 500;
    RunControl control;
    control.threads = 4;
    long floor = 0, peak = 0;
    for (auto _ : state) {
        peakKib(true);
        runShoes(rules, options, simulated(20000), control);
        floor = peakKib(false);
        peakKib(true);
        runShoes(rules, options, simulated(quint64(state.range(0))), control);
        peak = peakKib(false);
    }
    reportMemoryGoal(state, peak, floor, 1.1);
}
BENCHMARK(BM_PeakMemory)->Arg(200000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
