#pragma once

// The pictures of the report, drawn from a run's tally: the cumulative
// result with the expectation and its funnel, the histograms of the results
// per shoe and per session, and the first shoe replayed with its roads and
// the bets the rules made on it. Needs a QGuiApplication.

#include "backtest/Report.h"
#include "rules/Expected.h"
#include "simulation/Run.h"

#include <vector>

namespace backtest {

// Writes the pictures into `dir` as SVG and PNG. `firstShoe` is shoe 0 of
// the run, played again to mark its bets. The pictures written, or the
// first that could not be.
Expected<std::vector<ReportPicture>> drawReportPictures(const QString &dir, const Summary &summary,
                                                        const Tally &tally, const RuleSet &rules,
                                                        const PlayOptions &options, const Shoe &firstShoe);

} // namespace backtest
