#pragma once

// The data of the report's pictures, taken from a run: the cumulative
// result with the house edge's line and its bands, the histograms of the
// results per shoe and per session, and the first shoe played again with its
// bets. The report draws them into files, the window on the screen, with the
// same routines.

#include "backtest/Charts.h"
#include "backtest/Run.h"
#include "backtest/Summary.h"

#include <optional>

namespace backtest {

struct ReportCharts
{
    CumulativeChart cumulative;
    HistogramChart perShoe;
    std::optional<HistogramChart> perSession; // with sessions only
    std::optional<ShoeChart> firstShoe;       // when a shoe was played
};

// `firstShoe` is shoe 0 of the run, played again to mark its bets.
ReportCharts reportCharts(const Summary &summary, const Tally &tally, const RuleSet &rules,
                          const PlayOptions &options, const Shoe &firstShoe);

} // namespace backtest
