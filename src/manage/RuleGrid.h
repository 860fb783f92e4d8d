#pragma once

#include <QTableView>

#include <functional>

class RuleGridModel;

// The rule list's grid. Rows are counted as the rule list sees them: row 0
// is the heading row (drawn as the table's header, so it stays in view when
// the body scrolls), rows 1 and on are the body. Reading and writing go
// through a current cell, which code may also put on the heading row.
//
// The highlight shows the row the user chose, by a click or by moving to it
// with the keys, and nothing else: a current cell set by code is not
// highlighted, and emptying the body forgets the choice. Tab leaves the grid
// for the next control instead of walking its cells.
//
// A whole body can be given in one step, its second column produced on
// worker threads from the first row on, and when a cell is shown or read
// before a worker came to it: a list of thousands of rules opens at once,
// reads the files of the rows in view first and the others meanwhile.
class RuleGrid : public QTableView
{
    Q_OBJECT
public:
    explicit RuleGrid(QWidget *parent = nullptr);
    ~RuleGrid() override;

    // Number of rows, the heading row included.
    int Rows() const;
    // A larger count appends empty rows, a smaller one drops rows at the end.
    void SetRows(int rows);
    void SetCols(int cols);

    int Row() const { return m_row; }
    int Col() const { return m_col; }
    void SetRow(int row);
    void SetCol(int col);
    // Both at once: the current cell moves only once.
    void setCell(int row, int col);

    // Text of the current cell.
    QString Text() const { return textAt(m_row, m_col); }
    void SetText(const QString &text);
    QString textAt(int row, int col) const;

    void setColWidthTwips(int col, int twips);
    // Empties every body cell; the headings stay. No row is chosen then.
    void clearBody();

    // Replaces the body of a two-column grid in one step: one row per entry
    // of `firstColumn`, in order, and in the second column what
    // `secondColumn` gives for that entry, which is called on worker threads
    // too. The current cell stays where it is; no row is chosen.
    void setBody(const QStringList &firstColumn, std::function<QString(const QString &)> secondColumn);

    // Lets the workers finish the cells they are producing and start no
    // more, so that no file they read is open; the cells left are produced
    // when they are shown or read.
    void stopReadingAhead();

    // The highlighted row, counted as Row() is, or 0 when none is: the row
    // the user chose since the body was last emptied. Only choosing moves
    // the highlight; no key takes it away.
    int chosenRow() const;
    bool hasChosenRow() const { return chosenRow() > 0; }

signals:
    // A click or double click on a body cell, which is then the current cell.
    void cellClick();
    void cellDblClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showCurrent();
    // The user chose this cell: it becomes the current cell and its row the
    // chosen, highlighted one.
    void choose(const QModelIndex &index);

    RuleGridModel *m_model;
    int m_row = 0;
    int m_col = 0;
    int m_chosenRow = 0; // counted as Row() is; 0 for none
};
