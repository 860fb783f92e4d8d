// How long the windows take with a heavy user's rule folder: refreshing the
// rule list over thousands of rules, reloading the main window's rule names
// and matching a road against them, opening the plan editor on a large plan.
// Runs headless (offscreen) unless QT_QPA_PLATFORM says otherwise.
#include "rules/RuleFiles.h"
#include "ui/Messages.h"
#include "SampleRules.h"
#include "play/frmMain.h"
#include "manage/frmSetting.h"
#include "manage/frmSettingList.h"
#include "rules/modCommon.h"

#include <QApplication>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void click(QWidget *window, const char *button)
{
    window->findChild<QPushButton *>(QLatin1String(button))->click();
}

void BM_RuleListRefresh(benchmark::State &state)
{
    SampleRules folder(int(state.range(0)), QStringLiteral("P"));
    if (!folder.ready(state))
        return;
    modCommon::SelectedRuleName.clear();
    frmSettingList list;
    for (auto _ : state) {
        // With nothing selected, 删除规则 deletes nothing and refreshes the list.
        click(&list, "cmdDel");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RuleListRefresh)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_MainWindowReloadNames(benchmark::State &state)
{
    SampleRules folder(int(state.range(0)), QStringLiteral("P"));
    if (!folder.ready(state))
        return;
    frmMain window;
    for (auto _ : state)
        click(&window, "cmdReset"); // the full reset reads the rule names again
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MainWindowReloadNames)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_MainWindowMatchRoad(benchmark::State &state)
{
    SampleRules folder(int(state.range(0)), QStringLiteral("P"));
    if (!folder.ready(state))
        return;
    frmMain window;
    // A road that ends in B matches no signal, so every press searches all
    // the names; "后退" runs the search once more.
    for (int i = 0; i < 12; ++i)
        click(&window, "cmdB");
    for (auto _ : state) {
        click(&window, "cmdA");
        click(&window, "cmdBack");
    }
    state.SetItemsProcessed(state.iterations() * 2 * state.range(0));
}
BENCHMARK(BM_MainWindowMatchRoad)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_EditorOpenLargePlan(benchmark::State &state)
{
    RuleFolder dir;
    // A complete plan `levels` deep, in the order the editor writes it.
    const int levels = int(state.range(0));
    QStringList lines{QStringLiteral("B,10")};
    std::vector<QString> pending{QStringLiteral("2"), QStringLiteral("1")};
    while (!pending.empty()) {
        const QString path = pending.back();
        pending.pop_back();
        lines << path + QStringLiteral(" P,20");
        if (path.count(QLatin1Char('.')) + 1 < levels) {
            pending.push_back(path + QStringLiteral(".2"));
            pending.push_back(path + QStringLiteral(".1"));
        }
    }
    if (!dir.write(QStringLiteral("BIG"), lines)) {
        state.SkipWithError("could not write the plan");
        return;
    }
    modCommon::SelectedRuleName = QStringLiteral("BIG");
    for (auto _ : state) {
        frmSetting editor; // loads the plan; deleted without closing, so nothing is written
        benchmark::DoNotOptimize(editor.isLoaded());
    }
    state.SetItemsProcessed(state.iterations() * lines.size());
}
BENCHMARK(BM_EditorOpenLargePlan)->Arg(8)->Arg(12)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // No message box may stop a benchmark: messages go nowhere.
    Messages::SetSink([](QWidget *, const QString &) {});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
