#pragma once

#include "ui/PressedItem.h"

#include <QTableWidget>

// The rule list's grid. Rows are counted as the rule list sees them: row 0
// is the heading row (drawn as the table's header, so it stays in view when
// the body scrolls), rows 1 and on are the body. Reading and writing go
// through a current cell, which code may also put on the heading row.
class RuleGrid : public QTableWidget
{
    Q_OBJECT
public:
    explicit RuleGrid(QWidget *parent = nullptr);

    // Number of rows, the heading row included.
    int Rows() const { return rowCount() + 1; }
    // A larger count appends empty rows, a smaller one drops rows at the end.
    void SetRows(int rows);
    void SetCols(int cols);

    int Row() const { return m_row; }
    int Col() const { return m_col; }
    void SetRow(int row);
    void SetCol(int col);

    // Text of the current cell.
    QString Text() const { return TextAt(m_row, m_col); }
    void SetText(const QString &text);
    QString TextAt(int row, int col) const;

    void SetColWidthTwips(int col, int twips);
    // Empties every body cell; the headings stay.
    void ClearBody();

signals:
    // A click or double click on a body cell, which is then the current cell.
    void cellClick();
    void cellDblClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void showCurrent();

    PressedItem m_pressed;

    int m_row = 0;
    int m_col = 0;
};
