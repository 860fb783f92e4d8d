#pragma once

// The pictures of the report, drawn from a run's tally: the cumulative
// result with the expectation and its funnel, the histograms of the results
// per shoe and per session, and the first shoe replayed with its roads and
// the bets the rules made on it. The report draws them into files, the
// backtest window on the screen, from the same data and with the same
// routines. Drawing needs a QGuiApplication.

#include "backtest/Charts.h"
#include "backtest/Report.h"
#include "rules/Expected.h"
#include "simulation/Run.h"

#include <optional>
#include <vector>

namespace backtest {

// What the pictures show.
struct ReportCharts
{
    CumulativeChart cumulative;
    HistogramChart perShoe;
    std::optional<HistogramChart> perSession; // with sessions only
    std::optional<ShoeChart> firstShoe;       // when a shoe was played
};

// `firstShoe` is shoe 0 of the run (empty when none was played), played
// again to mark its bets.
ReportCharts reportCharts(const Summary &summary, const Tally &tally, const RuleSet &rules,
                          const PlayOptions &options, const Shoe &firstShoe);

// Writes the pictures into `dir` as SVG and PNG. The pictures written, or
// the first that could not be.
Expected<std::vector<ReportPicture>> drawReportPictures(const QString &dir, const ReportCharts &charts);
// The same from the run itself.
Expected<std::vector<ReportPicture>> drawReportPictures(const QString &dir, const Summary &summary,
                                                        const Tally &tally, const RuleSet &rules,
                                                        const PlayOptions &options, const Shoe &firstShoe);

} // namespace backtest
