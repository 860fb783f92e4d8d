// The backtest's pictures: one routine drawn to SVG and PNG alike, a write
// that fails named, and the pictures themselves where a reader looks first
// (the bead plate's colours, the marks of the bets, the bars). Set
// DQ_PICTURE_DIR to keep the pictures there for a look.

#include "backtest/Charts.h"
#include "shoes/Dealer.h"
#include "shoes/Random.h"

#include <QtTest>

#include <QDir>
#include <QFontDatabase>
#include <QRawFont>
#include <QRegularExpression>
#include <QImage>
#include <QPainter>

#include <cmath>

using namespace backtest;

class TestCharts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pictureIsWrittenAsSvgAndPng();
    void unwritablePictureIsNamed();
    void shoeRoadsShowResultsAndBets();
    void shoeChartGrowsWithTheBigRoad();
    void histogramBars();
    void cumulativeOverManyShoes_data();
    void cumulativeOverManyShoes();

private:
    QString base(const QString &name) const { return m_dir.filePath(name); }
    static bool near(QRgb pixel, const QColor &colour, int tolerance = 40);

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
    QVERIFY2(error.startsWith(first + QStringLiteral(": cannot be written")), qPrintable(error));
}

void TestCharts::shoeRoadsShowResultsAndBets()
{
    ShoeChart chart;
    chart.title = QStringLiteral("第 1 靴");
    for (Result r : {Result::Banker, Result::Player, Result::Tie, Result::Player, Result::Banker}) {
        Hand h;
        h.result = r;
        chart.shoe.push_back(h);
    }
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

void TestCharts::histogramBars()
{
    // Three values in the first of two bins, one in the second: the first
    // bar stands three times as high.
    HistogramChart chart;
    chart.values = {0, 1, 2, 10};
    chart.bins = 2;
    chart.title = QStringLiteral("每靴结果");
    chart.xLabel = QStringLiteral("结果");
    const QString path = base(QStringLiteral("histogram-two-bins"));
    QCOMPARE(renderPicture(path, QSize(600, 400), [&](QPainter &p, const QRectF &r) { drawHistogram(p, r, chart); }).value_or(QString()),
             QString());
    const QImage png(path + QStringLiteral(".png"));
    // Plot area: 78 to 576 across, 70 to 344 down; bars from the bottom.
    const QColor bar(0x5b, 0x8a, 0xd6);
    const int firstBar = 78 + 498 / 4, secondBar = 78 + 3 * 498 / 4;
    const int twoThirdsUp = 344 - 200;
    QVERIFY(near(png.pixel(firstBar, twoThirdsUp), bar));
    QVERIFY(!near(png.pixel(secondBar, twoThirdsUp), bar));
    QVERIFY(near(png.pixel(secondBar, 344 - 40), bar));

    // Values all alike, and none at all, draw without a range to divide.
    for (const std::vector<double> &values : {std::vector<double>{5, 5, 5}, std::vector<double>{}}) {
        chart.values = values;
        QCOMPARE(renderPicture(base(QStringLiteral("histogram-flat")), QSize(300, 200),
                               [&](QPainter &p, const QRectF &r) { drawHistogram(p, r, chart); }).value_or(QString()),
                 QString());
    }

    // Per-shoe results of a flat banker bet, as a report shows them.
    std::vector<double> perShoe;
    Dealer dealer{ShoeRules()};
    Shoe shoe;
    for (quint64 n = 0; n < 5000; ++n) {
        dealer.deal(4, n, shoe);
        double r = 0;
        for (const Hand &h : shoe)
            r += h.result == Result::Banker ? 0.95 : h.result == Result::Player ? -1 : 0;
        perShoe.push_back(r * 10);
    }
    chart.values = perShoe;
    chart.bins = 40;
    chart.title = QStringLiteral("每靴结果（每手押庄 10）");
    QCOMPARE(renderPicture(base(QStringLiteral("histogram-shoes")), QSize(800, 450),
                           [&](QPainter &p, const QRectF &r) { drawHistogram(p, r, chart); }).value_or(QString()),
             QString());
}

void TestCharts::cumulativeOverManyShoes_data()
{
    QTest::addColumn<int>("shoes");
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("a few hundred") << 300;
    QTest::newRow("a million") << 1000000;
}

void TestCharts::cumulativeOverManyShoes()
{
    // A walk with the banker's edge: a drift below zero inside the funnel.
    QFETCH(int, shoes);
    CumulativeChart chart;
    chart.expectedPerShoe = -0.93;
    chart.sdPerShoe = 8.6;
    Xoshiro256 random(9);
    double sum = 0;
    for (int i = 0; i < shoes; ++i) {
        const double u = (double(random.next() >> 11) + 0.5) / 9007199254740992.0;
        const double v = (double(random.next() >> 11) + 0.5) / 9007199254740992.0;
        sum += chart.expectedPerShoe + chart.sdPerShoe * std::sqrt(-2 * std::log(u)) * std::cos(6.283185307179586 * v);
        chart.cumulative.push_back(sum);
    }
    const QString path = base(QStringLiteral("cumulative-%1").arg(shoes));
    QCOMPARE(renderPicture(path, QSize(900, 500), [&](QPainter &p, const QRectF &r) { drawCumulative(p, r, chart); }).value_or(QString()),
             QString());
    QVERIFY(QFile::exists(path + QStringLiteral(".png")));
    QCOMPARE(QFile::exists(path + QStringLiteral(".svg")), picturesHaveSvg());
}

QTEST_MAIN(TestCharts)
#include "test_Charts.moc"
