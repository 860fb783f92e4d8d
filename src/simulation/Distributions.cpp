// The distribution functions from the incomplete beta function's continued
// fraction (evaluated by the modified Lentz method), and their inverses by
// bisection, which needs nothing but the function and costs nothing at the
// few points a report asks for.

#include "simulation/Distributions.h"

#include <cmath>
#include <limits>

namespace backtest {

namespace {

constexpr double kTiny = 1e-300;

// The continued fraction of I_x(a, b), good for x < (a + 1) / (a + b + 2).
double betaFraction(double x, double a, double b)
{
    double c = 1.0;
    double d = 1.0 - (a + b) * x / (a + 1.0);
    d = std::fabs(d) < kTiny ? kTiny : d;
    d = 1.0 / d;
    double h = d;
    for (int m = 1; m <= 10000; ++m) {
        const double m2 = 2.0 * m;
        // The even step, then the odd one.
        double aa = m * (b - m) * x / ((a + m2 - 1) * (a + m2));
        d = 1.0 + aa * d;
        d = std::fabs(d) < kTiny ? kTiny : d;
        c = 1.0 + aa / c;
        c = std::fabs(c) < kTiny ? kTiny : c;
        d = 1.0 / d;
        h *= d * c;
        aa = -(a + m) * (a + b + m) * x / ((a + m2) * (a + m2 + 1));
        d = 1.0 + aa * d;
        d = std::fabs(d) < kTiny ? kTiny : d;
        c = 1.0 + aa / c;
        c = std::fabs(c) < kTiny ? kTiny : c;
        d = 1.0 / d;
        const double step = d * c;
        h *= step;
        if (std::fabs(step - 1.0) < 1e-16)
            break;
    }
    return h;
}

// The x in (lo, hi) where the increasing `f` reaches `target`.
template<class F>
double bisect(F f, double target, double lo, double hi)
{
    for (int i = 0; i < 2000 && hi - lo > 0; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (mid <= lo || mid >= hi)
            break;
        (f(mid) < target ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

} // namespace

double incompleteBeta(double x, double a, double b)
{
    if (x <= 0)
        return 0.0;
    if (x >= 1)
        return 1.0;
    const double front = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x)
                                  + b * std::log1p(-x));
    if (x < (a + 1.0) / (a + b + 2.0))
        return front * betaFraction(x, a, b) / a;
    return 1.0 - front * betaFraction(1.0 - x, b, a) / b;
}

double normalCdf(double z)
{
    return 0.5 * std::erfc(-z / std::sqrt(2.0));
}

double normalTwoSided(double z)
{
    return std::erfc(std::fabs(z) / std::sqrt(2.0));
}

double normalQuantile(double p)
{
    if (!(p > 0 && p < 1))
        return p == 0 ? -std::numeric_limits<double>::infinity()
                      : p == 1 ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
    // By symmetry from the lower half, where the tail keeps its digits.
    if (p > 0.5)
        return -normalQuantile(1.0 - p);
    return bisect(normalCdf, p, -40.0, 0.0);
}

double studentCdf(double t, double df)
{
    if (std::isnan(t) || !(df > 0))
        return std::numeric_limits<double>::quiet_NaN();
    if (std::isinf(t))
        return t > 0 ? 1.0 : 0.0;
    // P(|T| >= |t|) = I_{df / (df + t^2)}(df / 2, 1 / 2).
    const double tail = 0.5 * incompleteBeta(df / (df + t * t), 0.5 * df, 0.5);
    return t > 0 ? 1.0 - tail : tail;
}

double studentQuantile(double p, double df)
{
    if (!(p > 0 && p < 1) || !(df > 0))
        return p == 0 ? -std::numeric_limits<double>::infinity()
                      : p == 1 ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
    if (p > 0.5)
        return -studentQuantile(1.0 - p, df);
    // The lower tail below -hi holds less than p.
    double hi = 1.0;
    while (studentCdf(-hi, df) > p && hi < 1e300)
        hi *= 2;
    return bisect([df](double t) { return studentCdf(t, df); }, p, -hi, 0.0);
}

} // namespace backtest
