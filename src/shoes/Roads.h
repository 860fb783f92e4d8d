#pragma once

// The scoreboards players read beside a baccarat table, computed from a
// shoe's results: the bead plate, the big road and the three roads derived
// from it (big eye boy, small road, cockroach pig).

#include "shoes/Hand.h"

#include <vector>

namespace backtest {

// Every road is drawn on a grid six cells high.
inline constexpr int kRoadRows = 6;

// One mark of a road.
struct RoadCell
{
    int column = 0; // place on the grid, 0-based, after the dragon tail
    int row = 0;    // 0 (top) to 5
    // Place in the road's own columns, which have any height.
    int logicalColumn = 0;
    int logicalRow = 0;
    // Big road: banker (red) or player (blue). Derived roads: red is
    // "regular", blue "irregular"; neither means a side.
    bool red = false;
    int hand = 0; // the shoe's hand the mark stands for
    int ties = 0; // big road: the ties marked on this cell
};

struct Road
{
    std::vector<RoadCell> cells; // in the order they were laid
    int gridColumns = 0;         // columns of the grid in use
    std::vector<int> heights;    // of the logical columns
    // For each hand of the shoe, the index of the cell that shows it, or
    // -1. In the big road a tie shows on the cell it is marked on.
    std::vector<int> cellOfHand;
    // Big road: ties before any banker or player win, with no cell yet.
    int tiesWithoutCell = 0;
};

// One cell per hand, ties included, down columns of six.
struct BeadCell
{
    int column = 0;
    int row = 0;
    Result result = Result::Tie;
};
std::vector<BeadCell> beadPlate(const Shoe &shoe);

Road bigRoad(const Shoe &shoe);

// `k` 1 (big eye boy), 2 (small road) or 3 (cockroach pig), from the big
// road of the same shoe.
Road derivedRoad(const Road &bigRoad, int k);

} // namespace backtest
