// The roads of a shoe from the standard rules, by cases worked out by hand:
// the big road with its ties and dragon tails, the bead plate, and the
// three derived roads including the straight drop.

#include "shoes/Roads.h"
#include "support/ShoeLetters.h"

#include <QtTest>

using namespace backtest;

class TestRoads : public QObject
{
    Q_OBJECT

private slots:
    void bigRoad_data();
    void bigRoad();
    void tiesShowOnTheirCell();
    void beadPlate();
    void derivedRoads_data();
    void derivedRoads();
    void derivedRoadIsLaidLikeTheBigRoad();

private:
    // Cells as "B0.0+2": side (B banker, P player) or colour (R, U), grid
    // column.row, and the ties marked on the cell if any.
    static QString cells(const Road &road, bool sides);
};

QString TestRoads::cells(const Road &road, bool sides)
{
    QStringList out;
    for (const RoadCell &c : road.cells) {
        QString s = sides ? (c.red ? QStringLiteral("B") : QStringLiteral("P")) : (c.red ? QStringLiteral("R") : QStringLiteral("U"));
        s += QStringLiteral("%1.%2").arg(c.column).arg(c.row);
        if (c.ties)
            s += QStringLiteral("+%1").arg(c.ties);
        out << s;
    }
    return out.join(QLatin1Char(' '));
}

void TestRoads::bigRoad_data()
{
    QTest::addColumn<QString>("hands");
    QTest::addColumn<QString>("cells");
    QTest::addColumn<QString>("heights");

    QTest::newRow("empty") << "" << "" << "";
    QTest::newRow("alternating") << "BPBP" << "B0.0 P1.0 B2.0 P3.0" << "1 1 1 1";
    QTest::newRow("runs") << "BBPPPB" << "B0.0 B0.1 P1.0 P1.1 P1.2 B2.0" << "2 3 1";
    QTest::newRow("ties on the last cell, leading ties on the first")
        << "TBTTPB T" << "B0.0+3 P1.0 B2.0+1" << "1 1 1";
    QTest::newRow("six fill the column, the seventh turns right")
        << "BBBBBBB" << "B0.0 B0.1 B0.2 B0.3 B0.4 B0.5 B1.5" << "7";
    // The player column meets the banker's tail at row 6 and turns at
    // row 5; the next banker column meets the player's tail at row 5.
    QTest::newRow("a tail turns a later column early")
        << "BBBBBBB PPPPPP BBBBB"
        << "B0.0 B0.1 B0.2 B0.3 B0.4 B0.5 B1.5 P1.0 P1.1 P1.2 P1.3 P1.4 P2.4 B2.0 B2.1 B2.2 B2.3 B3.3"
        << "7 6 5";
    QTest::newRow("a long tail stays on its row")
        << "BBBBBBBBB PP B" << "B0.0 B0.1 B0.2 B0.3 B0.4 B0.5 B1.5 B2.5 B3.5 P1.0 P1.1 B2.0" << "9 2 1";
    // Tails nested down to the top row: the next column starts at the
    // first free top cell.
    QTest::newRow("a tail on the top row pushes the next column right")
        << "BBBBBBB PPPPPP BBBBB PPPP BBB PP B"
        << "B0.0 B0.1 B0.2 B0.3 B0.4 B0.5 B1.5 P1.0 P1.1 P1.2 P1.3 P1.4 P2.4 B2.0 B2.1 B2.2 B2.3 B3.3 "
           "P3.0 P3.1 P3.2 P4.2 B4.0 B4.1 B5.1 P5.0 P6.0 B7.0"
        << "7 6 5 4 3 2 1";
}

void TestRoads::bigRoad()
{
    QFETCH(QString, hands);
    QFETCH(QString, cells);
    QFETCH(QString, heights);
    const Road road = backtest::bigRoad(shoeOf(hands));
    QCOMPARE(TestRoads::cells(road, true), cells);
    QStringList h;
    for (int height : road.heights)
        h << QString::number(height);
    QCOMPARE(h.join(QLatin1Char(' ')), heights);
    int columns = 0;
    for (const RoadCell &c : road.cells)
        columns = qMax(columns, c.column + 1);
    QCOMPARE(road.gridColumns, columns);
}

void TestRoads::tiesShowOnTheirCell()
{
    Road road = backtest::bigRoad(shoeOf(QStringLiteral("TTBTBPTTP")));
    QCOMPARE(road.cellOfHand, (std::vector<int>{0, 0, 0, 0, 1, 2, 2, 2, 3}));
    QCOMPARE(road.tiesWithoutCell, 0);
    QCOMPARE(road.cells[0].hand, 2);
    QCOMPARE(road.cells[3].hand, 8);

    road = backtest::bigRoad(shoeOf(QStringLiteral("TT")));
    QVERIFY(road.cells.empty());
    QCOMPARE(road.tiesWithoutCell, 2);
    QCOMPARE(road.cellOfHand, (std::vector<int>{-1, -1}));
}

void TestRoads::beadPlate()
{
    const std::vector<BeadCell> plate = backtest::beadPlate(shoeOf(QStringLiteral("BPTBBPT")));
    QCOMPARE(plate.size(), size_t(7));
    QCOMPARE(plate[2].result, Result::Tie);
    QCOMPARE(plate[5].column, 0);
    QCOMPARE(plate[5].row, 5);
    QCOMPARE(plate[6].column, 1);
    QCOMPARE(plate[6].row, 0);
    QCOMPARE(plate[6].result, Result::Tie);
}

void TestRoads::derivedRoads_data()
{
    // Colours in order, R red and U blue, for big eye boy, small road and
    // cockroach pig.
    QTest::addColumn<QString>("hands");
    QTest::addColumn<QString>("bigEyeBoy");
    QTest::addColumn<QString>("smallRoad");
    QTest::addColumn<QString>("cockroachPig");

    // Columns of one: every new column matches the one before it.
    QTest::newRow("alternating") << "BPBPBP" << "RRRR" << "RRR" << "RR";
    // Column 2 of four against column 1 of four: every cell has a cell
    // beside it. Small road and cockroach pig have no column to start from.
    QTest::newRow("two long columns") << "BBBB PPPP" << "RRR" << "" << "";
    // Heights 2 1 2 1. Big eye boy starts at column 3 (column 2 has one
    // cell): 1 vs 2 blue; row 2 against a column of 1 blue; 2 vs 1 blue.
    QTest::newRow("column 2 of one cell") << "BB P BB P" << "UUU" << "RR" << "";
    // Heights 1 1 4: row 2 is one below column 2's end (blue), rows 3 and
    // 4 drop straight below it (red).
    QTest::newRow("straight drop") << "B P BBBB" << "RUR R" << "URR" << "";
    // Heights 2 3 1 1 3 2, worked cell by cell.
    QTest::newRow("six columns") << "BB PPP B P BBB PP" << "RUUURURUR" << "UUURUU" << "URRRU";
    QTest::newRow("ties change nothing") << "TBB TPT TPPBPBBB TPP" << "RUUURURUR" << "UUURUU" << "URRRU";
    QTest::newRow("ties alone") << "TTT" << "" << "" << "";
}

void TestRoads::derivedRoads()
{
    QFETCH(QString, hands);
    QFETCH(QString, bigEyeBoy);
    QFETCH(QString, smallRoad);
    QFETCH(QString, cockroachPig);
    const Road big = backtest::bigRoad(shoeOf(hands));
    const QStringList expected{bigEyeBoy.remove(QLatin1Char(' ')), smallRoad, cockroachPig};
    for (int k = 1; k <= 3; ++k) {
        QString colours;
        for (const RoadCell &c : derivedRoad(big, k).cells)
            colours += c.red ? QLatin1Char('R') : QLatin1Char('U');
        QCOMPARE(colours, expected.at(k - 1));
    }
}

void TestRoads::derivedRoadIsLaidLikeTheBigRoad()
{
    // Big eye boy of the six columns: R U U U R U R U R, laid in columns by
    // colour, and each mark tied to the hand of its big-road cell.
    const Shoe s = shoeOf(QStringLiteral("BBPPPBPBBBPP"));
    const Road road = derivedRoad(backtest::bigRoad(s), 1);
    QCOMPARE(cells(road, false), QStringLiteral("R0.0 U1.0 U1.1 U1.2 R2.0 U3.0 R4.0 U5.0 R6.0"));
    QCOMPARE(road.cells[0].hand, 3); // the second cell of the big road's second column
    QCOMPARE(road.cellOfHand[3], 0);
    QCOMPARE(road.cellOfHand[2], -1);
    QCOMPARE(road.cells.back().hand, 11);
}

QTEST_GUILESS_MAIN(TestRoads)
#include "test_Roads.moc"
