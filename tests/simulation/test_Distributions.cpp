// The normal and Student's t distributions against closed forms (t with one
// and two degrees of freedom, the normal's erfc) and the published table
// of t's quantiles.

#include "simulation/Distributions.h"

#include <QtTest>

#include <cmath>

using namespace backtest;

namespace {
const double pi = std::acos(-1.0);
}

// Checks the cumulative functions and the quantiles against values that do not come from the code
// under test, then runs each quantile back through its cumulative function. Qt Test pairs every
// test with the _data function of the same name, which supplies its rows. Tolerances are absolute
// and differ with the source: a printed table allows only its own digits, a closed form nearly
// full double precision.
class TestDistributions : public QObject
{
    Q_OBJECT

private slots:
    void studentAgainstClosedForms_data();
    void studentAgainstClosedForms();
    void quantiles_data();
    void quantiles();
    void incompleteBetaAgainstClosedForms_data();
    void incompleteBetaAgainstClosedForms();
};

void TestDistributions::studentAgainstClosedForms_data()
{
    QTest::addColumn<double>("t");
    // Both signs, the centre and far tails: at -300 the one-degree law still leaves about 0.00106
    // below it.
    for (double t : {-300.0, -12.7062, -3.0, -1.0, -0.2, 0.0, 0.5, 1.96, 4.303, 50.0})
        QTest::addRow("t = %g", t) << t;
}

void TestDistributions::studentAgainstClosedForms()
{
    QFETCH(double, t);
    // One degree of freedom is Cauchy's law, two have a closed form too.
    const double cauchy = 0.5 + std::atan(t) / pi;
    // At t = 1 this gives 0.5 + 1 / (2 * sqrt(3)), about 0.7887, against 0.75 for one degree of
    // freedom.
    const double two = 0.5 + t / (2 * std::sqrt(2 + t * t));
    QVERIFY2(std::fabs(studentCdf(t, 1) - cauchy) <= 1e-13, qPrintable(QString::number(studentCdf(t, 1), 'g', 16)));
    QVERIFY2(std::fabs(studentCdf(t, 2) - two) <= 1e-13, qPrintable(QString::number(studentCdf(t, 2), 'g', 16)));
    // Far out in degrees of freedom t is the normal law.
    QVERIFY(std::fabs(studentCdf(t, 1e7) - normalCdf(t)) <= 1e-6);
    // The law is symmetric about 0, so the two tails must add up to one, here to within a few
    // units of double rounding.
    QVERIFY(std::fabs(studentCdf(t, 1) + studentCdf(-t, 1) - 1) <= 1e-15);
}

void TestDistributions::quantiles_data()
{
    QTest::addColumn<double>("p");
    // Zero serves as a marker, never as a degree of freedom: quantiles() calls the normal
    // functions for it.
    QTest::addColumn<double>("df"); // 0: the normal law
    QTest::addColumn<double>("quantile");
    QTest::addColumn<double>("tolerance");
    // The printed tables, to their digits.
    QTest::newRow("t(1), 97.5%") << 0.975 << 1.0 << 12.7062 << 5e-5;
    // 5e-5 is half a unit of the fourth decimal, the most that rounding in the table can account
    // for.
    QTest::newRow("t(2), 97.5%") << 0.975 << 2.0 << 4.3027 << 5e-5;
    QTest::newRow("t(4), 97.5%") << 0.975 << 4.0 << 2.7764 << 5e-5;
    QTest::newRow("t(9), 97.5%") << 0.975 << 9.0 << 2.2622 << 5e-5;
    QTest::newRow("t(30), 99.5%") << 0.995 << 30.0 << 2.7500 << 5e-5;
    // The mirror image of the 97.5% row for four degrees: a lower-tail quantile is the upper one
    // with its sign changed.
    QTest::newRow("t(4), 2.5%") << 0.025 << 4.0 << -2.7764 << 5e-5;
    // Solving 0.5 + atan(t) / pi = 0.9 gives t = tan(0.4 pi), about 3.0777.
    QTest::newRow("t(1), from the closed form") << 0.9 << 1.0 << std::tan(pi * 0.4) << 1e-12;
    QTest::newRow("normal, 97.5%") << 0.975 << 0.0 << 1.959963984540054 << 1e-13;
    QTest::newRow("normal, 80%") << 0.8 << 0.0 << 0.8416212335729143 << 1e-13;
    QTest::newRow("normal, far tail") << 1e-12 << 0.0 << -7.034483825301131 << 1e-10;
}

void TestDistributions::quantiles()
{
    QFETCH(double, p);
    QFETCH(double, df);
    QFETCH(double, quantile);
    QFETCH(double, tolerance);
    const double q = df > 0 ? studentQuantile(p, df) : normalQuantile(p);
    QVERIFY2(std::fabs(q - quantile) <= tolerance, qPrintable(QString::number(q, 'g', 16)));
    // And back.
    const double back = df > 0 ? studentCdf(q, df) : normalCdf(q);
    // The way back starts from the computed q, not from the expected value, whose four decimals
    // would be far too coarse for this bound.
    QVERIFY(std::fabs(back - p) <= 1e-13 * std::max(1.0, 1 / p) * p + 1e-15);
}

void TestDistributions::incompleteBetaAgainstClosedForms_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("expected");
    // I_x(a, 1) = x^a, I_x(1, b) = 1 - (1 - x)^b, I_x(2, 2) = 3x^2 - 2x^3.
    QTest::newRow("x^a") << 0.3 << 4.5 << 1.0 << std::pow(0.3, 4.5);
    QTest::newRow("1 - (1 - x)^b") << 0.8 << 1.0 << 7.0 << 1 - std::pow(0.2, 7);
    QTest::newRow("3x^2 - 2x^3, low") << 0.1 << 2.0 << 2.0 << 3 * 0.01 - 2 * 0.001;
    // The low and high rows mirror each other: 0.028 at 0.1 and 0.972 at 0.9 add up to one, as
    // I_x(a, b) = 1 - I_(1-x)(b, a) requires.
    QTest::newRow("3x^2 - 2x^3, high") << 0.9 << 2.0 << 2.0 << 3 * 0.81 - 2 * 0.729;
    // At x = 0 and x = 1 a logarithm of x or of 1 - x is infinite, so the ends are tested for
    // their exact limits.
    QTest::newRow("ends") << 0.0 << 3.0 << 3.0 << 0.0;
    QTest::newRow("ends, 1") << 1.0 << 3.0 << 3.0 << 1.0;
}

void TestDistributions::incompleteBetaAgainstClosedForms()
{
    QFETCH(double, x);
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, expected);
    QVERIFY2(std::fabs(incompleteBeta(x, a, b) - expected) <= 1e-14, qPrintable(QString::number(incompleteBeta(x, a, b), 'g', 16)));
}

QTEST_GUILESS_MAIN(TestDistributions)
#include "test_Distributions.moc"
