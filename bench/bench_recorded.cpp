// A recorded file played as the program plays it (read through once for its
// bad entries, then read again shoe by shoe as the run plays it, and
// summarised): its peak memory with ten million shoes against ten thousand
// in the same process, which must stay flat, and its speed in hands per
// second beside a bare read of the same bytes.
#include "backtest/Program.h"
#include "Measure.h"
#include "fixtures/RuleFolder.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

using namespace backtest;

namespace {

constexpr int kHandsPerShoe = 5;

// `shoes` lines of five hands each.
bool writeShoeFile(const QString &path, qint64 shoes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray lines[2] = {QByteArrayLiteral("BPBPB\n"), QByteArrayLiteral("PBBPT\n")};
    QByteArray block;
    for (int i = 0; i < 4096; ++i)
        block += lines[i % 2];
    for (qint64 written = 0; written < shoes; written += 4096) {
        const QByteArray piece = shoes - written >= 4096 ? block : block.left(int(shoes - written) * 6);
        if (file.write(piece) != piece.size())
            return false;
    }
    return true;
}

// The program's own steps over the file, output left out; the seconds.
double playFile(const QString &path, qint64 *hands)
{
    const BenchClock::time_point start = BenchClock::now();
    Expected<ProgramOptions> options = parseOptions({QStringLiteral("DorvaneQuilletBacktest"), QStringLiteral("--input"), path,
                                                     QStringLiteral("--threads"), QStringLiteral("4")});
    const Expected<RuleSet> rules = RuleSet::load();
    const Expected<ShoeSource> shoes = chooseShoes(options.value);
    if (options.error || rules.error || shoes.error)
        return 0;
    Console quiet;
    quiet.out = [](const QByteArray &) {};
    quiet.err = [](const QByteArray &) {};
    const RunResult run = runWithProgress(rules.value, options.value, shoes.value, quiet);
    const Summary summary = summarize(rules.value, options.value.play, run, true);
    benchmark::DoNotOptimize(summary.total.money);
    *hands = qint64(summary.hands[0] + summary.hands[1] + summary.hands[2]);
    return secondsSince(start);
}

// The floor of the speed: the file's bytes read in pieces and nothing more.
double bareRead(const QString &path)
{
    const BenchClock::time_point start = BenchClock::now();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    qint64 sum = 0;
    for (;;) {
        const QByteArray piece = file.read(1 << 20);
        if (piece.isEmpty())
            break;
        sum += piece.at(piece.size() - 1);
    }
    benchmark::DoNotOptimize(sum);
    return secondsSince(start);
}

void BM_RecordedShoesStreamed(benchmark::State &state)
{
    RuleFolder folder;
    if (!folder.write(QStringLiteral("BPB"), {QStringLiteral("B,10"), QStringLiteral("1 P,20"), QStringLiteral("1.1 B,40"),
                                              QStringLiteral("1.2 P,20"), QStringLiteral("2 B,20"), QStringLiteral("2.2 B,40")})) {
        state.SkipWithError("could not write the README's rule");
        return;
    }
    QTemporaryDir dir;
    const qint64 shoes = state.range(0);
    constexpr qint64 kFloorShoes = 10000;
    const QString small = dir.filePath(QStringLiteral("small.txt"));
    const QString large = dir.filePath(QStringLiteral("large.txt"));
    if (!dir.isValid() || !writeShoeFile(small, kFloorShoes) || !writeShoeFile(large, shoes)) {
        state.SkipWithError("could not write the shoe files");
        return;
    }
    long floor = 0, peak = 0;
    double seconds = 0, bare = 0;
    qint64 hands = 0, smallHands = 0;
    for (auto _ : state) {
        peakKib(true);
        playFile(small, &smallHands);
        floor = peakKib(false);
        peakKib(true);
        seconds = playFile(large, &hands);
        peak = peakKib(false);
        bare = bareRead(large);
        state.SetIterationTime(seconds);
    }
    if (hands != shoes * kHandsPerShoe || smallHands != kFloorShoes * kHandsPerShoe) {
        state.SkipWithError("the files were not played to their ends");
        return;
    }
    state.counters["hands_per_second"] = double(hands) / seconds;
    state.counters["bare_read_hands_per_second"] = bare > 0 ? double(hands) / bare : 0;
    reportMemoryGoal(state, peak, floor, 1.5);
}
BENCHMARK(BM_RecordedShoesStreamed)->Arg(10000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
