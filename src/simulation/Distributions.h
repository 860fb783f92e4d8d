#pragma once

// The normal and Student's t distributions, for the intervals and tests of
// the backtest's verdict: t with n - 1 degrees of freedom where a mean over n
// shoes is given with the shoes' own spread, the normal where the spread is
// the null model's, which is known.

namespace backtest {

// P(Z <= z) for a standard normal Z, and its inverse for 0 < p < 1.
double normalCdf(double z);
double normalQuantile(double p);
// P(|Z| >= |z|).
double normalTwoSided(double z);

// P(T <= t) for Student's t with `df` > 0 degrees of freedom (not
// necessarily whole), and its inverse for 0 < p < 1.
double studentCdf(double t, double df);
double studentQuantile(double p, double df);

// The regularised incomplete beta function I_x(a, b), 0 <= x <= 1.
double incompleteBeta(double x, double a, double b);

} // namespace backtest
