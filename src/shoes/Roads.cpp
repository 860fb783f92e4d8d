// The roads' rules: which mark each hand makes, and how marks are laid on
// the six-row grid.

#include "shoes/Roads.h"

#include <array>

namespace backtest {

namespace {

// Lays marks as every road does: the same colour goes down its column, a
// change starts the next column at the top. A column that would pass the
// last row or meet a taken cell turns right along its row (the dragon
// tail) and stays on that row.
class Layout
{
public:
    explicit Layout(Road &road) : m_road(road) {}

    int add(bool red, int hand)
    {
        RoadCell cell;
        cell.red = red;
        cell.hand = hand;
        if (m_road.cells.empty() || red != m_road.cells.back().red) {
            int column = m_start + 1;
            while (taken(column, 0))
                ++column;
            m_start = column;
            m_column = column;
            m_row = 0;
            m_turned = false;
            m_road.heights.push_back(1);
        } else {
            if (!m_turned && m_row + 1 < kRoadRows && !taken(m_column, m_row + 1)) {
                ++m_row;
            } else {
                m_turned = true;
                ++m_column;
                while (taken(m_column, m_row))
                    ++m_column;
            }
            ++m_road.heights.back();
        }
        cell.column = m_column;
        cell.row = m_row;
        cell.logicalColumn = int(m_road.heights.size()) - 1;
        cell.logicalRow = m_road.heights.back() - 1;
        take(m_column, m_row);
        m_road.cells.push_back(cell);
        m_road.gridColumns = int(m_taken.size());
        return int(m_road.cells.size()) - 1;
    }

private:
    bool taken(int column, int row) const { return column < int(m_taken.size()) && m_taken[size_t(column)][size_t(row)]; }
    void take(int column, int row)
    {
        if (column >= int(m_taken.size()))
            m_taken.resize(size_t(column) + 1);
        m_taken[size_t(column)][size_t(row)] = true;
    }

    Road &m_road;
    std::vector<std::array<bool, kRoadRows>> m_taken;
    int m_start = -1; // grid column where the current logical column began
    int m_column = 0;
    int m_row = 0;
    bool m_turned = false;
};

} // namespace

std::vector<BeadCell> beadPlate(const Shoe &shoe)
{
    std::vector<BeadCell> cells;
    cells.reserve(shoe.size());
    for (size_t i = 0; i < shoe.size(); ++i)
        cells.push_back({int(i) / kRoadRows, int(i) % kRoadRows, shoe[i].result});
    return cells;
}

Road bigRoad(const Shoe &shoe)
{
    Road road;
    road.cellOfHand.assign(shoe.size(), -1);
    Layout layout(road);
    std::vector<int> leadingTies;
    for (size_t i = 0; i < shoe.size(); ++i) {
        const int hand = int(i);
        if (shoe[i].result == Result::Tie) {
            if (road.cells.empty()) {
                leadingTies.push_back(hand);
                ++road.tiesWithoutCell;
            } else {
                ++road.cells.back().ties;
                road.cellOfHand[i] = int(road.cells.size()) - 1;
            }
            continue;
        }
        const int cell = layout.add(shoe[i].result == Result::Banker, hand);
        road.cellOfHand[i] = cell;
        if (cell == 0) {
            // Ties before the first decision go on the first cell.
            road.cells[0].ties = road.tiesWithoutCell;
            road.tiesWithoutCell = 0;
            for (int tie : leadingTies)
                road.cellOfHand[size_t(tie)] = 0;
        }
    }
    return road;
}

Road derivedRoad(const Road &big, int k)
{
    Road road;
    road.cellOfHand.assign(big.cellOfHand.size(), -1);
    Layout layout(road);
    // The big road's columns as they stood when each cell was laid: every
    // column before the current one is complete.
    for (const RoadCell &cell : big.cells) {
        const int n = cell.logicalColumn; // 0-based: column n+1 of the rules
        const int m = cell.logicalRow + 1;
        if (n < k || (n == k && m == 1))
            continue;
        bool red;
        if (m == 1) {
            red = big.heights[size_t(n - 1)] == big.heights[size_t(n - 1 - k)];
        } else {
            const int p = big.heights[size_t(n - k)];
            red = m != p + 1; // at or above the column k back, or a straight drop below it
        }
        const int index = layout.add(red, cell.hand);
        if (size_t(cell.hand) < road.cellOfHand.size())
            road.cellOfHand[size_t(cell.hand)] = index;
    }
    return road;
}

} // namespace backtest
