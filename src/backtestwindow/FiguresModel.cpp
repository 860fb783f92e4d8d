#include "backtestwindow/FiguresModel.h"

#include <cmath>

namespace backtestwindow {

using backtest::Figures;
using backtest::Interval;

namespace {

// The report's forms of a figure.
QString num(double v, int decimals = 2)
{
    return std::isnan(v) ? QStringLiteral("n/a") : QString::number(v, 'f', decimals);
}

QString pct(double v)
{
    return QString::number(100 * v, 'f', 2) + QLatin1Char('%');
}

QString range(const Interval &i, bool percent = false)
{
    return percent ? QStringLiteral("%1 [%2, %3]").arg(pct(i.value), pct(i.low), pct(i.high))
                   : QStringLiteral("%1 [%2, %3]").arg(num(i.value), num(i.low), num(i.high));
}

struct Cell
{
    QString text;
    QVariant value, second, third;
};

Cell count(quint64 v)
{
    return {QString::number(v), QVariant::fromValue(v), {}, {}};
}

Cell money(double v)
{
    return {num(v), v, {}, {}};
}

Cell interval(const Interval &i, bool percent = false)
{
    return {range(i, percent), i.value, i.low, i.high};
}

Cell cellOf(const Figures &f, int column, bool total)
{
    switch (column) {
    case FiguresModel::Rule: return {total ? QStringLiteral("全部") : f.name, f.name, {}, {}};
    case FiguresModel::Signals: return count(f.signalsSeen);
    case FiguresModel::Games: return count(f.games);
    case FiguresModel::Bets: return count(f.bets);
    case FiguresModel::Won: return count(f.wins);
    case FiguresModel::Lost: return count(f.losses);
    case FiguresModel::Pushes: return count(f.pushes);
    case FiguresModel::Over:
        return {QStringLiteral("%1 / %2").arg(f.overWithResult).arg(f.overWithoutResult),
                QVariant::fromValue(f.overWithResult), QVariant::fromValue(f.overWithoutResult), {}};
    case FiguresModel::Stopped:
        return {QStringLiteral("%1 / %2").arg(f.stakeNoNumber).arg(f.scoreOutOfRange),
                QVariant::fromValue(f.stakeNoNumber), QVariant::fromValue(f.scoreOutOfRange), {}};
    case FiguresModel::Unfinished: return count(f.unfinished);
    case FiguresModel::Result: return money(f.money);
    case FiguresModel::PerShoe: return interval(f.perShoe);
    case FiguresModel::ShoeAhead: return interval(f.ahead, true);
    case FiguresModel::Expected: return money(f.expected);
    case FiguresModel::Excess: return interval(f.excessPerShoe);
    case FiguresModel::LargestStake: return money(f.largestStake);
    case FiguresModel::LosingRun: return count(f.longestLosingRun);
    case FiguresModel::Drawdown:
        return {QStringLiteral("%1 / %2 / %3").arg(num(f.drawdownMean), num(f.drawdown95), num(f.drawdownWorst)),
                f.drawdownMean, f.drawdown95, f.drawdownWorst};
    default: return {};
    }
}

} // namespace

FiguresModel::FiguresModel(QObject *parent) : QAbstractTableModel(parent) {}

void FiguresModel::setSummary(const backtest::Summary &summary)
{
    beginResetModel();
    m_rows.clear();
    // The rules the report lists: those that can play.
    for (const Figures &f : summary.rules)
        if (f.matchable && f.refusal.isEmpty())
            m_rows.push_back(f);
    if (!summary.rules.empty())
        m_rows.push_back(summary.total);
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
    const bool total = index.row() == int(m_rows.size()) - 1;
    if (role == TotalRowRole)
        return total;
    if (role == Qt::TextAlignmentRole)
        return int((index.column() == Rule ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != ValueRole && role != SecondRole && role != ThirdRole)
        return {};
    const Cell cell = cellOf(m_rows[size_t(index.row())], index.column(), total);
    switch (role) {
    case Qt::DisplayRole: return cell.text;
    case ValueRole: return cell.value;
    case SecondRole: return cell.second;
    default: return cell.third;
    }
}

QVariant FiguresModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char *const titles[ColumnCount] = {
        "规则", "信号", "局", "注", "赢", "输", "和", "结束\n有/无战果", "中止\n注码/范围", "未完", "结果",
        "每靴 [95%]", "赢的靴", "期望", "实际−期望\n每靴", "最大注", "最长连输", "每靴最大回撤\n平均/95%/最差"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(titles[section]) : QVariant();
}

bool FiguresSortModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const bool leftTotal = left.data(FiguresModel::TotalRowRole).toBool();
    const bool rightTotal = right.data(FiguresModel::TotalRowRole).toBool();
    if (leftTotal != rightTotal) {
        // The total goes last in either order.
        return (sortOrder() == Qt::AscendingOrder) ? rightTotal : leftTotal;
    }
    const QVariant a = left.data(FiguresModel::ValueRole);
    const QVariant b = right.data(FiguresModel::ValueRole);
    if (left.column() == FiguresModel::Rule)
        return a.toString() < b.toString();
    return a.toDouble() < b.toDouble();
}

} // namespace backtestwindow
