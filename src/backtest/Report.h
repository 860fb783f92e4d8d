#pragma once

// The page a run is reported in: index.html in a folder of its own, with
// the tables, the plain statement and the pictures beside it, readable
// without anything else.

#include "backtest/Output.h"
#include "simulation/Summary.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace backtest {

struct ReportPicture
{
    QString file;     // the file name in the report's folder, e.g. "cumulative.svg"; empty without SVG
    QString fallback; // the same picture as PNG
    QString caption;
};

// The report's per-rule table, for the page and the backtest window alike:
// the cells of one row, the rule's name first, in the page's HTML (the
// intervals in small print) or as plain text; and the headings of its
// columns, in Chinese and in English, the long ones on two lines.
enum class CellText { Html, Plain };
QStringList ruleTableRow(const Figures &figures, const QString &name, CellText form);
struct TableHeading
{
    QString chinese;
    QString english;
    bool twoLines = false;
};
std::vector<TableHeading> ruleTableHeadings();

// Writes DIR/index.html. `pictures` were written into DIR already. What
// went wrong, naming the file.
std::optional<QString> writeReportPage(const QString &dir, const Summary &summary, const RunSettingsText &settings,
                        const std::vector<ReportPicture> &pictures);

} // namespace backtest
