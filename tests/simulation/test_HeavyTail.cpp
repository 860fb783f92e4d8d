// Which outcomes carry half of a game's variance and whether the games
// played can have seen them: small laws worked by hand, and a doubling plan
// whose worst game carries nearly all of it.

#include "simulation/HeavyTail.h"

#include <QtTest>

#include <cmath>

using namespace backtest;

using Outcomes = std::map<double, double>;
Q_DECLARE_METATYPE(Outcomes)

class TestHeavyTail : public QObject
{
    Q_OBJECT

private slots:
    void halfTheVariance_data();
    void halfTheVariance();
};

void TestHeavyTail::halfTheVariance_data()
{
    QTest::addColumn<Outcomes>("outcomes");
    QTest::addColumn<double>("games");
    QTest::addColumn<double>("halfChance");
    QTest::addColumn<double>("worst");
    QTest::addColumn<double>("worstChance");
    QTest::addColumn<bool>("understated");

    // ±10 with 1% each around 0: variance 2, each end carries 1, half of it.
    const Outcomes symmetric{{-10.0, 0.01}, {0.0, 0.98}, {10.0, 0.01}};
    QTest::newRow("symmetric, 9.99 expected") << symmetric << 999.0 << 0.01 << -10.0 << 0.01 << true;
    QTest::newRow("symmetric, 10 expected") << symmetric << 1000.0 << 0.01 << -10.0 << 0.01 << false;

    // A flat banker bet: the loss, farther from the mean, carries just over
    // half the variance and is seen in half the games.
    const double b = 0.506824, q = 1 - b;
    const Outcomes flat{{-1.0, q}, {0.95, b}};
    QTest::newRow("flat bet, 100,000 games") << flat << 1e5 << q << -1.0 << q << false;
    QTest::newRow("flat bet, 5 games") << flat << 5.0 << q << -1.0 << q << true;

    // Doubling from 1 for 17 banker bets: a win at the k-th bet leaves
    // 1 - 0.05 * 2^k, seventeen losses -(2^17 - 1). The worst alone carries
    // over 99% of the variance.
    Outcomes doubling;
    for (int k = 0; k < 17; ++k)
        doubling[1 - 0.05 * std::ldexp(1.0, k)] += b * std::pow(q, k);
    doubling[-131071.0] = std::pow(q, 17);
    QTest::newRow("17 doublings, 20,000 games") << doubling << 2e4 << std::pow(q, 17) << -131071.0 << std::pow(q, 17) << true;
    QTest::newRow("17 doublings, 10^8 games") << doubling << 1e8 << std::pow(q, 17) << -131071.0 << std::pow(q, 17) << false;

    // Three far losses of 10, 9 and 8 with 1% each and mean 0: the first
    // carries 1 of a variance of about 2.5, the first two carry 1.81.
    const Outcomes threeLosses{{-10.0, 0.01}, {-9.0, 0.01}, {-8.0, 0.01}, {0.27 / 0.97, 0.97}};
    QTest::newRow("two of three losses make half") << threeLosses << 50.0 << 0.02 << -10.0 << 0.01 << true;

    QTest::newRow("one outcome") << Outcomes{{-3.0, 1.0}} << 10.0 << 0.0 << -3.0 << 1.0 << false;
}

void TestHeavyTail::halfTheVariance()
{
    QFETCH(Outcomes, outcomes);
    QFETCH(double, games);
    QFETCH(double, halfChance);
    QFETCH(double, worst);
    QFETCH(double, worstChance);
    QFETCH(bool, understated);
    const TailCheck check = checkTail(outcomes, games);
    QVERIFY2(std::fabs(check.halfVarianceChance - halfChance) <= 1e-15, qPrintable(QString::number(check.halfVarianceChance, 'g', 17)));
    QCOMPARE(check.halfVarianceExpected, games * check.halfVarianceChance);
    QCOMPARE(check.worst, worst);
    QVERIFY(std::fabs(check.worstChance - worstChance) <= 1e-18);
    QCOMPARE(check.worstExpected, games * check.worstChance);
    QCOMPARE(check.understated, understated);
}

QTEST_GUILESS_MAIN(TestHeavyTail)
#include "test_HeavyTail.moc"
