#pragma once

// The page a run is reported in: index.html in a folder of its own, with
// the tables, the plain statement and the pictures beside it, readable
// without anything else.

#include "backtest/Output.h"
#include "simulation/Summary.h"

#include <QString>

#include <optional>

namespace backtest {

struct ReportPicture
{
    QString file;     // the file name in the report's folder, e.g. "cumulative.svg"; empty without SVG
    QString fallback; // the same picture as PNG
    QString caption;
};

// Writes DIR/index.html. `pictures` were written into DIR already. What
// went wrong, naming the file.
std::optional<QString> writeReportPage(const QString &dir, const Summary &summary, const RunSettingsText &settings,
                        const std::vector<ReportPicture> &pictures);

} // namespace backtest
