#pragma once

// The per-rule table of a run's answer as a model: a row per rule that
// plays and a last row for all rules, with the report's columns, headings
// and texts. Each cell also hands out the figures
// themselves, for sorting and for anyone who checks them: ValueRole is the
// cell's first figure, SecondRole and ThirdRole the others of a cell that
// shows two or three (an interval's low and high ends).

#include "backtest/Report.h"
#include "simulation/Summary.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

#include <QStringList>

#include <vector>

namespace backtestwindow {

class FiguresModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role { ValueRole = Qt::UserRole, SecondRole, ThirdRole, TotalRowRole };
    enum Column {
        Rule, Signals, Games, Bets, Won, Lost, Pushes, Over, Stopped, Unfinished, Result, PerShoe, ShoeAhead,
        Expected, Excess, LargestStake, LosingRun, Drawdown, ColumnCount
    };

    explicit FiguresModel(QObject *parent = nullptr);

    // Shows the figures of `summary`; an empty summary empties the table.
    void setSummary(const backtest::Summary &summary);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<backtest::Figures> m_rows; // the last is the total
    std::vector<QStringList> m_texts;      // as the report prints them
};

// Sorts by the figures, not by their text, and keeps the row of all rules
// last whichever way the table is sorted.
class FiguresSortModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};

} // namespace backtestwindow
