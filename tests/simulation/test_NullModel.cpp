// The law of one decided bet under the null model, against the figures
// worked out by hand from the exact counts of the first coup: mean and
// variance of a two-point (or, without commission, three-point) law.

#include "simulation/NullModel.h"

#include <QtTest>

#include <cmath>

using namespace backtest;

class TestNullModel : public QObject
{
    Q_OBJECT

private slots:
    void law_data();
    void law();
};

void TestNullModel::law_data()
{
    QTest::addColumn<int>("decks");
    QTest::addColumn<bool>("banker");
    QTest::addColumn<double>("commission");
    QTest::addColumn<bool>("noCommission6");
    QTest::addColumn<double>("mean");
    QTest::addColumn<double>("variance");
    QTest::addColumn<double>("tolerance");

    // The published 8-deck figures per decided bet.
    QTest::newRow("8 decks, banker at 5%") << 8 << true << 0.05 << false << -0.011692 << 0.950448 << 5e-7;
    QTest::newRow("8 decks, player") << 8 << false << 0.05 << false << -0.013650 << 0.999814 << 5e-7;

    // From the exact counts: b and p the banker's and player's share of the
    // decided coups, s the banker's wins on six. A win of w against a loss
    // of 1 has mean w b - p and variance b p (w + 1)^2.
    const auto twoPoint = [](const char *name, int decks, double banker, double player, double w, bool onBanker) {
        const double b = banker / (banker + player), p = 1 - b;
        const double win = onBanker ? b : p, lose = 1 - win;
        QTest::newRow(name) << decks << onBanker << 1 - w << false << w * win - lose << win * lose * (w + 1) * (w + 1) << 1e-12;
    };
    twoPoint("6 decks, banker at 5%", 6, 403095751234560.0, 392220492728832.0, 0.95, true);
    twoPoint("1 deck, banker at 4%", 1, 6737232640.0, 6548674432.0, 0.96, true);
    twoPoint("1 deck, player", 1, 6737232640.0, 6548674432.0, 1.0, false);

    // Without commission, 8 decks: 1 with chance b - s, 1/2 with s, -1 with p.
    const double banker = 2292252566437888.0, player = 2230518282592256.0;
    const double decided = banker + player;
    const double b = banker / decided, p = player / decided, s = 0.053863716 * 4998398275503360.0 / decided;
    const double mean = (b - s) + 0.5 * s - p;
    const double square = (b - s) + 0.25 * s + p;
    QTest::newRow("8 decks, no commission, banker") << 8 << true << 0.0 << true << mean << square - mean * mean << 2e-9;
    QTest::newRow("8 decks, no commission, player") << 8 << false << 0.0 << true << p - b << 1 - (p - b) * (p - b) << 1e-12;
}

void TestNullModel::law()
{
    QFETCH(int, decks);
    QFETCH(bool, banker);
    QFETCH(double, commission);
    QFETCH(bool, noCommission6);
    QFETCH(double, mean);
    QFETCH(double, variance);
    QFETCH(double, tolerance);
    const CoupOdds odds = exactOdds(decks);
    const BetLaw law = banker ? bankerLaw(odds, {commission, noCommission6}) : playerLaw(odds);
    QVERIFY2(std::fabs(law.mean - mean) <= tolerance, qPrintable(QString::number(law.mean, 'g', 12)));
    QVERIFY2(std::fabs(law.variance - variance) <= tolerance, qPrintable(QString::number(law.variance, 'g', 12)));
    // The outcomes are the whole law: their chances add up to one and give
    // the mean.
    double chance = 0, m = 0;
    for (int o = 0; o < law.outcomeCount; ++o) {
        chance += law.outcomes[o].chance;
        m += law.outcomes[o].chance * law.outcomes[o].units;
    }
    QCOMPARE(law.outcomeCount, banker && noCommission6 ? 3 : 2);
    QVERIFY(std::fabs(chance - 1) <= 1e-15);
    QVERIFY(std::fabs(m - law.mean) <= 1e-15);
}

QTEST_GUILESS_MAIN(TestNullModel)
#include "test_NullModel.moc"
