// How long the rule store takes for the sizes a heavy user reaches: a rule
// folder of thousands of files, plans of thousands of bets, trees of a
// hundred thousand nodes, matching a road against 32,767 names.
#include "rules/NodeTree.h"
#include "rules/PlanFile.h"
#include "rules/PlayRules.h"
#include "rules/AtomicWrite.h"
#include "rules/RuleFolder.h"
#include "rules/TextFiles.h"
#include "rules/SignalIndex.h"
#include "Measure.h"
#include "SampleRules.h"
#include "rules/modCommon.h"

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

} // namespace

BENCHMARK_MAIN();
