#include "manage/RuleGrid.h"

#include "ui/PressedItem.h"
#include "ui/UiStyle.h"

#include <QHeaderView>
#include <QKeyEvent>

RuleGrid::RuleGrid(QWidget *parent)
    : QTableWidget(parent)
{
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(UiStyle::tw(270));
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setStretchLastSection(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setTabKeyNavigation(false);

    // A click makes the clicked cell current before the click is reported.
    connect(this, &QTableWidget::cellClicked, this, [this](int row, int col) {
        choose(model()->index(row, col));
        emit cellClick();
    });
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
        choose(model()->index(row, col));
        emit cellDblClick();
    });
    // A press on a cell that is let go elsewhere is still a click on the
    // pressed cell, which the highlight shows; otherwise the highlight and
    // the rule that 删除规则 deletes would differ.
    connect(new PressedItem(this), &PressedItem::chosen, this, [this](const QModelIndex &index) {
        choose(index);
        emit cellClick();
    });
}

void RuleGrid::choose(const QModelIndex &index)
{
    m_row = index.row() + 1;
    m_col = index.column();
    m_chosenRow = m_row;
    showCurrent();
}

void RuleGrid::keyPressEvent(QKeyEvent *event)
{
    // Moving to a cell with the keys chooses its row's rule, as a click
    // does: the highlighted rule is always the one 删除规则 deletes. (The
    // view's own choice of a cell when it first gets the focus is no move.)
    const QModelIndex before = currentIndex();
    const bool wasChosen = hasChosenRow() && m_chosenRow == m_row;
    QTableWidget::keyPressEvent(event);
    const QModelIndex after = currentIndex();
    if (after.isValid() && after != before) {
        choose(after);
        if (!wasChosen || !before.isValid() || after.row() != before.row())
            emit cellClick();
    }
}

void RuleGrid::SetRows(int rows)
{
    setRowCount(qMax(0, rows - 1));
    if (m_row >= Rows())
        m_row = Rows() - 1;
    showCurrent();
}

void RuleGrid::SetCols(int cols)
{
    setColumnCount(qMax(0, cols));
    if (m_col >= cols)
        m_col = qMax(0, cols - 1);
    showCurrent();
}

void RuleGrid::SetRow(int row)
{
    if (row < 0 || row >= Rows())
        return;
    m_row = row;
    showCurrent();
}

void RuleGrid::SetCol(int col)
{
    if (col < 0 || col >= columnCount())
        return;
    m_col = col;
    showCurrent();
}

void RuleGrid::showCurrent()
{
    const QSignalBlocker block(this);
    const bool highlighted = m_row >= 1 && m_row == m_chosenRow;
    if (m_row >= 1 && m_col < columnCount())
        selectionModel()->setCurrentIndex(model()->index(m_row - 1, m_col),
                                          highlighted ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Clear);
    else
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    viewport()->update();
}

QString RuleGrid::textAt(int row, int col) const
{
    if (col < 0 || col >= columnCount())
        return QString();
    const QTableWidgetItem *it = row == 0 ? horizontalHeaderItem(col) : item(row - 1, col);
    return it ? it->text() : QString();
}

void RuleGrid::SetText(const QString &text)
{
    if (m_col < 0 || m_col >= columnCount())
        return;
    if (m_row == 0) {
        if (QTableWidgetItem *h = horizontalHeaderItem(m_col))
            h->setText(text);
        else
            setHorizontalHeaderItem(m_col, new QTableWidgetItem(text));
        return;
    }
    if (m_row >= Rows())
        return;
    if (QTableWidgetItem *it = item(m_row - 1, m_col))
        it->setText(text);
    else
        setItem(m_row - 1, m_col, new QTableWidgetItem(text));
}

void RuleGrid::setColWidthTwips(int col, int twips)
{
    setColumnWidth(col, UiStyle::tw(twips));
}

void RuleGrid::clearBody()
{
    clearContents();
    m_chosenRow = 0;
    showCurrent();
}
