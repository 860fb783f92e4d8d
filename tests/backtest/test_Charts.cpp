// The backtest's pictures: one routine drawn to SVG and PNG alike, a write
// that fails named, and the pictures themselves where a reader looks first
// (the bead plate's colours, the marks of the bets, the bars). Set
// DQ_PICTURE_DIR to keep the pictures there for a look.

#include "backtest/Charts.h"
#include "shoes/Dealer.h"
#include "shoes/Random.h"
#include "shoes/Roads.h"
#include "support/ShoeLetters.h"

#include <QtTest>

#include <QDir>
#include <QFontDatabase>
#include <QRawFont>
#include <QRegularExpression>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <map>

using namespace backtest;

namespace {

const QColor kBar(0x5b, 0x8a, 0xd6);
const QColor kResultLine(0x1d, 0x5b, 0xc6);

} // namespace

class TestCharts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pictureIsWrittenAsSvgAndPng();
    void unwritablePictureIsNamed();
    void shoeRoadsShowResultsAndBets();
    void shoeChartGrowsWithTheBigRoad();
    void roadsShowTheirCells();
    void histogramBars();
    void cumulativeBandsAndExpectation_data();
    void cumulativeBandsAndExpectation();
    void cumulativeOfFewShoes_data();
    void cumulativeOfFewShoes();
    void cumulativePointsAsAPlainScan_data();
    void cumulativePointsAsAPlainScan();

private:
    QString base(const QString &name) const { return m_dir.filePath(name); }
    static bool near(QRgb pixel, const QColor &colour, int tolerance = 40);
    // How many of the funnel's translucent layers lie over a pixel: each
    // adds about 15 to its blue over its red, on white or a grid line alike.
    static int bandLayers(QRgb pixel);

    QTemporaryDir m_temporary;
    QDir m_dir;
};

void TestCharts::initTestCase()
{
    const QString keep = qEnvironmentVariable("DQ_PICTURE_DIR");
    if (!keep.isEmpty()) {
        QDir().mkpath(keep);
        m_dir = QDir(keep);
    } else {
        QVERIFY(m_temporary.isValid());
        m_dir = QDir(m_temporary.path());
    }
}

int TestCharts::bandLayers(QRgb pixel)
{
    const int blueOverRed = qBlue(pixel) - qRed(pixel);
    return blueOverRed < 8 ? 0 : blueOverRed < 23 ? 1 : blueOverRed < 39 ? 2 : 3;
}

bool TestCharts::near(QRgb pixel, const QColor &colour, int tolerance)
{
    return std::abs(qRed(pixel) - colour.red()) <= tolerance && std::abs(qGreen(pixel) - colour.green()) <= tolerance
        && std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

void TestCharts::pictureIsWrittenAsSvgAndPng()
{
    const QString path = base(QStringLiteral("square"));
    const QString error = renderPicture(path, QSize(120, 80), [](QPainter &p, const QRectF &r) {
        QCOMPARE(r, QRectF(0, 0, 120, 80));
        p.fillRect(QRectF(10, 10, 30, 30), QColor(200, 0, 0));
    }).value_or(QString());
    QCOMPARE(error, QString());
    const QImage png(path + QStringLiteral(".png"));
    QCOMPARE(png.size(), QSize(120, 80));
    QVERIFY(near(png.pixel(25, 25), QColor(200, 0, 0), 2));
    QVERIFY(near(png.pixel(100, 60), Qt::white, 0)); // the white ground

    if (!picturesHaveSvg())
        QSKIP("built without Qt Svg: the pictures are PNG only");
    QFile svg(path + QStringLiteral(".svg"));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    const QByteArray text = svg.readAll();
    QVERIFY(text.contains("<svg"));
    QVERIFY(text.contains("viewBox=\"0 0 120 80\""));
    QVERIFY(text.contains("#c80000"));
}

void TestCharts::unwritablePictureIsNamed()
{
    const QString path = base(QStringLiteral("no/such/folder/picture"));
    const QString error = renderPicture(path, QSize(10, 10), [](QPainter &, const QRectF &) {}).value_or(QString());
    const QString first = path + (picturesHaveSvg() ? QStringLiteral(".svg") : QStringLiteral(".png"));
    QVERIFY2(error.startsWith(QStringLiteral("Cannot write \"%1\": ").arg(QDir::toNativeSeparators(first))), qPrintable(error));
}

void TestCharts::shoeRoadsShowResultsAndBets()
{
    ShoeChart chart;
    chart.title = QStringLiteral("第 1 靴");
    chart.shoe = shoeOf(QStringLiteral("BPTPB"));
    chart.bets.resize(chart.shoe.size());
    chart.bets[1] = HandBet{Result::Player, HandBet::Outcome::Won};
    chart.bets[4] = HandBet{Result::Player, HandBet::Outcome::Lost};
    const QSize size = shoeChartSize(chart);
    const QString path = base(QStringLiteral("shoe-small"));
    QCOMPARE(renderPicture(path, size, [&](QPainter &p, const QRectF &r) { drawShoeRoads(p, r, chart); }).value_or(QString()), QString());
    const QImage png(path + QStringLiteral(".png"));
    QCOMPARE(png.size(), size);

    // The bead plate starts below the title and its label, one 24-pixel
    // cell per hand down the column: a disc of its side's colour, and a
    // frame in the colour of the bet's outcome along the cell's edge.
    const int left = 16, top = 16 + 34 + 24, cell = 24;
    const auto share = [&](int row, const QColor &colour, bool edge) {
        int hits = 0, all = 0;
        for (int y = 0; y < cell; ++y) {
            for (int x = 0; x < cell; ++x) {
                const bool onEdge = x < 4 || y < 4 || x >= cell - 4 || y >= cell - 4;
                if (onEdge != edge)
                    continue;
                ++all;
                hits += near(png.pixel(left + x, top + row * cell + y), colour);
            }
        }
        return double(hits) / all;
    };
    const QColor banker(0xd0, 0x1f, 0x2a), player(0x1d, 0x5b, 0xc6), tie(0x1f, 0x9d, 0x3a);
    const QColor won(0xe0, 0xa8, 0x00), lost(0x22, 0x22, 0x22);
    const QColor sides[] = {banker, player, tie, player};
    for (int row = 0; row < 4; ++row) {
        for (const QColor &colour : {banker, player, tie}) {
            const double part = share(row, colour, false);
            QVERIFY2(colour == sides[row] ? part > 0.25 : part < 0.05, qPrintable(QString::number(row)));
        }
    }
    // The won bet's gold frame on hand 2, the lost bet's dark one on hand 5,
    // none on hand 1.
    QVERIFY(share(1, won, true) > 0.3);
    QVERIFY(share(4, lost, true) > 0.3);
    QVERIFY(share(0, won, true) < 0.05 && share(0, lost, true) < 0.05);

    // The SVG's labels name an installed font that has the Chinese glyphs.
    if (!picturesHaveSvg())
        return;
    QFile svg(path + QStringLiteral(".svg"));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(svg.readAll());
    QVERIFY(text.contains(QStringLiteral("珠盘路")));
    const QRegularExpressionMatch family =
        QRegularExpression(QStringLiteral("font-family=\"([^\"]*)\"[^>]*>\\s*珠盘路")).match(text);
    QVERIFY2(family.hasMatch(), "no font named for the bead plate's label");
    QVERIFY2(QFontDatabase::families().contains(family.captured(1)), qPrintable(family.captured(1)));
    const QRawFont font = QRawFont::fromFont(QFont(family.captured(1)));
    for (QChar c : QStringLiteral("珠盘路大眼仔曱甴庄闲和"))
        QVERIFY2(font.supportsCharacter(c), qPrintable(QString(c)));
}

void TestCharts::shoeChartGrowsWithTheBigRoad()
{
    // A real shoe, and one whose big road is a column per hand.
    ShoeChart dealt;
    Dealer dealer{ShoeRules()};
    dealer.deal(1, 1, dealt.shoe);
    dealt.title = QStringLiteral("模拟第 1 靴，%1 手").arg(dealt.shoe.size());
    for (size_t i = 0; i < dealt.shoe.size(); ++i) {
        if (i % 3 == 0 && dealt.shoe[i].result != Result::Tie)
            dealt.bets.push_back(HandBet{Result::Banker, dealt.shoe[i].result == Result::Banker ? HandBet::Outcome::Won
                                                                                                 : HandBet::Outcome::Lost});
        else if (i % 3 == 0)
            dealt.bets.push_back(HandBet{Result::Banker, HandBet::Outcome::Push});
        else
            dealt.bets.emplace_back();
    }
    const QSize size = shoeChartSize(dealt);
    QCOMPARE(renderPicture(base(QStringLiteral("shoe-dealt")), size,
                           [&](QPainter &p, const QRectF &r) { drawShoeRoads(p, r, dealt); }).value_or(QString()),
             QString());

    ShoeChart alternating;
    for (int i = 0; i < 80; ++i) {
        Hand h;
        h.result = i % 2 ? Result::Player : Result::Banker;
        alternating.shoe.push_back(h);
    }
    const QSize wide = shoeChartSize(alternating);
    QCOMPARE(wide.width(), 2 * 16 + 80 * 24);
    QCOMPARE(wide.height(), size.height());
}

void TestCharts::roadsShowTheirCells()
{
    // A dealt shoe without bets: every cell of the big road and of the three
    // derived roads holds a mark of its colour, red or blue, and every other
    // cell of their grids neither.
    ShoeChart chart;
    Dealer dealer{ShoeRules()};
    dealer.deal(7, 3, chart.shoe);
    const QSize size = shoeChartSize(chart);
    const QString path = base(QStringLiteral("shoe-roads"));
    QCOMPARE(renderPicture(path, size, [&](QPainter &p, const QRectF &r) { drawShoeRoads(p, r, chart); })
                 .value_or(QString()),
             QString());
    const QImage png(path + QStringLiteral(".png"));
    const QColor banker(0xd0, 0x1f, 0x2a), player(0x1d, 0x5b, 0xc6);

    // Under the title (16 + 34 pixels), each band is a label of 24 pixels,
    // six rows of cells and a gap of 10: the bead plate and the big road in
    // cells of 24, the derived roads in cells of 14.
    const Road big = bigRoad(chart.shoe);
    struct Band
    {
        Road road;
        int top;
        int cell;
    };
    const std::vector<Band> bands{{big, 16 + 34 + 2 * 24 + 6 * 24 + 10, 24},
                                  {derivedRoad(big, 1), 16 + 34 + 2 * (24 + 6 * 24 + 10) + 24, 14},
                                  {derivedRoad(big, 2), 16 + 34 + 2 * (24 + 6 * 24 + 10) + 2 * 24 + 6 * 14 + 10, 14},
                                  {derivedRoad(big, 3), 16 + 34 + 2 * (24 + 6 * 24 + 10) + 3 * 24 + 2 * (6 * 14 + 10), 14}};
    for (size_t k = 0; k < bands.size(); ++k) {
        const Band &band = bands[k];
        QVERIFY2(!band.road.cells.empty(), qPrintable(QString::number(k)));
        // The share of a cell's inside, its grid lines left out, near a colour.
        const auto share = [&](int column, int row, const QColor &colour) {
            int hits = 0, all = 0;
            for (int y = 2; y < band.cell - 1; ++y) {
                for (int x = 2; x < band.cell - 1; ++x) {
                    ++all;
                    hits += near(png.pixel(16 + column * band.cell + x, band.top + row * band.cell + y), colour);
                }
            }
            return double(hits) / all;
        };
        std::map<std::pair<int, int>, bool> red;
        for (const RoadCell &c : band.road.cells)
            red[{c.column, c.row}] = c.red;
        for (int column = 0; column < band.road.gridColumns + 1; ++column) {
            for (int row = 0; row < kRoadRows; ++row) {
                const auto mark = red.find({column, row});
                const double onRed = share(column, row, banker), onBlue = share(column, row, player);
                const QString where = QStringLiteral("road %1, column %2, row %3: red %4, blue %5")
                                          .arg(k).arg(column).arg(row).arg(onRed).arg(onBlue);
                if (mark == red.end())
                    QVERIFY2(onRed < 0.02 && onBlue < 0.02, qPrintable(where));
                else
                    QVERIFY2(mark->second ? onRed > 0.08 && onBlue < 0.02 : onBlue > 0.08 && onRed < 0.02,
                             qPrintable(where));
            }
        }
    }
}

void TestCharts::histogramBars()
{
    // Five bins over 0 to 5 holding 1, 4, 2, 0 and 3 values (the highest
    // value falls in the last bin); the mean, 2.44, lies off every bar's middle.
    HistogramChart chart;
    chart.values = {0, 1.5, 1.5, 1.5, 1.5, 2.2, 2.2, 4.5, 4.5, 5};
    chart.bins = 5;
    chart.title = QStringLiteral("每靴结果");
    chart.xLabel = QStringLiteral("结果");
    const QString path = base(QStringLiteral("histogram-five-bins"));
    QCOMPARE(renderPicture(path, QSize(600, 400), [&](QPainter &p, const QRectF &r) { drawHistogram(p, r, chart); })
                 .value_or(QString()),
             QString());
    const QImage png(path + QStringLiteral(".png"));
    // Plot area: 78 to 576 across, 70 to 344 down; counts from 0 at the
    // bottom to 8% over the highest bar at the top.
    const int counts[] = {1, 4, 2, 0, 3};
    const auto y = [](double count) { return 344 - count / (4 * 1.08) * 274; };
    for (int b = 0; b < 5; ++b) {
        const int middle = int(std::lround(78 + (b + 0.5) * 498 / 5));
        const int top = int(std::lround(y(counts[b])));
        const QString bin = QStringLiteral("bin %1").arg(b);
        if (counts[b] > 0)
            QVERIFY2(near(png.pixel(middle, top + 3), kBar), qPrintable(bin));
        QVERIFY2(!near(png.pixel(middle, top - 3), kBar), qPrintable(bin));
    }

    // Values all alike, and none at all, draw without a range to divide.
    for (const std::vector<double> &values : {std::vector<double>{5, 5, 5}, std::vector<double>{}}) {
        chart.values = values;
        const QString flat = base(QStringLiteral("histogram-flat"));
        QCOMPARE(renderPicture(flat, QSize(300, 200), [&](QPainter &p, const QRectF &r) { drawHistogram(p, r, chart); })
                     .value_or(QString()),
                 QString());
        // One bar, the whole height of the plot, or none (beside the mean).
        QCOMPARE(near(QImage(flat + QStringLiteral(".png")).pixel(78 + 89, 144 - 40), kBar), !values.empty());
    }
}

void TestCharts::cumulativeBandsAndExpectation_data()
{
    QTest::addColumn<int>("shoes");
    QTest::newRow("a point a shoe") << 400;
    QTest::newRow("a million, two points a column") << 1000000;
}

void TestCharts::cumulativeBandsAndExpectation()
{
    // An edge of -1 a shoe and a deviation whose three standard deviations
    // over all shoes come to 0.6 of the expectation, so that every band
    // edge looked at lies below zero; the result runs half a deviation
    // under the expectation.
    QFETCH(int, shoes);
    const double n = shoes, e = -1, sd = 0.2 * std::sqrt(n);
    CumulativeChart chart;
    chart.expectedPerShoe = e;
    chart.sdPerShoe = sd;
    const auto result = [&](double s) { return e * s - 0.5 * sd * std::sqrt(s); };
    for (int i = 1; i <= shoes; ++i)
        chart.cumulative.push_back(result(i));
    const QString path = base(QStringLiteral("cumulative-%1").arg(shoes));
    QCOMPARE(renderPicture(path, QSize(900, 500), [&](QPainter &p, const QRectF &r) { drawCumulative(p, r, chart); })
                 .value_or(QString()),
             QString());
    const QImage png(path + QStringLiteral(".png"));

    // Plot area: 78 to 876 across, 70 to 444 down; shoes 0 to n across, and
    // the values from the lowest band edge, -1.6 n, to zero, 5% more each way.
    const double low = -1.6 * n - 0.08 * n, high = 0.08 * n;
    const auto x = [&](double s) { return 78 + s / n * 798; };
    const auto y = [&](double v) { return 444 - (v - low) / (high - low) * 374; };
    const auto pixel = [&](double px, double py) { return png.pixel(int(std::lround(px)), int(std::lround(py))); };
    for (const double part : {0.5625, 0.7225, 0.9025}) {
        const double s = part * n;
        const QString at = QStringLiteral("shoe %1").arg(s);
        // The bands are laid widest first: within j deviations lie 4 - j
        // layers, so 3 pixels inside each edge one layer more than 3 pixels
        // outside it.
        for (int j = 1; j <= 3; ++j) {
            for (const int side : {1, -1}) {
                const double edge = y(e * s + side * j * sd * std::sqrt(s));
                const QString where = at + QStringLiteral(", %1%2 SD").arg(side > 0 ? '+' : '-').arg(j);
                QVERIFY2(bandLayers(pixel(x(s), edge + side * 3)) == 4 - j, qPrintable(where));
                QVERIFY2(bandLayers(pixel(x(s), edge - side * 3)) == 3 - j, qPrintable(where));
            }
        }
        QVERIFY2(near(pixel(x(s), y(result(s))), kResultLine), qPrintable(at));
    }
    // The expectation: dashed, from nothing at the start to e n at the last
    // shoe. Most of the columns just before its end hold its ink there.
    int inked = 0;
    for (int px = 862; px <= 874; ++px) {
        const double s = (px - 78) / 798.0 * n;
        bool dark = false;
        for (int dy = -1; dy <= 1; ++dy) {
            const QRgb p = pixel(px, y(e * s) + dy);
            dark = dark || (qGray(p) < 140 && std::abs(qBlue(p) - qRed(p)) < 40);
        }
        inked += dark;
    }
    QVERIFY2(inked >= 6, qPrintable(QString::number(inked)));
}

void TestCharts::cumulativeOfFewShoes_data()
{
    QTest::addColumn<int>("shoes");
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
}

void TestCharts::cumulativeOfFewShoes()
{
    // No shoe draws no line, one shoe a line without a funnel to divide.
    QFETCH(int, shoes);
    CumulativeChart chart;
    chart.expectedPerShoe = -0.93;
    chart.cumulative.assign(size_t(shoes), 10.0);
    const QString path = base(QStringLiteral("cumulative-%1").arg(shoes));
    QCOMPARE(renderPicture(path, QSize(900, 500), [&](QPainter &p, const QRectF &r) { drawCumulative(p, r, chart); })
                 .value_or(QString()),
             QString());
    const QImage png(path + QStringLiteral(".png"));
    int line = 0;
    for (int py = 70; py < 444; ++py)
        line += near(png.pixel(477, py), kResultLine, 20);
    QCOMPARE(line > 0, shoes > 0);
    QCOMPARE(QFile::exists(path + QStringLiteral(".svg")), picturesHaveSvg());
}

void TestCharts::cumulativePointsAsAPlainScan_data()
{
    QTest::addColumn<int>("shoes");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("levels"); // values on so many levels, many equal; 0 for a random walk

    QTest::newRow("two shoes a column, every one") << 1600 << 800 << 0;
    QTest::newRow("one shoe more") << 1601 << 800 << 0;
    // Columns of 7 and 8 shoes, scanned one by one and in strands.
    QTest::newRow("columns of 7 or 8") << 6000 << 798 << 0;
    QTest::newRow("columns of 7 or 8, three levels") << 6000 << 798 << 3;
    QTest::newRow("a hundred thousand on two levels") << 100000 << 798 << 2;
    QTest::newRow("a million") << 1000000 << 798 << 0;
    QTest::newRow("one column") << 50 << 1 << 5;
}

void TestCharts::cumulativePointsAsAPlainScan()
{
    // Against a scan of each column from its front, the earliest lowest and
    // highest kept: on ties the strands must find the same places.
    QFETCH(int, shoes);
    QFETCH(int, columns);
    QFETCH(int, levels);
    Xoshiro256 random(quint64(shoes) * 31 + quint64(levels));
    std::vector<double> values;
    double walk = 0;
    for (int i = 0; i < shoes; ++i) {
        walk += random.next() % 2 ? 10.0 : -10.5;
        values.push_back(levels ? double(random.below(quint32(levels))) - 1 : walk);
    }
    std::vector<size_t> plain;
    const size_t n = values.size();
    if (n <= size_t(columns) * 2) {
        for (size_t i = 0; i < n; ++i)
            plain.push_back(i);
    } else {
        size_t i = 0;
        for (int c = 0; c < columns; ++c) {
            const size_t end = size_t(double(n) * (c + 1) / columns);
            if (i >= end)
                continue;
            size_t lowAt = i, highAt = i;
            for (size_t k = i; k < end; ++k) {
                if (values[k] < values[lowAt])
                    lowAt = k;
                if (values[k] > values[highAt])
                    highAt = k;
            }
            plain.push_back(std::min(lowAt, highAt));
            plain.push_back(std::max(lowAt, highAt));
            i = end;
        }
    }
    const std::vector<size_t> points = cumulativePoints(values, columns);
    QCOMPARE(points.size(), plain.size());
    for (size_t i = 0; i < points.size(); ++i)
        QVERIFY2(points[i] == plain[i], qPrintable(QStringLiteral("point %1: %2, not %3").arg(i).arg(points[i]).arg(plain[i])));
}

QTEST_MAIN(TestCharts)
#include "test_Charts.moc"
