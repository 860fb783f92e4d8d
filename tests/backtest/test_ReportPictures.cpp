// The report's pictures from a run: the cumulative picture is the chart of
// the run's own curve, with the expectation and the spread that the house
// edge alone gives the bets made (not the shoes' own spread),
// kept a point every few shoes over a long run; the histogram marks the mean
// the table gives, to the digit.

#include "backtest/Charts.h"
#include "backtest/Output.h"
#include "backtest/ReportPictures.h"
#include "shoes/Dealer.h"
#include "simulation/Run.h"
#include "simulation/FigureText.h"
#include "simulation/Summary.h"
#include "fixtures/RuleFolder.h"

#include <QtTest>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>

using namespace backtest;

class TestReportPictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cumulativeIsTheRunsCurve();
    void meanAgreesWithTheTable();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<RuleFolder> m_folder;
    RuleSet m_rules;
    RunResult m_run;
    std::optional<Summary> m_summary;
    std::vector<ReportPicture> m_drawn;
};

void TestReportPictures::initTestCase()
{
    m_folder = std::make_unique<RuleFolder>();
    QVERIFY(m_folder->write(QStringLiteral("BPB"), {"B,10", "1 P,20", "1.1 B,40", "1.2 P,20", "2 B,20", "2.2 B,40"}));
    m_rules = RuleSet::load().value;
    const PlayOptions options;
    // 10,000 shoes keep a point every 4 shoes.
    ShoeSupply supply;
    supply.count = 10000;
    supply.makeDealer = [] {
        auto dealer = std::make_shared<Dealer>(ShoeRules());
        return DealShoe([dealer](quint64 n, Shoe &hands) { dealer->deal(3, n, hands); });
    };
    RunControl control;
    control.threads = 2;
    m_run = runShoes(m_rules, options, supply, control);
    m_summary = summarize(m_rules, options, m_run, false);
    Shoe first;
    Dealer(ShoeRules()).deal(3, 0, first);
    QVERIFY(m_dir.isValid());
    const Expected<std::vector<ReportPicture>> drawn
        = drawReportPictures(m_dir.path(), *m_summary, *m_run.tally, m_rules, options, first);
    QVERIFY2(!drawn.error, qPrintable(drawn.error.value_or(QString())));
    m_drawn = drawn.value;
}

void TestReportPictures::cumulativeIsTheRunsCurve()
{
    const Tally &tally = *m_run.tally;
    QCOMPARE(tally.curve.step, quint64(4));
    QStringList files;
    for (const ReportPicture &picture : m_drawn)
        files << picture.fallback;
    QCOMPARE(files, (QStringList{"cumulative.png", "per-shoe.png", "first-shoe.png"}));

    // The same chart from the tally's own figures: a point every 4 shoes,
    // the expectation 4 shoes' worth a point, and the null model's deviation
    // of 4 shoes: the bets' summed variances shared out over the shoes.
    CumulativeChart chart;
    for (const Curve::Point &point : tally.curve.points)
        chart.cumulative.push_back(point.money);
    chart.expectedPerShoe = tally.curve.expected / double(tally.shoes) * 4;
    double nullVariance = 0;
    for (const RuleTally &rule : tally.rules)
        nullVariance += rule.nullVariance;
    chart.sdPerShoe = std::sqrt(nullVariance / double(tally.shoes)) * 2;
    QVERIFY(chart.sdPerShoe > 0);
    const QString reference = m_dir.filePath(QStringLiteral("reference"));
    QCOMPARE(renderPicture(reference, QSize(900, 480), [&](QPainter &p, const QRectF &r) { drawCumulative(p, r, chart); })
                 .value_or(QString()),
             QString());

    // Inside the plot, where no label differs, the two agree to the pixel
    // but for rounding along an edge here and there.
    const QImage report(m_dir.filePath(QStringLiteral("cumulative.png")));
    const QImage expected(reference + QStringLiteral(".png"));
    QCOMPARE(report.size(), expected.size());
    int differ = 0;
    for (int y = 71; y < 424; ++y) {
        for (int x = 79; x < 876; ++x) {
            const QRgb a = report.pixel(x, y), b = expected.pixel(x, y);
            differ += std::abs(qRed(a) - qRed(b)) > 12 || std::abs(qGreen(a) - qGreen(b)) > 12
                      || std::abs(qBlue(a) - qBlue(b)) > 12;
        }
    }
    QVERIFY2(differ < 40, qPrintable(QString::number(differ)));
}

void TestReportPictures::meanAgreesWithTheTable()
{
    // The histogram's label of the mean result per shoe reads as the table does.
    const QString mean = figureText(m_summary->total.perShoe.value);
    QVERIFY2(tableText(*m_summary).contains(QStringLiteral("result per shoe                ") + mean + QLatin1Char(' ')),
             qPrintable(mean));
    if (!picturesHaveSvg())
        QSKIP("built without Qt Svg: the label is in the PNG alone");
    QFile svg(m_dir.filePath(QStringLiteral("per-shoe.svg")));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(svg.readAll());
    QVERIFY2(text.contains(QStringLiteral(">平均 ") + mean + QLatin1Char('<')), qPrintable(mean));
}

QTEST_MAIN(TestReportPictures)
#include "test_ReportPictures.moc"
