#include "manage/RuleGrid.h"

#include "manage/ReadAheadTexts.h"
#include "ui/PressedItem.h"
#include "ui/UiStyle.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>

#include <memory>
#include <utility>
#include <vector>

// The grid's texts, row by row. Cells of the second column given by setBody
// are produced on worker threads from the first row on, and by the view or
// the code when they ask for a cell no worker has produced yet.
class RuleGridModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_rows;
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_cols;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return QVariant();
        const QString &t = text(index.row(), index.column());
        return t.isNull() ? QVariant() : QVariant(t);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_cols
            && !m_headings.at(section).isNull())
            return m_headings.at(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
    }

    const QString &text(int row, int col) const
    {
        const std::size_t at = cell(row, col);
        if (col == 1 && m_pending[std::size_t(row)]) {
            m_pending[std::size_t(row)] = false;
            m_cells[at] = m_second->at(row);
        }
        return m_cells[at];
    }

    void setText(int row, int col, const QString &t)
    {
        if (col == 1)
            m_pending[std::size_t(row)] = false;
        m_cells[cell(row, col)] = t;
        const QModelIndex i = index(row, col);
        emit dataChanged(i, i, {Qt::DisplayRole});
    }

    QString heading(int col) const { return m_headings.value(col); }
    void setHeading(int col, const QString &t)
    {
        m_headings[col] = t;
        emit headerDataChanged(Qt::Horizontal, col, col);
    }

    void setRowCount(int rows)
    {
        if (rows > m_rows) {
            beginInsertRows(QModelIndex(), m_rows, rows - 1);
            resize(rows);
            endInsertRows();
        } else if (rows < m_rows) {
            beginRemoveRows(QModelIndex(), rows, m_rows - 1);
            resize(rows);
            endRemoveRows();
        }
    }

    void setColumnCount(int cols)
    {
        if (cols == m_cols)
            return;
        // Only ever set before the body is filled: the texts go.
        beginResetModel();
        m_cols = cols;
        m_headings.resize(cols);
        m_cells.assign(std::size_t(m_rows) * std::size_t(cols), QString());
        m_pending.assign(std::size_t(m_rows), false);
        endResetModel();
    }

    void clearBody()
    {
        for (QString &t : m_cells)
            t = QString();
        m_pending.assign(m_pending.size(), false);
        m_second.reset();
        if (m_rows > 0 && m_cols > 0)
            emit dataChanged(index(0, 0), index(m_rows - 1, m_cols - 1), {Qt::DisplayRole});
    }

    void stopReadingAhead()
    {
        if (m_second)
            m_second->stop();
    }

    void setBody(const QStringList &first, std::function<QString(const QString &)> second)
    {
        beginResetModel();
        m_rows = int(first.size());
        m_cells.assign(std::size_t(m_rows) * std::size_t(m_cols), QString());
        for (int row = 0; row < m_rows && m_cols > 0; ++row)
            m_cells[cell(row, 0)] = first.at(row);
        const bool produced = m_cols == 2 && second;
        m_second.reset();
        if (produced)
            m_second = std::make_unique<ReadAheadTexts>(first, std::move(second));
        m_pending.assign(std::size_t(m_rows), produced);
        endResetModel();
    }

private:
    std::size_t cell(int row, int col) const { return std::size_t(row) * std::size_t(m_cols) + std::size_t(col); }

    void resize(int rows)
    {
        m_rows = rows;
        m_cells.resize(std::size_t(rows) * std::size_t(m_cols));
        m_pending.resize(std::size_t(rows), false);
    }

    int m_rows = 0;
    int m_cols = 0;
    QStringList m_headings;
    // Produced on demand, hence mutable.
    mutable std::vector<QString> m_cells;
    mutable std::vector<bool> m_pending;
    std::unique_ptr<ReadAheadTexts> m_second;
};

RuleGrid::RuleGrid(QWidget *parent)
    : QTableView(parent)
    , m_model(new RuleGridModel(this))
{
    setModel(m_model);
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
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        choose(index);
        emit cellClick();
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        choose(index);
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

RuleGrid::~RuleGrid() = default;

int RuleGrid::Rows() const
{
    return m_model->rowCount() + 1;
}

void RuleGrid::choose(const QModelIndex &index)
{
    m_row = index.row() + 1;
    m_col = index.column();
    m_chosenRow = m_row;
    showCurrent();
}

int RuleGrid::chosenRow() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? 0 : selected.first().row() + 1;
}

void RuleGrid::keyPressEvent(QKeyEvent *event)
{
    // Moving to a cell with the keys chooses its row's rule, as a click
    // does: the highlighted rule is always the one 删除规则 deletes. (The
    // view's own choice of a cell when it first gets the focus is no move.)
    const QModelIndex before = currentIndex();
    const bool wasChosen = hasChosenRow() && m_chosenRow == m_row;
    const auto chooseCurrent = [&](const QModelIndex &index) {
        choose(index);
        if (!wasChosen || !before.isValid() || index.row() != before.row())
            emit cellClick();
    };
    // Space, with or without Ctrl, would select or unselect the current
    // cell without choosing it: here it chooses it, and never unselects.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Select) {
        event->accept();
        if (before.isValid())
            chooseCurrent(before);
        return;
    }
    QTableView::keyPressEvent(event);
    const QModelIndex after = currentIndex();
    if (after.isValid() && after != before)
        chooseCurrent(after);
    else
        showCurrent(); // whatever the key did to the highlight is undone
}

void RuleGrid::SetRows(int rows)
{
    m_model->setRowCount(qMax(0, rows - 1));
    if (m_row >= Rows())
        m_row = Rows() - 1;
    showCurrent();
}

void RuleGrid::SetCols(int cols)
{
    m_model->setColumnCount(qMax(0, cols));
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
    if (col < 0 || col >= m_model->columnCount())
        return;
    m_col = col;
    showCurrent();
}

void RuleGrid::setCell(int row, int col)
{
    if (row < 0 || row >= Rows() || col < 0 || col >= m_model->columnCount())
        return;
    m_row = row;
    m_col = col;
    showCurrent();
}

void RuleGrid::showCurrent()
{
    const QSignalBlocker block(this);
    const bool highlighted = m_row >= 1 && m_row == m_chosenRow;
    if (m_row >= 1 && m_col < m_model->columnCount())
        selectionModel()->setCurrentIndex(model()->index(m_row - 1, m_col),
                                          highlighted ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Clear);
    else
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    viewport()->update();
}

QString RuleGrid::textAt(int row, int col) const
{
    if (col < 0 || col >= m_model->columnCount() || row < 0 || row >= Rows())
        return QString();
    return row == 0 ? m_model->heading(col) : m_model->text(row - 1, col);
}

void RuleGrid::SetText(const QString &text)
{
    if (m_col < 0 || m_col >= m_model->columnCount() || m_row < 0 || m_row >= Rows())
        return;
    if (m_row == 0)
        m_model->setHeading(m_col, text);
    else
        m_model->setText(m_row - 1, m_col, text);
}

void RuleGrid::setColWidthTwips(int col, int twips)
{
    setColumnWidth(col, UiStyle::tw(twips));
}

void RuleGrid::clearBody()
{
    m_model->clearBody();
    m_chosenRow = 0;
    showCurrent();
}

void RuleGrid::stopReadingAhead()
{
    m_model->stopReadingAhead();
}

void RuleGrid::setBody(const QStringList &firstColumn, std::function<QString(const QString &)> secondColumn)
{
    m_model->setBody(firstColumn, std::move(secondColumn));
    m_chosenRow = 0;
    // The scroll bars know the new rows at once, so that moving the
    // current cell to the last row scrolls it into view.
    updateGeometries();
}
