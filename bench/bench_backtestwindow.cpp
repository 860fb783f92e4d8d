// The backtest window during a long run: the longest time its thread is
// kept from its events (a timer probe ticking every millisecond, against
// the same probe in the idle window), how often the progress moves, how
// long 停止 takes to show the answer, and what the window's progress costs
// against the same run through runShoes with no progress at all.
// Runs headless (offscreen) unless QT_QPA_PLATFORM says otherwise.
#include "backtestwindow/BacktestWindow.h"
#include "backtestwindow/ThreadPriority.h"
#include "Measure.h"
#include "backtest/Program.h"
#include "backtest/ReportPictures.h"
#include "simulation/Run.h"
#include "ui/Messages.h"
#include "fixtures/RuleFolder.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <thread>

using namespace backtest;

namespace {

// The README's plan and a rule that matches every other hand or so.
class BenchRules : public RuleFolder
{
public:
    BenchRules()
    {
        m_ready = write(QStringLiteral("BPB"), {"B,10", "1 P,20", "1.1 B,40", "1.2 P,20", "2 B,20", "2.2 B,40"})
                  && write(QStringLiteral("PP"), {"P,10", "1 P,10", "2 B,30"});
    }
    bool ready(benchmark::State &state) const
    {
        if (!m_ready)
            state.SkipWithError("could not write the rules");
        return m_ready;
    }

private:
    bool m_ready = false;
};

template<typename T>
T *control(QWidget *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

void setText(QWidget *window, const char *field, const QString &text)
{
    control<QLineEdit>(window, field)->setText(text);
}

// The window's thread between two ticks of a timer that asks for one every
// millisecond: the longest gap is the longest the window could not answer.
class BlockProbe : public QObject
{
public:
    BlockProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            const auto now = BenchClock::now();
            if (m_ticked)
                m_longest = std::max(m_longest, std::chrono::duration<double>(now - m_last).count());
            m_last = now;
            m_ticked = true;
        });
        m_timer.start();
    }
    double longestSeconds() const { return m_longest; }

private:
    QTimer m_timer;
    BenchClock::time_point m_last;
    bool m_ticked = false;
    double m_longest = 0;
};

// Runs the window's events, as its own loop does, until `done` or the time
// is up; the thread sleeps while there is nothing to do.
void waitFor(const std::function<bool()> &done, double seconds)
{
    const auto start = BenchClock::now();
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done() || secondsSince(start) >= seconds)
            loop.quit();
    });
    look.start(2);
    if (!done())
        loop.exec();
}

std::unique_ptr<backtestwindow::BacktestWindow> openWindow()
{
    auto window = std::make_unique<backtestwindow::BacktestWindow>();
    window->show();
    waitFor([&window] { return window->isVisible(); }, 5);
    return window;
}

// A long run in the window: the longest block of its thread while the run
// goes on, against the same probe in the idle window; the progress's
// updates a second; and the time from 停止 to the answer.
void BM_WindowDuringLongRun(benchmark::State &state)
{
    BenchRules rules;
    if (!rules.ready(state))
        return;
    const quint64 shoes = quint64(state.range(0));
    double longest = 0, floor = 0, updatesPerSecond = 1e9, stopSeconds = 0;
    for (auto _ : state) {
        const auto window = openWindow();
        setText(window.get(), "txtShoes", QString::number(shoes));
        setText(window.get(), "txtSeed", QStringLiteral("1"));
        {
            // The idle window, for as long as a tenth of the run's time.
            BlockProbe idle;
            waitFor([] { return false; }, 0.3);
            floor = std::max(floor, idle.longestSeconds());
        }
        auto *start = control<QPushButton>(window.get(), "cmdStart");
        auto *progress = control<QLabel>(window.get(), "lblProgress");
        int updates = 0;
        QString shown;
        QTimer watch;
        // The label read as often as it could change.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (progress->text() != shown) {
                shown = progress->text();
                ++updates;
            }
        });
        watch.start(5);
        BlockProbe probe;
        const auto begin = BenchClock::now();
        start->click();
        // The whole run.
        waitFor([start] { return start->isEnabled(); }, 600);
        const double runSeconds = secondsSince(begin);
        longest = std::max(longest, probe.longestSeconds());
        updatesPerSecond = std::min(updatesPerSecond, updates / runSeconds);

        // A second run, stopped once it is under way.
        start->click();
        waitFor([progress] { return progress->text().contains(QStringLiteral("已打")); }, 30);
        const auto stopAt = BenchClock::now();
        control<QPushButton>(window.get(), "cmdStop")->click();
        waitFor([start] { return start->isEnabled(); }, 30);
        stopSeconds = std::max(stopSeconds, secondsSince(stopAt));
        window->close();
    }
    state.counters["longest_block_ms"] = 1e3 * longest;
    state.counters["floor_block_ms"] = 1e3 * floor;
    state.counters["progress_updates_per_s"] = updatesPerSecond;
    state.counters["stop_ms"] = 1e3 * stopSeconds;
    // The goal: the window answers within 50 ms throughout, its progress
    // moves ten times a second or more, and 停止 shows the answer within 0.1 s.
    state.counters["ratio"] = floor > 0 ? longest / floor : 0;
    state.counters["goal"] = 50;
    state.counters["meets_goal"] = longest <= 0.050 && updatesPerSecond >= 10 && stopSeconds <= 0.1 ? 1 : 0;
}
BENCHMARK(BM_WindowDuringLongRun)->ArgName("shoes")->Arg(1000000)->Arg(10000000)->Iterations(1)->Unit(benchmark::kSecond);

// The wait for the answer once 开始 is pressed: until 开始 is enabled again
// and the window has been painted with the answer. Its end is the end of the
// last paint, once 50 ms have passed without another, so that a paint the
// answer sets off later still counts. Nothing looks in on the window
// meanwhile: its thread runs only its own events.
class AnswerWatch : public QObject
{
public:
    AnswerWatch(QWidget *window, QPushButton *start) : m_window(window), m_start(start)
    {
        m_quiet.setSingleShot(true);
        m_quiet.setInterval(50);
        QObject::connect(&m_quiet, &QTimer::timeout, &m_loop, &QEventLoop::quit);
        qApp->installEventFilter(this);
    }
    ~AnswerWatch() override { qApp->removeEventFilter(this); }

    // Seconds from `begin` to the answer's last paint; 0 when none came
    // within `seconds`.
    double wait(BenchClock::time_point begin, double seconds)
    {
        QTimer::singleShot(int(seconds * 1000), &m_loop, &QEventLoop::quit);
        m_loop.exec();
        return m_painted ? std::chrono::duration<double>(m_lastPaint - begin).count() : 0;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest && m_start->isEnabled()
            && (watched == m_window || watched == m_window->windowHandle())) {
            // Stamped by the first event after the paint.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_lastPaint = BenchClock::now();
                    m_painted = true;
                    m_quiet.start();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget *m_window;
    QPushButton *m_start;
    QEventLoop m_loop;
    QTimer m_quiet;
    BenchClock::time_point m_lastPaint;
    bool m_painted = false;
};

// What the window's progress costs: its run from 开始 to the answer on the
// screen, against the same run in the same window with the progress turned
// off (the timer that shows it stopped as the run starts), in turn, so that a
// busy neighbour slows both alike. Beside them, the program's own steps on
// the same shoes and as many threads, without the window (the rules read,
// the shoes chosen, runShoes, the figures summed up and the pictures' data):
// the window's run against them is the window's whole cost, and the run
// without progress against them what the window adds besides its progress,
// chiefly painting the answer (at 10^7 shoes within the runs' own spread,
// so either way). All run on threads that give way to the
// window, as the window's runs do: on a busy machine that costs them the same.
void BM_ProgressCost(benchmark::State &state)
{
    BenchRules rules;
    if (!rules.ready(state))
        return;
    const quint64 shoes = quint64(state.range(0));
    const auto window = openWindow();
    setText(window.get(), "txtShoes", QString::number(shoes));
    setText(window.get(), "txtSeed", QStringLiteral("1"));
    auto *start = control<QPushButton>(window.get(), "cmdStart");
    auto *progress = control<QTimer>(window.get(), "tmrProgress");
    if (!progress) {
        state.SkipWithError("the window has no progress timer");
        return;
    }
    // The window as the user finds it: shown and painted.
    waitFor([] { return false; }, 0.2);

    // Seconds from the click to the answer painted; 0 when none came.
    const auto windowRun = [&](bool withProgress) {
        const auto t0 = BenchClock::now();
        start->click();
        if (!withProgress)
            progress->stop();
        // Watched from here: the click itself may paint before it disables 开始.
        AnswerWatch answer(window.get(), start);
        return answer.wait(t0, 600);
    };
    std::vector<double> windowSeconds, quietSeconds, stepsSeconds;
    for (auto _ : state) {
        windowSeconds.push_back(windowRun(true));
        quietSeconds.push_back(windowRun(false));
        if (windowSeconds.back() <= 0 || quietSeconds.back() <= 0) {
            state.SkipWithError("the window showed no answer");
            return;
        }

        const auto t1 = BenchClock::now();
        bool played = false;
        std::thread bare([shoes, &played] {
            backtestwindow::yieldToWindow();
            ProgramOptions o;
            o.shoes = shoes;
            o.seed = 1;
            o.seedGiven = true;
            const Expected<RuleSet> loaded = loadRules();
            const Expected<ShoeSource> source = chooseShoes(o);
            if (loaded.error || source.error)
                return;
            const RuleSet &ruleSet = loaded.value;
            ShoeSupply supply = source.value.supply();
            supply.makePlayingDealer = [make = playingDealer(supply)] {
                backtestwindow::yieldToWindow();
                return make();
            };
            RunControl control;
            control.threads = qMax(1, QThread::idealThreadCount() - 1);
            const RunResult run = runShoes(ruleSet, o.play, supply, control);
            const Summary summary = summarize(ruleSet, o.play, run, false);
            Shoe first;
            source.value.shoe(0, first);
            const ReportCharts charts = reportCharts(summary, *run.tally, ruleSet, o.play, first);
            played = !charts.cumulative.cumulative.empty();
        });
        bare.join();
        stepsSeconds.push_back(secondsSince(t1));
        if (!played) {
            state.SkipWithError("the program's steps failed");
            return;
        }
        state.SetIterationTime(windowSeconds.back());
    }
    const double w = median(windowSeconds), q = median(quietSeconds), b = median(stepsSeconds);
    state.counters["window_s"] = w;
    state.counters["floor_s"] = q; // the window's run without progress
    state.counters["steps_s"] = b;
    state.counters["window_over_steps"] = b > 0 ? w / b : 0;
    state.counters["window_beside_progress_ms"] = 1e3 * (q - b);
    reportGoal(state, q > 0 ? w / q : 0, 1.05, Better::Lower);
}
// The shorter run alternates more often: its figure is the more easily
// swayed by a neighbour.
BENCHMARK(BM_ProgressCost)->ArgName("shoes")->Arg(1000000)->Iterations(15)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_ProgressCost)->ArgName("shoes")->Arg(10000000)->Iterations(7)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The window's choices go to a folder of the benchmark's own, and no
    // message box may stop a benchmark.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    QStandardPaths::setTestModeEnabled(true);
    Messages::SetSink([](QWidget *, const QString &) {});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
