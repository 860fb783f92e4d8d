#pragma once

// A backtest run on a thread of its own, so that the window stays live: it
// takes the program's own steps (the rules, the shoes, the run over threads,
// the figures) and hands everything back to the window's thread. Progress
// is read at any time, from counters the players add to; stop() ends the
// run after the blocks in play, and the answer then holds the shoes played.

#include "backtest/Options.h"
#include "backtest/Output.h"
#include "backtest/Program.h"
#include "backtest/ReportPictures.h"
#include "backtestwindow/BacktestChoices.h"
#include "simulation/Run.h"
#include "simulation/Summary.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

namespace backtestwindow {

struct RunRequest
{
    backtest::ProgramOptions options;
    ShoeKind source = ShoeKind::Simulated;
    QString shoeFile;
    QString typedRoads;
};

// What a run played and found.
struct RunOutcome
{
    // Set when the run could not start: the message for the user. For typed
    // roads the place the reader stopped at, 1-based (0: none).
    QString error;
    int errorLine = 0;
    int errorColumn = 0;

    backtest::ProgramOptions options;
    backtest::RuleSet rules;
    std::optional<backtest::ShoeSource> shoes;
    backtest::RunResult run;
    backtest::Summary summary;
    backtest::RunSettingsText settings;
    backtest::ReportCharts charts;
};

// The name the typed roads go by in the reader's messages.
QString typedRoadsName();

class RunJob : public QObject
{
    Q_OBJECT
public:
    explicit RunJob(QObject *parent = nullptr);
    // Stops a run still going and waits for it.
    ~RunJob() override;

    // Starts a run; one at a time.
    void start(const RunRequest &request);
    // Asks the run to end; finished() follows with the shoes played.
    void stop();
    // From start() until finished() is sent.
    bool running() const { return m_thread.joinable(); }

    struct Progress
    {
        quint64 shoes = 0;   // shoes dealt to the players
        quint64 hands = 0;
        quint64 planned = 0; // 0 until the shoes are known
        double seconds = 0;  // since the start
    };
    // At any time.
    Progress progress() const;

signals:
    // On the window's thread, once per start().
    void finished(std::shared_ptr<const backtestwindow::RunOutcome> outcome);

private:
    void work(RunRequest request);

    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    struct Counters;
    std::shared_ptr<Counters> m_counters;
};

} // namespace backtestwindow
