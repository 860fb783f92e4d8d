// How long the rule store takes for the sizes a heavy user reaches: a rule
// folder of thousands of files, plans of thousands of bets, trees of a
// hundred thousand nodes, matching a road against 32,767 names.
#include "rules/NodeTree.h"
#include "rules/PlanFile.h"
#include "rules/PlayEngine.h"
#include "rules/PlayRules.h"
#include "rules/AtomicWrite.h"
#include "rules/RuleFolder.h"
#include "rules/TextFiles.h"
#include "rules/SignalIndex.h"
#include "Measure.h"
#include "SampleRules.h"
#include "rules/modCommon.h"

#include <QFile>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Lines of a complete plan: every bet has a win and a lose branch down to
// `levels` levels below the root, in the writer's order.
QStringList fullPlan(int levels)
{
    QStringList lines{QStringLiteral("B,10")};
    struct Item { QString path; int depth; };
    std::vector<Item> pending{{QStringLiteral("2"), 1}, {QStringLiteral("1"), 1}};
    while (!pending.empty()) {
        const Item it = pending.back();
        pending.pop_back();
        lines << it.path + (it.path.endsWith(QLatin1Char('1')) ? QStringLiteral(" P,20") : QStringLiteral(" B,40"));
        if (it.depth < levels) {
            pending.push_back({it.path + QStringLiteral(".2"), it.depth + 1});
            pending.push_back({it.path + QStringLiteral(".1"), it.depth + 1});
        }
    }
    return lines;
}

void BM_ListRuleFiles(benchmark::State &state)
{
    SampleRules folder(int(state.range(0)));
    if (!folder.ready(state))
        return;
    for (auto _ : state) {
        QStringList names = RuleFiles::listRuleFiles().value;
        benchmark::DoNotOptimize(names);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListRuleFiles)->Arg(5000)->Unit(benchmark::kMillisecond);

// What the rule list does on every refresh: list, then summarise each rule.
void BM_RuleListRefresh(benchmark::State &state)
{
    SampleRules folder(int(state.range(0)));
    if (!folder.ready(state))
        return;
    for (auto _ : state) {
        const QStringList names = RuleFiles::listRuleFiles().value;
        for (const QString &name : names) {
            QString text;
            modCommon::GetStrategyText(name, text);
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RuleListRefresh)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_ReadFirstLine(benchmark::State &state)
{
    SampleRules folder(1);
    if (!folder.ready(state))
        return;
    const QString name = RuleFiles::listRuleFiles().value.value(0);
    for (auto _ : state) {
        QString line;
        modCommon::ReadFirstLine(name, line);
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_ReadFirstLine);

// A full plan of 2^(levels+1) - 1 bets.
void BM_ReadPlan(benchmark::State &state)
{
    SampleRules folder(0);
    if (!folder.ready(state))
        return;
    const QStringList lines = fullPlan(int(state.range(0)));
    const QString path = folder.file(QStringLiteral("big"));
    RuleFiles::writeFileAtomically(path, RuleFiles::joinLines(lines));
    for (auto _ : state) {
        NodeTree tree;
        PlanFile::readPlan(path, tree, PlanFile::Mode::Edit);
        benchmark::DoNotOptimize(tree.Count());
    }
    state.SetItemsProcessed(state.iterations() * lines.size());
}
BENCHMARK(BM_ReadPlan)->Arg(12)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_WritePlan(benchmark::State &state)
{
    SampleRules folder(0);
    if (!folder.ready(state))
        return;
    const QStringList lines = fullPlan(int(state.range(0)));
    NodeTree tree;
    PlanFile::readPlanLines(lines, tree, PlanFile::Mode::Edit);
    const QString path = folder.file(QStringLiteral("big"));
    for (auto _ : state) {
        const FileError e = PlanFile::writePlan(path, tree);
        benchmark::DoNotOptimize(e.kind);
    }
    state.SetItemsProcessed(state.iterations() * lines.size());
}
BENCHMARK(BM_WritePlan)->Arg(12)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_StrategyTextOfLines(benchmark::State &state)
{
    const QStringList lines = fullPlan(int(state.range(0)));
    for (auto _ : state) {
        modCommon::StrategyText summary;
        for (const QString &line : lines)
            summary.addLine(line);
        QString text = summary.result();
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations() * lines.size());
}
BENCHMARK(BM_StrategyTextOfLines)->Arg(12)->Unit(benchmark::kMillisecond);

// Adds `n` nodes as a chain (shape 0) or as a full binary tree (shape 1),
// then removes the root, which frees them all.
void BM_NodeTreeAddRemove(benchmark::State &state)
{
    const int n = int(state.range(0));
    const bool chain = state.range(1) == 0;
    std::vector<QString> keys;
    keys.reserve(size_t(n) + 1);
    keys.push_back(QStringLiteral("Root"));
    for (int i = 1; i <= n; ++i)
        keys.push_back(QStringLiteral("A%1").arg(i));
    for (auto _ : state) {
        NodeTree tree;
        tree.AddTopLevel(keys[0], QString());
        for (int i = 1; i <= n; ++i)
            tree.AddChild(keys[size_t(chain ? i - 1 : (i - 1) / 2)], keys[size_t(i)], QString());
        tree.Remove(keys[0]);
        benchmark::DoNotOptimize(tree.Count());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_NodeTreeAddRemove)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);

void BM_NodeTreeFind(benchmark::State &state)
{
    const int n = int(state.range(0));
    NodeTree tree;
    tree.AddTopLevel(QStringLiteral("Root"), QString());
    std::vector<QString> keys;
    for (int i = 1; i <= n; ++i) {
        keys.push_back(QStringLiteral("A%1").arg(i));
        tree.AddChild(i == 1 ? QStringLiteral("Root") : keys[size_t(i / 2 - 1)], keys.back(), QString());
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tree.Find(keys[i]));
        i = (i + 7919) % keys.size();
    }
}
BENCHMARK(BM_NodeTreeFind)->Arg(100000);

// Rule names of signal length 1 to 15 and roads of 20 hands, as a heavy
// user's folder and a long shoe give them.
QString randomSignal(QRandomGenerator &random, int length)
{
    QString s;
    for (int i = 0; i < length; ++i)
        s += random.bounded(2) ? QLatin1Char('B') : QLatin1Char('P');
    return s;
}

struct MatchingSample
{
    explicit MatchingSample(int count)
    {
        QRandomGenerator random(42);
        for (int i = 0; i < count; ++i)
            names << randomSignal(random, 1 + int(random.bounded(15)));
        for (int i = 0; i < 256; ++i)
            roads << randomSignal(random, 20);
        index.rebuild(names, count);
    }
    // Seconds per match over all roads, by the index and by the plain scan.
    double indexSeconds(int rounds) const
    {
        const auto start = BenchClock::now();
        for (int r = 0; r < rounds; ++r)
            for (const QString &road : roads)
                benchmark::DoNotOptimize(index.longestSignal(road));
        return secondsSince(start) / double(rounds * roads.size());
    }
    // The scan is slow: it looks at every 16th road only.
    double scanSeconds() const
    {
        const auto start = BenchClock::now();
        for (qsizetype r = 0; r < roads.size(); r += 16)
            benchmark::DoNotOptimize(PlayRules::longestSignal(names, int(names.size()), roads.at(r)));
        return secondsSince(start) / double(roads.size() / 16);
    }
    QStringList names;
    QStringList roads;
    SignalIndex index;
};

// Matching a road by the index against the plain scan over the same names
// in the same run: at 32,767 names the index must be at least 50 times
// faster. Each iteration times both; the counters give each per match.
void BM_MatchByIndex(benchmark::State &state)
{
    const int count = int(state.range(0));
    const MatchingSample sample(count);
    double index = 0, scan = 0;
    for (auto _ : state) {
        index += sample.indexSeconds(20);
        scan += sample.scanSeconds();
    }
    state.counters["index_ns"] = 1e9 * index / double(state.iterations());
    state.counters["scan_ns"] = 1e9 * scan / double(state.iterations());
    reportGoal(state, scan / index, count >= 32767 ? 50.0 : 1.0, Better::Higher);
}
BENCHMARK(BM_MatchByIndex)->Arg(1000)->Arg(32767)->Unit(benchmark::kMillisecond);

// The index's cost does not grow with the names: 32,767 names against
// 1,000 in the same run.
void BM_MatchByIndexFlat(benchmark::State &state)
{
    const MatchingSample small(1000), large(32767);
    double s = 0, l = 0;
    for (auto _ : state) {
        s += small.indexSeconds(10);
        l += large.indexSeconds(10);
    }
    state.counters["index_ns_1000"] = 1e9 * s / double(state.iterations());
    state.counters["index_ns_32767"] = 1e9 * l / double(state.iterations());
    reportGoal(state, l / s, 1.5, Better::Lower);
    peakKib(true);
    {
        const MatchingSample sample(32767);
        benchmark::DoNotOptimize(sample.indexSeconds(1));
    }
    state.counters["peak_kib"] = double(peakKib(false));
}
BENCHMARK(BM_MatchByIndexFlat)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// Play with big plans

// Writes the full plan of fullPlan(levels) straight to the file, a line at a
// time, so that the benchmark itself holds none of it. The file's bytes, or
// 0 when it could not be written.
qint64 writeFullPlan(const QString &path, int levels, const QByteArray &win = " P,20", const QByteArray &loss = " B,40")
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    QByteArray chunk = "B,10\r\n";
    struct Item { QByteArray path; int depth; };
    std::vector<Item> pending{{"2", 1}, {"1", 1}};
    while (!pending.empty()) {
        const Item it = pending.back();
        pending.pop_back();
        chunk += it.path + (it.path.endsWith('1') ? win : loss) + "\r\n";
        if (it.depth < levels) {
            pending.push_back({it.path + ".2", it.depth + 1});
            pending.push_back({it.path + ".1", it.depth + 1});
        }
        if (chunk.size() > (1 << 20)) {
            if (file.write(chunk) != chunk.size())
                return 0;
            chunk.clear();
        }
    }
    if (file.write(chunk) != chunk.size() || !file.flush())
        return 0;
    return file.size();
}

// Matches `signal` on an empty road; the seconds it took, -1 when no bet
// started.
double timedMatch(PlayEngine &engine, const QString &signal)
{
    engine.NewGame();
    for (const QChar hand : signal)
        engine.appendToRoad(hand);
    const auto start = BenchClock::now();
    const bool started = engine.matchRoad().kind == PlayEngine::Match::BetStarted;
    return started ? secondsSince(start) : -1;
}

// Two rules of 131,071 bets each (4.4 MiB) matched in turn against one of
// them matched again and again, in the same run: the plans kept for later
// matches hold both, so each match costs the same as the repeated one,
// within 1.2 times.
void BM_TwoBigRulesInTurn(benchmark::State &state)
{
    SampleRules folder(0);
    if (!folder.ready(state))
        return;
    const qint64 bytes = writeFullPlan(folder.file(QStringLiteral("BB")), 16);
    if (!bytes || !writeFullPlan(folder.file(QStringLiteral("PP")), 16)) {
        state.SkipWithError("could not write the plans");
        return;
    }
    PlayEngine one, two;
    if (one.LoadRuleNames() || two.LoadRuleNames())
        return;
    // The first matches read the files.
    timedMatch(one, QStringLiteral("BB"));
    timedMatch(two, QStringLiteral("BB"));
    timedMatch(two, QStringLiteral("PP"));
    std::vector<double> repeated, inTurn;
    for (auto _ : state) {
        repeated.push_back(timedMatch(one, QStringLiteral("BB")));
        const double bb = timedMatch(two, QStringLiteral("BB"));
        const double pp = timedMatch(two, QStringLiteral("PP"));
        if (repeated.back() < 0 || bb < 0 || pp < 0) {
            state.SkipWithError("a match started no bet");
            return;
        }
        inTurn.push_back((bb + pp) / 2);
        state.SetIterationTime(inTurn.back());
    }
    state.counters["file_kib"] = double(bytes) / 1024;
    state.counters["match_us"] = 1e6 * median(inTurn);
    state.counters["floor_match_us"] = 1e6 * median(repeated);
    reportGoal(state, median(inTurn) / median(repeated), 1.2, Better::Lower);
}
BENCHMARK(BM_TwoBigRulesInTurn)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The first match of a rule of 100 MB (2,097,151 bets), which reads its
// file, against a bare read of the same file's bytes in the same run: at
// most 4 s, and the memory it takes at most 10 times the file's bytes.
// Run it alone (--benchmark_filter=Huge) for its resident peak.
void BM_HugeRuleFirstMatch(benchmark::State &state)
{
    SampleRules folder(0);
    if (!folder.ready(state))
        return;
    const QString path = folder.file(QStringLiteral("BPB"));
    const qint64 bytes = writeFullPlan(path, int(state.range(0)), " P,200000", " B,400000");
    if (!bytes) {
        state.SkipWithError("could not write the plan");
        return;
    }
    double seconds = 0, floorSeconds = 0;
    long grown = 0, held = 0;
    for (auto _ : state) {
        floorSeconds += bareReadSeconds(path);
        const long before = currentKib(), heapBefore = heapInUseKib();
        peakKib(true);
        {
            PlayEngine engine;
            if (engine.LoadRuleNames())
                return;
            const double s = timedMatch(engine, QStringLiteral("BPB"));
            if (s < 0) {
                state.SkipWithError("the match started no bet");
                return;
            }
            seconds += s;
            state.SetIterationTime(s);
            held = qMax(held, heapInUseKib() - heapBefore);
        }
        grown = qMax(grown, peakKib(false) - before);
    }
    const double n = double(state.iterations());
    state.counters["file_mib"] = double(bytes) / (1 << 20);
    state.counters["first_match_s"] = seconds / n;
    state.counters["floor_read_s"] = floorSeconds / n;
    // The resident peak is what the match took, as long as this process
    // had no free memory of its own left from earlier benchmarks; what the
    // kept plan holds counts in either case.
    state.counters["grown_kib"] = double(grown);
    state.counters["held_kib"] = double(held);
    reportGoal(state, double(qMax(grown, held)) * 1024 / double(bytes), 10, Better::Lower, seconds / n <= 4);
}
BENCHMARK(BM_HugeRuleFirstMatch)->ArgName("levels")->Arg(20)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
