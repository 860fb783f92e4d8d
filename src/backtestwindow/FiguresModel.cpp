/*
 * Serves a run's summary to table views, with each row kept twice: as the figures and as the
 * report's finished texts. setSummary fills both lists in step, so one row number fits both.
 * data() answers the display role from the texts and the figure roles from the numbers, which it
 * picks by column. The sort model reads those figure roles back through its indexes, so sorting
 * never parses a printed text.
 */
#include "backtestwindow/FiguresModel.h"

namespace backtestwindow {

using backtest::Figures;
using backtest::Interval;

namespace {

// A cell's figures: the first, and the others of a cell that shows more.
struct CellFigures
{
    // Those a column doesn't fill stay invalid variants, which is how a reader of SecondRole or
    // ThirdRole sees that the cell has no such figure.
    QVariant value, second, third;
};

CellFigures count(quint64 v)
{
    return {QVariant::fromValue(v), {}, {}};
}

CellFigures interval(const Interval &i)
{
    return {i.value, i.low, i.high};
}

// The column numbers here must keep the order of ruleTableRow's texts and of ruleTableHeadings,
// which are indexed by the same number; a column moved in one place alone would show one figure
// and sort by another.
CellFigures figuresOf(const Figures &f, int column)
{
    switch (column) {
    case FiguresModel::Rule: return {f.name, {}, {}};
    case FiguresModel::Signals: return count(f.signalsSeen);
    case FiguresModel::Games: return count(f.games);
    case FiguresModel::Bets: return count(f.bets);
    case FiguresModel::Won: return count(f.wins);
    case FiguresModel::Lost: return count(f.losses);
    case FiguresModel::Pushes: return count(f.pushes);
    case FiguresModel::Over: return {QVariant::fromValue(f.overWithResult), QVariant::fromValue(f.overWithoutResult), {}};
    case FiguresModel::Stopped: return {QVariant::fromValue(f.stakeNoNumber), QVariant::fromValue(f.scoreOutOfRange), {}};
    case FiguresModel::Unfinished: return count(f.unfinished);
    case FiguresModel::Result: return {f.money, {}, {}};
    case FiguresModel::PerShoe: return interval(f.perShoe);
    case FiguresModel::ShoeAhead: return interval(f.ahead);
    case FiguresModel::Expected: return {f.expected, {}, {}};
    case FiguresModel::Excess: return {f.excess.value, f.excess.low, f.excess.high};
    case FiguresModel::LargestStake: return {f.largestStake, {}, {}};
    case FiguresModel::LosingRun: return count(f.longestLosingRun);
    case FiguresModel::Drawdown: return {f.drawdown.value, f.drawdown95, f.drawdownWorst};
    default: return {};
    }
}

} // namespace

FiguresModel::FiguresModel(QObject *parent) : QAbstractTableModel(parent) {}

void FiguresModel::setSummary(const backtest::Summary &summary)
{
    // Both lists change only between begin and end of the reset, so that views and the sort model
    // drop their old indexes.
    beginResetModel();
    m_rows.clear();
    m_texts.clear();
    // The rules the report lists, those that can play, and all of them.
    for (const Figures &f : summary.rules) {
        if (f.matchable && f.refusal.isEmpty()) {
            m_rows.push_back(f);
            m_texts.push_back(backtest::ruleTableRow(f, f.name, backtest::CellText::Plain));
        }
    }
    // Tests the summary's rules, not the rows added: with three rules of which one is refused
    // there are three rows, two rules and the total; with all three refused the total stands
    // alone.
    if (!summary.rules.empty()) {
        m_rows.push_back(summary.total);
        m_texts.push_back(backtest::ruleTableRow(summary.total, QStringLiteral("全部"), backtest::CellText::Plain));
    }
    endResetModel();
}

int FiguresModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int FiguresModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FiguresModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    // Holds because setSummary adds the total last whenever there are rows at all.
    const bool total = index.row() == int(m_rows.size()) - 1;
    if (role == TotalRowRole)
        return total;
    if (role == Qt::TextAlignmentRole)
        return int((index.column() == Rule ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    if (role == Qt::DisplayRole)
        return m_texts[size_t(index.row())].value(index.column());
    if (role != ValueRole && role != SecondRole && role != ThirdRole)
        return {};
    const CellFigures cell = figuresOf(m_rows[size_t(index.row())], index.column());
    return role == ValueRole ? cell.value : role == SecondRole ? cell.second : cell.third;
}

QVariant FiguresModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The report's headings, in Chinese; a long one on two lines.
    static const std::vector<backtest::TableHeading> headings = backtest::ruleTableHeadings();
    // The sign is checked first, as a negative section cast to size_t would become a huge number.
    if (section < 0 || size_t(section) >= headings.size())
        return {};
    QString title = headings[size_t(section)].chinese;
    if (headings[size_t(section)].twoLines)
        title.replace(QLatin1Char(' '), QLatin1Char('\n'));
    return title;
}

bool FiguresSortModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const bool leftTotal = left.data(FiguresModel::TotalRowRole).toBool();
    const bool rightTotal = right.data(FiguresModel::TotalRowRole).toBool();
    // For a descending sort Qt asks the same question and puts the greater row first, so the total
    // must then count as less than every rule, and in an ascending sort as greater.
    if (leftTotal != rightTotal) {
        // The total goes last in either order.
        return (sortOrder() == Qt::AscendingOrder) ? rightTotal : leftTotal;
    }
    const QVariant a = left.data(FiguresModel::ValueRole);
    const QVariant b = right.data(FiguresModel::ValueRole);
    // Names compare as text, all else as numbers: 9 comes before 10, which text would reverse.
    if (left.column() == FiguresModel::Rule)
        return a.toString() < b.toString();
    return a.toDouble() < b.toDouble();
}

} // namespace backtestwindow
