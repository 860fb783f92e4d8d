// How long the rule store takes for the sizes a heavy user reaches: a rule
// folder of thousands of files, plans of thousands of bets, trees of a
// hundred thousand nodes.
#include "rules/NodeTree.h"
#include "rules/PlanFile.h"
#include "rules/RuleFiles.h"
#include "SampleRules.h"
#include "rules/modCommon.h"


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
        QString text = modCommon::strategyTextOfLines(lines);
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

} // namespace

BENCHMARK_MAIN();
