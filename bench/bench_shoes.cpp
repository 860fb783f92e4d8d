// How fast simulated shoes are dealt on one core, against a bare shuffle of
// the same cards in the same run, and that dealing and exporting a long run
// keeps its peak memory flat in the number of shoes.
#include "shoes/Dealer.h"
#include "shoes/Random.h"
#include "shoes/ShoeFiles.h"
#include "Measure.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

using namespace backtest;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kHandsPerSecondTarget = 30e6;

// The least a dealer can do per shoe: put the cards back in order and
// shuffle them with the same generator.
class BareShuffle
{
public:
    explicit BareShuffle(int decks)
    {
        for (int rank = 1; rank <= 13; ++rank)
            m_ordered.insert(m_ordered.end(), size_t(4 * decks), quint8(rank));
        m_cards.resize(m_ordered.size());
    }
    quint8 shuffle(quint64 seed, quint64 shoeNumber)
    {
        Xoshiro256 random(shoeSeed(seed, shoeNumber));
        std::memcpy(m_cards.data(), m_ordered.data(), m_cards.size());
        shuffleCards(m_cards.data(), int(m_cards.size()), random);
        return m_cards[0];
    }

private:
    std::vector<quint8> m_ordered;
    std::vector<quint8> m_cards;
};

// Hands dealt per second; the floor is the bare shuffle in hands per
// second (shuffles per second times the hands a shoe gives). Batches of
// both alternate, so a busy neighbour slows them alike. The target is an
// absolute rate for one core, which a loaded machine may miss.
void BM_DealHands(benchmark::State &state)
{
    Dealer dealer{ShoeRules()};
    BareShuffle bare(8);
    Shoe hands;
    constexpr int kBatch = 2000;
    // Warm: the shoe's storage grown, the code and tables in cache, so that
    // even the one pass of a short run measures dealing.
    for (quint64 n = 0; n < 200; ++n) {
        dealer.deal(0, n, hands);
        benchmark::DoNotOptimize(bare.shuffle(0, n));
    }
    quint64 shoe = 0;
    double dealSeconds = 0, floorSeconds = 0;
    qint64 dealt = 0, shuffled = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            dealer.deal(1, shoe + quint64(i), hands);
            dealt += qint64(hands.size());
        }
        const auto t1 = Clock::now();
        for (int i = 0; i < kBatch; ++i)
            benchmark::DoNotOptimize(bare.shuffle(1, shoe + quint64(i)));
        const auto t2 = Clock::now();
        shoe += kBatch;
        shuffled += kBatch;
        const double deal = std::chrono::duration<double>(t1 - t0).count();
        dealSeconds += deal;
        floorSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(deal);
    }
    const double handsPerShoe = double(dealt) / double(shoe);
    // Shuffling costs about five random draws for each hand a shoe gives;
    // the coups, a chain in which each starts where the last one ended,
    // may cost as much again but no more.
    reportHandsPerSecond(state, dealt, dealSeconds, double(shuffled) * handsPerShoe, floorSeconds, 0.5,
                         kHandsPerSecondTarget);
}
BENCHMARK(BM_DealHands)->UseManualTime()->Unit(benchmark::kMillisecond);

// Peak memory of dealing `shoes` shoes and exporting them with their
// cards, against the same for a thousand shoes in the same run.
long dealAndExportPeak(quint64 shoes, const QString &path)
{
    peakKib(true);
    Dealer dealer{ShoeRules()};
    Shoe hands;
    std::vector<quint8> cards;
    ShoeWriter writer;
    writer.open(path, ShoeFormat::Cards);
    for (quint64 n = 0; n < shoes; ++n) {
        dealer.deal(3, n, hands, &cards);
        writer.write(hands, cards);
    }
    writer.close();
    return peakKib(false);
}

void BM_DealAndExportMemory(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shoes.txt"));
    const quint64 shoes = quint64(state.range(0));
    long floor = 0, peak = 0;
    for (auto _ : state) {
        floor = dealAndExportPeak(1000, path);
        peak = dealAndExportPeak(shoes, path);
    }
    reportMemoryGoal(state, peak, floor, 1.1);
}
BENCHMARK(BM_DealAndExportMemory)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
