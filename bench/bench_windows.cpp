// How long the windows take with a heavy user's rule folder and plans:
// refreshing and opening the rule list over thousands of rules, reloading the
// main window's rule names, a key press to the painted bet, opening and
// closing the plan editor on a large plan. Each compares with its floor in
// the same run.
// Runs headless (offscreen) unless QT_QPA_PLATFORM says otherwise.
#include "fixtures/Arguments.h"
#include "rules/RuleFolder.h"
#include "ui/Messages.h"
#include "Measure.h"
#include "SampleRules.h"
#include "play/frmMain.h"
#include "manage/PlanModel.h"
#include "manage/frmSetting.h"
#include "manage/frmSettingList.h"
#include "rules/modCommon.h"

#include <QApplication>
#include <QMouseEvent>
#include <QDirIterator>
#include <QFileInfo>
#include <QTableView>
#include <QTreeView>
#include <QTemporaryFile>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <memory>
#include <utility>
#include <optional>
#include <vector>

namespace {

void click(QWidget *window, const char *button)
{
    window->findChild<QPushButton *>(QLatin1String(button))->click();
}

void waitExposed(QWidget *window)
{
    const auto start = BenchClock::now();
    while (!(window->windowHandle() && window->windowHandle()->isExposed()) && secondsSince(start) < 5)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// Clicks the rule's row in the rule list, which chooses the rule.
bool chooseRule(frmSettingList &list, const QString &name)
{
    auto *grid = list.findChild<QTableView *>(QStringLiteral("grdSetting"));
    QAbstractItemModel *model = grid->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (model->data(index).toString() != name)
            continue;
        grid->scrollTo(index);
        const QPointF at = grid->visualRect(index).center();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(grid->viewport(), &event);
        }
        return true;
    }
    return false;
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

// ---------------------------------------------------------------------------
// A key press to the painted bet

// A main window, shown, over a rule folder of its own: `rules` rules, the
// one-bet rule "B" among them, and a log of `logLines` lines.
struct PlayWindow
{
    PlayWindow(int rules, int logLines)
        : folder(rules - 1)
    {
        ok = folder.write(QStringLiteral("B"), {QStringLiteral("B,10")});
        window = std::make_unique<frmMain>();
        window->show();
        waitExposed(window.get());
        cmdA = window->findChild<QPushButton *>(QStringLiteral("cmdA"));
        cmdWin = window->findChild<QPushButton *>(QStringLiteral("cmdWin"));
        for (int i = 0; i < logLines; ++i)
            game(false);
        // The log box lays out the lines and the window paints once, so
        // that no timed press pays for them.
        game();
    }
    // "庄（B）" announces the bet of rule B, "赢" ends its game and puts the
    // result into the log. Returns the seconds from the press to the
    // painted bet.
    double game(bool paint = true)
    {
        RuleFiles::setRuleDirectory(folder.path());
        // The user presses in the active window, where the road box has the
        // focus and so more to draw.
        if (paint && !window->isActiveWindow()) {
            window->activateWindow();
            QApplication::processEvents();
        }
        const auto start = BenchClock::now();
        cmdA->click();
        if (paint)
            QApplication::processEvents(); // the window's update: the painted bet
        const double seconds = secondsSince(start);
        cmdWin->click();
        if (paint)
            QApplication::processEvents();
        return seconds;
    }
    SampleRules folder;
    bool ok = false;
    std::unique_ptr<frmMain> window;
    QPushButton *cmdA = nullptr;
    QPushButton *cmdWin = nullptr;
};

// The press with many rules or a long log against the press with two
// rules and an empty log, alternately in the same run: within 1.2 times.
void BM_KeyPressToPaint(benchmark::State &state)
{
    const int rules = int(state.range(0)), logLines = int(state.range(1));
    peakKib(true);
    PlayWindow base(2, 0), subject(rules, logLines);
    if (!base.folder.ready(state) || !subject.folder.ready(state) || !base.ok || !subject.ok)
        return;
    // The medians, so that a press the machine held up counts for little.
    std::vector<double> baseTimes, subjectTimes;
    for (auto _ : state) {
        // Each timed press comes right after work in the other window, so
        // that neither finds its own window fresh in the processor's caches.
        baseTimes.push_back(base.game());
        // The floor's log stays empty; its window is drawn again here, so
        // that no timed press pays for it.
        RuleFiles::setRuleDirectory(base.folder.path());
        click(base.window.get(), "cmdReset");
        QApplication::processEvents();
        subjectTimes.push_back(subject.game());
        state.SetIterationTime(subjectTimes.back());
    }
    const double baseSeconds = median(baseTimes), subjectSeconds = median(subjectTimes);
    state.counters["press_us"] = 1e6 * subjectSeconds;
    state.counters["floor_press_us"] = 1e6 * baseSeconds;
    state.counters["peak_kib"] = double(peakKib(false));
    reportGoal(state, subjectSeconds / baseSeconds, 1.2, Better::Lower);
}
BENCHMARK(BM_KeyPressToPaint)
    ->ArgNames({"rules", "log"})
    ->UseManualTime()
    ->Args({2, 10000})
    ->Args({32767, 0})
    ->Args({32767, 10000})
    ->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------
// A press on a long road

// A main window, shown and active, whose road holds `hands` hands, B P B P
// ..., that no rule matches: the user has entered a long shoe, or several,
// without a signal.
struct RoadWindow
{
    explicit RoadWindow(int hands)
    {
        ok = folder.write(QStringLiteral("PP"), {QStringLiteral("B,10")});
        window = std::make_unique<frmMain>();
        window->show();
        waitExposed(window.get());
        cmdA = window->findChild<QPushButton *>(QStringLiteral("cmdA"));
        cmdB = window->findChild<QPushButton *>(QStringLiteral("cmdB"));
        cmdBack = window->findChild<QPushButton *>(QStringLiteral("cmdBack"));
        for (int i = 0; i < hands; ++i)
            (i % 2 ? cmdB : cmdA)->click();
        QApplication::processEvents();
    }
    // Seconds from the press of `button` to the painted window.
    double press(QPushButton *button)
    {
        RuleFiles::setRuleDirectory(folder.path());
        if (!window->isActiveWindow()) {
            window->activateWindow();
            QApplication::processEvents();
        }
        const auto start = BenchClock::now();
        button->click();
        QApplication::processEvents();
        return secondsSince(start);
    }
    RuleFolder folder;
    bool ok = false;
    std::unique_ptr<frmMain> window;
    QPushButton *cmdA = nullptr;
    QPushButton *cmdB = nullptr;
    QPushButton *cmdBack = nullptr;
};

// 庄（B） and then 后退 on a road of 20,000 hands against the same on a road
// of 40, alternately in the same run: each within 1.2 times.
void BM_LongRoadPress(benchmark::State &state)
{
    const int hands = int(state.range(0));
    RoadWindow base(40), subject(hands);
    if (!base.ok || !subject.ok) {
        state.SkipWithError("could not write the rule");
        return;
    }
    std::vector<double> basePress, subjectPress, baseBack, subjectBack;
    for (auto _ : state) {
        // The roads end with P: B matches nothing, and 后退 takes it off.
        basePress.push_back(base.press(base.cmdA));
        subjectPress.push_back(subject.press(subject.cmdA));
        baseBack.push_back(base.press(base.cmdBack));
        subjectBack.push_back(subject.press(subject.cmdBack));
        state.SetIterationTime(subjectPress.back() + subjectBack.back());
    }
    const double pressRatio = median(subjectPress) / median(basePress);
    const double backRatio = median(subjectBack) / median(baseBack);
    state.counters["press_us"] = 1e6 * median(subjectPress);
    state.counters["floor_press_us"] = 1e6 * median(basePress);
    state.counters["back_us"] = 1e6 * median(subjectBack);
    state.counters["floor_back_us"] = 1e6 * median(baseBack);
    state.counters["back_ratio"] = backRatio;
    reportGoal(state, qMax(pressRatio, backRatio), 1.2, Better::Lower);
}
BENCHMARK(BM_LongRoadPress)->ArgName("hands")->Arg(20000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------
// The rule list: first paint, complete fill, and the longest block

// The longest time the event loop did not come round, from start() on.
class BlockProbe : public QObject
{
public:
    void start()
    {
        m_last = BenchClock::now();
        m_longest = 0;
        m_timer = startTimer(1, Qt::PreciseTimer);
    }
    double stop()
    {
        tick();
        killTimer(m_timer);
        return m_longest;
    }

protected:
    void timerEvent(QTimerEvent *) override { tick(); }

private:
    void tick()
    {
        m_longest = qMax(m_longest, secondsSince(m_last));
        m_last = BenchClock::now();
    }
    BenchClock::time_point m_last;
    double m_longest = 0;
    int m_timer = 0;
};

// Sets a flag at a widget's first paint.
class PaintSeen : public QObject
{
public:
    bool seen = false;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            seen = true;
        return QObject::eventFilter(watched, event);
    }
};

// The floor: listing the folder and reading every file whole.
double bareRead(const QString &folder)
{
    const auto start = BenchClock::now();
    qint64 bytes = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            bytes += file.readAll().size();
    }
    benchmark::DoNotOptimize(bytes);
    return secondsSince(start);
}

// Runs the event loop for `seconds`.
void runEventLoop(double seconds)
{
    const auto start = BenchClock::now();
    while (secondsSince(start) < seconds)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// Deleting a rule from a list of 32,767: the click on 删除规则 deletes the
// chosen rule and refreshes the list, as adding and editing do after their
// windows close. The longest time the event loop did not come round (a 1 ms
// timer), from the click until the list is quiet again, against the longest
// of an idle loop in the same run: at most 25 ms.
void BM_RuleListRefreshBlock(benchmark::State &state)
{
    const int rules = int(state.range(0));
    SampleRules folder(rules, QStringLiteral("P"));
    if (!folder.ready(state))
        return;
    modCommon::SelectedRuleName.clear();
    frmSettingList list;
    list.show();
    waitExposed(&list);
    runEventLoop(0.5);
    double idle = 0, longest = 0;
    const QStringList plan{QStringLiteral("B,10")};
    int round = 0;
    for (auto _ : state) {
        BlockProbe quiet;
        quiet.start();
        runEventLoop(0.1);
        idle = qMax(idle, quiet.stop());
        // A rule from the middle of the list, written back afterwards.
        const QString name = list.findChild<QTableView *>(QStringLiteral("grdSetting"))->model()->index(rules / 2 + round++ % 7, 0).data().toString();
        if (!chooseRule(list, name)) {
            state.SkipWithError("the rule is not in the list");
            return;
        }
        BlockProbe probe;
        probe.start();
        const auto start = BenchClock::now();
        QTimer::singleShot(0, &list, [&list] { click(&list, "cmdDel"); });
        runEventLoop(0.3);
        const double block = probe.stop();
        longest = qMax(longest, block);
        state.SetIterationTime(block);
        benchmark::DoNotOptimize(start);
        if (QFileInfo::exists(folder.file(name)) || !folder.write(name, plan)) {
            state.SkipWithError("the rule was not deleted, or could not be written back");
            return;
        }
    }
    state.counters["longest_block_ms"] = 1e3 * longest;
    state.counters["floor_idle_block_ms"] = 1e3 * idle;
    reportGoal(state, longest / 0.025, 1.0, Better::Lower);
}
BENCHMARK(BM_RuleListRefreshBlock)->Arg(32767)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// Opening the rule list to its first painted grid, then reading every row's
// summary through the grid a page at a time (as scrolling to the end does),
// against a bare read of the same files: first paint under 100 ms, the whole
// within 1.5 times the bare read, and the event loop never held up for more
// than 50 ms.
void BM_RuleListOpen(benchmark::State &state)
{
    const int rules = int(state.range(0));
    SampleRules folder(rules, QStringLiteral("P"));
    if (!folder.ready(state))
        return;
    double floorSeconds = 0, firstSeconds = 0, fillSeconds = 0, longest = 0;
    long peak = 0;
    for (auto _ : state) {
        floorSeconds += bareRead(folder.path());
        peakKib(true);
        BlockProbe probe;
        PaintSeen painted;
        probe.start();
        const auto start = BenchClock::now();
        auto *list = new frmSettingList();
        auto *grid = list->findChild<QTableView *>(QStringLiteral("grdSetting"));
        grid->viewport()->installEventFilter(&painted);
        list->show();
        while (!painted.seen)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double first = secondsSince(start);
        QAbstractItemModel *model = grid->model();
        for (int row = 0; row < model->rowCount();) {
            for (const int end = qMin(row + 50, model->rowCount()); row < end; ++row)
                benchmark::DoNotOptimize(model->data(model->index(row, 1)));
            QApplication::processEvents();
        }
        const double fill = secondsSince(start);
        longest = qMax(longest, probe.stop());
        peak = qMax(peak, peakKib(false));
        delete list;
        firstSeconds += first;
        fillSeconds += fill;
        state.SetIterationTime(fill);
    }
    const double n = double(state.iterations());
    state.counters["first_paint_ms"] = 1e3 * firstSeconds / n;
    state.counters["fill_ms"] = 1e3 * fillSeconds / n;
    state.counters["floor_read_ms"] = 1e3 * floorSeconds / n;
    state.counters["longest_block_ms"] = 1e3 * longest;
    state.counters["peak_kib"] = double(peak);
    reportGoal(state, fillSeconds / floorSeconds, 1.5, Better::Lower,
               firstSeconds / n < 0.100 && longest < 0.050);
}
BENCHMARK(BM_RuleListOpen)->Arg(1000)->Arg(5000)->Arg(32767)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// The plan editor: open, paint and close (which writes the plan back)

// Lines of a plan of `bets` bets: a balanced tree (every bet's branches
// filled level by level) or one chain of wins; the bets after a win are
// `won`, those after a loss `lost`.
QStringList planOf(int bets, bool chain, const QString &won = QStringLiteral(" P,20"),
                   const QString &lost = QStringLiteral(" B,40"))
{
    QStringList lines{QStringLiteral("B,10")};
    if (chain) {
        QString path;
        for (int i = 1; i < bets; ++i) {
            path += path.isEmpty() ? QStringLiteral("1") : QStringLiteral(".1");
            lines << path + won;
        }
        return lines;
    }
    // Bet k (from 1) has its branches at 2k and 2k + 1, in the writer's
    // order: every bet before what lies below it.
    std::vector<std::pair<int, QString>> pending{{3, QStringLiteral("2")}, {2, QStringLiteral("1")}};
    while (!pending.empty()) {
        const auto [k, path] = pending.back();
        pending.pop_back();
        if (k > bets)
            continue;
        lines << path + (path.endsWith(QLatin1Char('1')) ? won : lost);
        pending.push_back({2 * k + 1, path + QStringLiteral(".2")});
        pending.push_back({2 * k, path + QStringLiteral(".1")});
    }
    return lines;
}

// What the user waits for from the click on 编辑规则 in the rule list to the
// editor's window destroyed, as the list destroys it: the editor opened on
// the rule and shown, closed once painted (the plan unchanged: nothing is
// written), the list filled again and the window gone. The seconds, and the
// memory the open editor holds (the heap in use just before it closes,
// against just before the click).
struct EditorRun
{
    double seconds = -1;
    long heldKib = 0;
};
EditorRun openAndClose(frmSettingList &list, const QString &name)
{
    EditorRun run;
    if (!chooseRule(list, name))
        return run;
    long before = 0;
    QPointer<QWidget> editor;
    bool destroyed = false;
    // Inside the editor's own loop: it is closed once painted.
    QTimer closer;
    closer.setInterval(1);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (!editor) {
            editor = QApplication::activeModalWidget();
            if (editor)
                QObject::connect(editor, &QObject::destroyed, [&destroyed] { destroyed = true; });
            return;
        }
        if (editor->windowHandle() && editor->windowHandle()->isExposed()) {
            closer.stop();
            run.heldKib = heapInUseKib() - before;
            editor->close();
        }
    });
    before = heapInUseKib();
    const auto start = BenchClock::now();
    closer.start();
    click(&list, "cmdEdit");
    while (!destroyed && secondsSince(start) < 60) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    if (destroyed)
        run.seconds = secondsSince(start);
    return run;
}

// Against the smallest plan of the same shape in the same run, per byte of
// the file: linear within 1.5 times; 100,000 bets within 0.4 s; the memory
// the editor holds at most 10 times the file's bytes at 100,000 bets and for
// the chain of 10,000.
void BM_EditorOpenClose(benchmark::State &state)
{
    const bool chain = state.range(0) == 1;
    const int bets = int(state.range(1)), smallest = chain ? 1000 : 10000;
    RuleFolder dir;
    {
        const QStringList big = planOf(bets, chain), small = planOf(smallest, chain);
        if (!dir.write(QStringLiteral("BIG"), big) || !dir.write(QStringLiteral("SMALL"), small)) {
            state.SkipWithError("could not write the plans");
            return;
        }
    }
    const double bigBytes = double(QFileInfo(dir.file(QStringLiteral("BIG"))).size());
    const double smallBytes = double(QFileInfo(dir.file(QStringLiteral("SMALL"))).size());
    frmSettingList list;
    list.show();
    waitExposed(&list);
    double bigSeconds = 0, smallSeconds = 0;
    long held = 0;
    for (auto _ : state) {
        const EditorRun small = openAndClose(list, QStringLiteral("SMALL"));
        const EditorRun big = openAndClose(list, QStringLiteral("BIG"));
        if (small.seconds < 0 || big.seconds < 0) {
            state.SkipWithError("the editor did not close");
            return;
        }
        smallSeconds += small.seconds;
        bigSeconds += big.seconds;
        held = qMax(held, big.heldKib);
        state.SetIterationTime(big.seconds);
    }
    const double n = double(state.iterations());
    const double memoryRatio = double(held) * 1024 / bigBytes;
    state.counters["file_kib"] = bigBytes / 1024;
    state.counters["floor_ms"] = 1e3 * smallSeconds / n;
    state.counters["held_kib"] = double(held);
    state.counters["memory_per_byte"] = memoryRatio;
    // The memory goal holds for the largest of each shape; a small plan's
    // editor is mostly the window.
    const bool largest = bets == (chain ? 10000 : 100000);
    reportGoal(state, (bigSeconds / bigBytes) / (smallSeconds / smallBytes), 1.5, Better::Lower,
               (bets < 100000 || bigSeconds / n <= 0.4) && (!largest || memoryRatio <= 10));
}
BENCHMARK(BM_EditorOpenClose)
    ->ArgNames({"chain", "bets"})
    ->Args({0, 10000})
    ->Args({0, 100000})
    ->Args({1, 1000})
    ->Args({1, 5000})
    ->Args({1, 10000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A rule of 100 MB (2,097,151 bets, a balanced tree of 21 levels, stakes
// of six figures)
// opened from the click on 编辑规则 until the editor is shown holding the
// whole plan, against a bare read of the file's bytes in the same run: at
// most 8 s (the goal, counted in bare reads), the busy cursor on from the
// first moment the program comes round after the click until the editor's
// window is shown, and the event loop (the windows' own repaints) never held
// up for more than 100 ms meanwhile (a 1 ms timer; load_block_ms). The
// longest block until the editor is up with the whole plan, its view's first
// layout of every line included, is longest_block_ms. Then closed unchanged
// and destroyed, which is timed too.
void BM_EditorOpenHuge(benchmark::State &state)
{
    const int bets = int(state.range(0));
    RuleFolder dir;
    if (!dir.write(QStringLiteral("HUGE"), planOf(bets, false, QStringLiteral(" P,200000"), QStringLiteral(" B,400000")))) {
        state.SkipWithError("could not write the plan");
        return;
    }
    const QString path = dir.file(QStringLiteral("HUGE"));
    const double bytes = double(QFileInfo(path).size());
    frmSettingList list;
    list.show();
    waitExposed(&list);
    double seconds = 0, floorSeconds = 0, closeSeconds = 0, longest = 0, loadLongest = 0;
    long held = 0;
    bool busyThroughout = true;
    for (auto _ : state) {
        floorSeconds += bareReadSeconds(path);
        if (!chooseRule(list, QStringLiteral("HUGE"))) {
            state.SkipWithError("the rule is not in the list");
            return;
        }
        const long before = heapInUseKib();
        QPointer<QWidget> editor;
        bool destroyed = false, shown = false, cameRound = false;
        double shownAt = -1, closedAt = -1;
        BlockProbe probe;
        // Every 1 ms from the click on: the cursor while the editor is not up
        // yet, then the editor once shown with every bet, closed at once.
        QTimer watch;
        watch.setInterval(1);
        const auto start = BenchClock::now();
        auto lastTick = BenchClock::now();
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const double gap = secondsSince(lastTick);
            lastTick = BenchClock::now();
            if (!editor)
                editor = QApplication::activeModalWidget();
            if (!editor || !editor->isVisible()) {
                loadLongest = qMax(loadLongest, gap);
                cameRound = true;
                const QCursor *cursor = QApplication::overrideCursor();
                if (!cursor || cursor->shape() != Qt::WaitCursor)
                    busyThroughout = false;
            }
            if (!editor || shown || !editor->windowHandle() || !editor->windowHandle()->isExposed())
                return;
            auto *view = editor->findChild<QTreeView *>(QStringLiteral("tvwRule"));
            auto *model = view ? qobject_cast<PlanModel *>(view->model()) : nullptr;
            if (!model || model->tree().Count() != bets)
                return;
            shown = true;
            shownAt = secondsSince(start);
            longest = qMax(longest, probe.stop());
            held = qMax(held, heapInUseKib() - before);
            watch.stop();
            QObject::connect(editor, &QObject::destroyed, [&destroyed] { destroyed = true; });
            closedAt = secondsSince(start);
            editor->close();
        });
        probe.start();
        watch.start();
        click(&list, "cmdEdit");
        while (!destroyed && secondsSince(start) < 120) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
        if (!shown || !destroyed) {
            state.SkipWithError("the editor was not shown with the whole plan, or did not close");
            return;
        }
        // A program that never came round during the load showed no busy
        // cursor to anyone.
        busyThroughout = busyThroughout && cameRound;
        seconds += shownAt;
        closeSeconds += secondsSince(start) - closedAt;
        state.SetIterationTime(shownAt);
    }
    const double n = double(state.iterations());
    state.counters["file_mb"] = bytes / 1e6;
    state.counters["open_s"] = seconds / n;
    state.counters["floor_read_s"] = floorSeconds / n;
    state.counters["close_s"] = closeSeconds / n;
    state.counters["load_block_ms"] = 1e3 * loadLongest;
    state.counters["longest_block_ms"] = 1e3 * longest;
    state.counters["busy_from_start"] = busyThroughout ? 1 : 0;
    state.counters["held_kib"] = double(held);
    state.counters["memory_per_byte"] = double(held) * 1024 / bytes;
    reportGoal(state, (seconds / n) / (floorSeconds / n), 8.0 / (floorSeconds / n), Better::Lower,
               busyThroughout && loadLongest <= 0.100);
}
BENCHMARK(BM_EditorOpenHuge)->ArgName("bets")->Arg(2097151)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// Start-up

struct ProcessRun
{
    double seconds = -1; // -1: it did not run to its end
    long peakKib = 0;
};

// Runs the start-up probe once as a whole process; it prints its own peak
// memory.
ProcessRun runProbe(const QStringList &arguments)
{
    const QByteArray program = QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/dq_startup_probe"));
    Arguments argv(program, arguments);
    ProcessRun run;
    QTemporaryFile out;
    if (!out.open())
        return run;
    const QByteArray outPath = QFile::encodeName(out.fileName());
    // Qt's notes about the environment go nowhere.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, outPath.constData(), O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    const auto start = BenchClock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.constData(), &files, nullptr, argv.argv(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0)
        return run;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return run;
    run.seconds = secondsSince(start);
    run.peakKib = out.readAll().trimmed().toLong();
    return run;
}

// "Rules" beside the start-up probe, leading to `folder` while it lives: the
// rule folder a start without --rules-dir takes, as the program started from
// its menu entry finds its own. Nothing when that place is taken already.
class RulesBesideProbe
{
public:
    explicit RulesBesideProbe(const QString &folder)
        : m_link(QCoreApplication::applicationDirPath() + QStringLiteral("/Rules"))
    {
        const QFileInfo there(m_link);
        m_made = !there.exists() && !there.isSymLink() && QFile::link(folder, m_link);
    }
    ~RulesBesideProbe()
    {
        if (m_made)
            QFile::remove(m_link);
    }
    RulesBesideProbe(const RulesBesideProbe &) = delete;
    RulesBesideProbe &operator=(const RulesBesideProbe &) = delete;
    bool made() const { return m_made; }

private:
    QString m_link;
    bool m_made = false;
};

// The program's start from exec to ready (painted, its rule names read,
// taking input), through the start main() runs, against a bare window that
// draws one line of 宋体 text, run after run in turn: the program cannot start
// sooner than Qt can show Chinese text. Within 1.3 times that with no rules,
// 1.4 times with 32,767, whether the folder is named with --rules-dir or
// found as a start from the menu finds it (the "Rules" beside the program).
// Probes run with the environment's platform (offscreen unless
// QT_QPA_PLATFORM says otherwise).
void BM_StartUp(benchmark::State &state)
{
    const int rules = int(state.range(0));
    const bool besideProgram = state.range(1) == 1;
    SampleRules folder(rules);
    if (!folder.ready(state))
        return;
    std::optional<RulesBesideProbe> beside;
    QStringList arguments{QStringLiteral("main"), QStringLiteral("--rules-dir"), folder.path()};
    if (besideProgram) {
        beside.emplace(folder.path());
        if (!beside->made()) {
            state.SkipWithError("something is in the place of the rule folder beside the probe");
            return;
        }
        arguments = QStringList{QStringLiteral("main")};
    }
    // Only the folder chosen here may be read.
    const QByteArray namedBefore = qgetenv("DQ_RULES_DIR");
    qunsetenv("DQ_RULES_DIR");
    // The medians, so that a start the machine held up counts for little.
    std::vector<double> programTimes, textTimes;
    long peak = 0, textPeak = 0;
    runProbe({QStringLiteral("text")}); // the first start of all loads the libraries
    for (auto _ : state) {
        double program = 0;
        for (int i = 0; i < 5; ++i) {
            const ProcessRun t = runProbe({QStringLiteral("text")});
            const ProcessRun p = runProbe(arguments);
            if (t.seconds < 0 || p.seconds < 0) {
                state.SkipWithError("the start-up probe failed");
                break;
            }
            textTimes.push_back(t.seconds);
            programTimes.push_back(p.seconds);
            program += p.seconds;
            peak = qMax(peak, p.peakKib);
            textPeak = qMax(textPeak, t.peakKib);
        }
        if (state.error_occurred())
            break;
        state.SetIterationTime(program / 5);
    }
    if (!namedBefore.isEmpty())
        qputenv("DQ_RULES_DIR", namedBefore);
    if (state.error_occurred())
        return;
    const double programSeconds = median(programTimes), textSeconds = median(textTimes);
    state.counters["ready_ms"] = 1e3 * programSeconds;
    state.counters["floor_text_window_ms"] = 1e3 * textSeconds;
    state.counters["peak_kib"] = double(peak);
    state.counters["floor_peak_kib"] = double(textPeak);
    reportGoal(state, programSeconds / textSeconds, rules > 0 ? 1.4 : 1.3, Better::Lower);
}
BENCHMARK(BM_StartUp)
    ->ArgNames({"rules", "beside_program"})
    ->Args({0, 0})
    ->Args({32767, 0})
    ->Args({32767, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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
