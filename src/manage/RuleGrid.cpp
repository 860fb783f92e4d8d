#include "manage/RuleGrid.h"

#include "ui/UiStyle.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

RuleGrid::RuleGrid(QWidget *parent)
    : QTableWidget(parent)
{
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(UiStyle::Tw(270));
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setStretchLastSection(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);

    // A click makes the clicked cell current before the click is reported.
    connect(this, &QTableWidget::cellClicked, this, [this](int row, int col) {
        m_row = row + 1;
        m_col = col;
        emit cellClick();
    });
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
        m_row = row + 1;
        m_col = col;
        emit cellDblClick();
    });
}

void RuleGrid::keyPressEvent(QKeyEvent *event)
{
    // Moving to another row with the keys chooses that row's rule, as a
    // click does: the highlighted rule is always the one 删除规则 deletes.
    // (The view's own choice of a cell when it first gets the focus is no
    // move.)
    const QModelIndex before = currentIndex();
    QTableWidget::keyPressEvent(event);
    const QModelIndex after = currentIndex();
    if (after.isValid() && after != before) {
        m_row = after.row() + 1;
        m_col = after.column();
        if (!before.isValid() || after.row() != before.row())
            emit cellClick();
    }
}

void RuleGrid::mousePressEvent(QMouseEvent *event)
{
    m_pressed.Press(event, indexAt(event->position().toPoint()));
    QTableWidget::mousePressEvent(event);
}

void RuleGrid::mouseMoveEvent(QMouseEvent *event)
{
    if (!PressedItem::SwallowDrag(event))
        QTableWidget::mouseMoveEvent(event);
}

void RuleGrid::mouseReleaseEvent(QMouseEvent *event)
{
    // A press on a cell that is let go elsewhere is still a click on the
    // pressed cell, which the highlight shows; otherwise the highlight and
    // the rule that 删除规则 deletes would differ.
    const QModelIndex chosen = m_pressed.Release(event, indexAt(event->position().toPoint()));
    QTableWidget::mouseReleaseEvent(event);
    if (chosen.isValid()) {
        m_row = chosen.row() + 1;
        m_col = chosen.column();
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
    if (m_row >= 1 && m_col < columnCount())
        setCurrentCell(m_row - 1, m_col);
    else
        setCurrentIndex(QModelIndex());
    viewport()->update();
}

QString RuleGrid::TextAt(int row, int col) const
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

void RuleGrid::SetColWidthTwips(int col, int twips)
{
    setColumnWidth(col, UiStyle::Tw(twips));
}

void RuleGrid::ClearBody()
{
    clearContents();
}
